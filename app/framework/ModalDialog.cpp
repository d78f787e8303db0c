/*
 * Runs a modal dialog and routes its messages to the C++ object behind it. DoModal passes the
 * object's pointer through the dialog manager to DialogProc, which stores it in the window at
 * WM_INITDIALOG and sets the handle. From then on each message goes to Handle, which tries the
 * derived class's OnMessage first and HandleByDefault second. The pointer and the handle are
 * cleared again at WM_NCDESTROY, so the object must outlive its window.
 */
#include "app/framework/ModalDialog.h"

#include <exception>
#include <new>

#include "app/framework/Application.h"

namespace folion::framework {

void BindControl(CDataExchange& exchange, int id, CWindow& control) {
    control.Attach(::GetDlgItem(exchange.Dialog(), id));
}

CModalDialog::CModalDialog(UINT templateId, HWND parent)
    : m_templateId(templateId), m_parent(parent) {}

CModalDialog::~CModalDialog() = default;

INT_PTR CModalDialog::DoModal() {
    CApplication* application = CApplication::Current();
    HWND owner = m_parent;
    // The main window may be this very dialog, which cannot own itself.
    if (owner == nullptr && application != nullptr && application->MainWindow() != nullptr &&
        application->MainWindow() != this) {
        owner = application->MainWindow()->GetSafeHwnd();
    }
    if (owner == nullptr) owner = GetActiveWindow();
    HINSTANCE instance =
        application != nullptr ? application->Instance() : GetModuleHandleW(nullptr);
    return DialogBoxParamW(instance, MAKEINTRESOURCEW(m_templateId), owner, &DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

void CModalDialog::EndDialog(INT_PTR result) const { ::EndDialog(m_hWnd, result); }

void CModalDialog::ShowMessage(const std::wstring& text) const {
    CApplication* application = CApplication::Current();
    const wchar_t* caption = application != nullptr ? application->Name().c_str() : nullptr;
    MessageBoxW(m_hWnd, text.c_str(), caption, MB_OK);
}

bool CModalDialog::OnInitDialog() {
    CDataExchange exchange(m_hWnd);
    DoDataExchange(exchange);
    return true;
}

void CModalDialog::OnOK() { EndDialog(IDOK); }

void CModalDialog::OnCancel() { EndDialog(IDCANCEL); }

INT_PTR CALLBACK CModalDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* dialog = reinterpret_cast<CModalDialog*>(GetWindowLongPtrW(window, DWLP_USER));
    if (message == WM_INITDIALOG) {
        dialog = reinterpret_cast<CModalDialog*>(lParam);
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        dialog->m_hWnd = window;
    }
    // The few messages that come before WM_INITDIALOG (WM_SETFONT) need nothing of ours.
    if (dialog == nullptr) return FALSE;
    INT_PTR answer = dialog->Handle({message, wParam, lParam});
    // Cleared only after Handle has run, so that handlers of this last message still have the
    // window's handle.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, DWLP_USER, 0);
        dialog->m_hWnd = nullptr;
    }
    return answer;
}

// A C++ exception must not unwind through the dialog manager: one that escapes a handler is
// reported here, and the dialog stays open.
INT_PTR CModalDialog::Handle(const Message& message) {
    try {
        INT_PTR answer = FALSE;
        if (OnMessage(message, answer)) return answer;
        if (HandleByDefault(message, answer)) return answer;
    } catch (const std::bad_alloc&) {
        ReportEscapedException(nullptr);
    } catch (const std::exception& failure) {
        ReportEscapedException(failure.what());
    }
    // FALSE leaves the message to the dialog manager, also after an exception was reported.
    return FALSE;
}

bool CModalDialog::HandleByDefault(const Message& message, INT_PTR& answer) {
    switch (message.message) {
        case WM_INITDIALOG:
            answer = OnInitDialog() ? TRUE : FALSE;
            return true;
        case WM_COMMAND:
            // A click, or the dialog manager's Enter and Esc (whose notification is 0 too).
            if (HIWORD(message.wParam) != BN_CLICKED) return false;
            // Reached only if OnMessage left the click alone: a message map entry for IDOK that
            // returns void keeps OnOK from closing the dialog.
            if (LOWORD(message.wParam) == IDOK) {
                OnOK();
                answer = TRUE;
                return true;
            }
            if (LOWORD(message.wParam) == IDCANCEL) {
                OnCancel();
                answer = TRUE;
                return true;
            }
            return false;
        case WM_HELP: {
            // GetKeyState sets the high bit of its SHORT while a key is down, hence the test for a
            // negative value.
            bool modified = GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0 ||
                            GetKeyState(VK_MENU) < 0;
            CApplication* application = CApplication::Current();
            if (modified || application == nullptr) return false;
            INT_PTR ignored = 0;
            // The result is ignored: the help key counts as handled even if the application has no
            // entry for the command.
            application->OnMessage({WM_COMMAND, MAKEWPARAM(kHelpCommand, 0), 0}, ignored);
            answer = TRUE;
            return true;
        }
        default:
            return false;
    }
}

void CModalDialog::ReportEscapedException(const char* what) const {
    std::wstring text = what == nullptr ? L"内存不足，操作未能完成。" : L"操作未能完成：";
    if (what != nullptr) {
        // Each byte becomes one character of the same value. The cast through unsigned char
        // prevents sign extension: byte 0xE9 gives U+00E9, not 0xFFE9.
        for (const char* c = what; *c != '\0'; ++c)
            text += static_cast<wchar_t>(static_cast<unsigned char>(*c));
    }
    ShowMessage(text);
}

}  // namespace folion::framework
