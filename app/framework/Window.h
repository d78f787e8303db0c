// A window handle with the few calls the dialogs make on it, and the edit box wrapper that a
// dialog binds to its control.
#pragma once

#include <windows.h>

#include <string>

namespace folion::framework {

class CWindow {
public:
    CWindow() = default;
    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;
    virtual ~CWindow() = default;

    void Attach(HWND window) { m_hWnd = window; }
    HWND Detach();
    HWND GetSafeHwnd() const { return m_hWnd; }

    std::wstring GetText() const;
    void SetText(const std::wstring& text) const;
    void Enable(bool enable) const;
    bool IsEnabled() const;
    bool IsIconic() const;

protected:
    HWND m_hWnd = nullptr;
};

// The path box. Attached to its control in the dialog's DoDataExchange; it owns nothing, and
// the dialog destroys the control.
class CEdit : public CWindow {};

}  // namespace folion::framework
