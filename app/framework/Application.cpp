/*
 * Starts the program and, when InitInstance returns true, pumps messages until it quits. Run
 * stores the instance and name before InitInstance, because dialogs opened there already use both.
 */
#include "app/framework/Application.h"

namespace folion::framework {

namespace {

std::wstring ModuleFileName(HINSTANCE instance) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(instance, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        // A length equal to the buffer size means the path was cut short, so the buffer doubles,
        // 260 to 520 and so on, until it fits.
        path.resize(path.size() * 2);
    }
}

// "C:\Tools\Folion.exe" gives "Folion".
std::wstring NameOfProgram(const std::wstring& path) {
    // Without a separator, npos + 1 wraps to 0 and the whole string is kept.
    std::wstring name = path.substr(path.find_last_of(L"\\/") + 1);
    std::size_t dot = name.find_last_of(L'.');
    if (dot != std::wstring::npos) name.resize(dot);
    return name;
}

}  // namespace

CApplication* CApplication::s_current = nullptr;

CApplication::CApplication() { s_current = this; }

CApplication::~CApplication() {
    if (s_current == this) s_current = nullptr;
}

int CApplication::Run(HINSTANCE instance) {
    m_instance = instance;
    m_name = NameOfProgram(ModuleFileName(instance));
    if (InitInstance()) {
        MSG message;
        // WM_QUIT gives 0 and an error gives -1; both end the loop.
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        m_exitCode = static_cast<int>(message.wParam);
    }
    return ExitInstance();
}

bool CApplication::InitInstance() { return true; }

int CApplication::ExitInstance() { return m_exitCode; }

}  // namespace folion::framework
