#include "app/framework/Window.h"

namespace folion::framework {

HWND CWindow::Detach() {
    HWND window = m_hWnd;
    m_hWnd = nullptr;
    return window;
}

std::wstring CWindow::GetText() const {
    int length = GetWindowTextLengthW(m_hWnd);
    if (length <= 0) return {};
    // The length may be an overestimate (it can count a text being converted); the copy says
    // how many units it gave.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    int copied = ::GetWindowTextW(m_hWnd, text.data(), length + 1);
    text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
    return text;
}

void CWindow::SetText(const std::wstring& text) const { ::SetWindowTextW(m_hWnd, text.c_str()); }

void CWindow::Enable(bool enable) const { ::EnableWindow(m_hWnd, enable ? TRUE : FALSE); }

bool CWindow::IsEnabled() const { return ::IsWindowEnabled(m_hWnd) != FALSE; }

bool CWindow::IsIconic() const { return ::IsIconic(m_hWnd) != FALSE; }

}  // namespace folion::framework
