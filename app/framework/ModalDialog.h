// A modal dialog built from a dialog template of the program's resources.
//
// The dialog manager does the work (keyboard navigation, the default button, Esc); a derived
// class adds its handlers through OnMessage, usually by dispatching to its MessageMap, and
// overrides the few virtual steps below. A message that no handler takes gets the default
// handling: WM_INITDIALOG runs OnInitDialog, IDOK and IDCANCEL end the dialog, WM_HELP sends the
// help command to the application, and everything else goes to the dialog manager.
#pragma once

#include <windows.h>

#include <string>

#include "app/framework/MessageMap.h"
#include "app/framework/Window.h"

namespace folion::framework {

// Handed to DoDataExchange while the dialog initialises.
class CDataExchange {
public:
    explicit CDataExchange(HWND dialog) : m_dialog(dialog) {}
    HWND Dialog() const { return m_dialog; }

private:
    HWND m_dialog;
};

// Attaches the dialog's control `id` to `control`, for the dialog's lifetime.
void BindControl(CDataExchange& exchange, int id, CWindow& control);

class CModalDialog : public CWindow {
public:
    // Without a parent, the application's main window (or else the active window) owns the
    // dialog, as the platform's modal dialogs do.
    explicit CModalDialog(UINT templateId, HWND parent = nullptr);
    ~CModalDialog() override;

    // Shows the dialog and returns when it ends: the value passed to EndDialog, or -1 when the
    // dialog could not be created.
    INT_PTR DoModal();
    void EndDialog(INT_PTR result) const;

    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
    // A message box with one OK button and no icon, the application's name as caption and this
    // dialog as owner.
    void ShowMessage(const std::wstring& text) const;

protected:
    virtual void DoDataExchange(CDataExchange& /*exchange*/) {}
    // Binds the controls; true lets the dialog manager give the focus to the first tab stop.
    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // The derived class's handlers; false leaves the message to the default handling.
    virtual bool OnMessage(const Message& /*message*/, INT_PTR& /*answer*/) { return false; }

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Handle(const Message& message);
    bool HandleByDefault(const Message& message, INT_PTR& answer);
    void ReportEscapedException(const char* what) const;

    UINT m_templateId;
    HWND m_parent;
};

}  // namespace folion::framework
