// The application object: one global instance per program, whose start-up runs when the
// program's entry point calls Run.
#pragma once

#include <windows.h>

#include <string>

#include "app/framework/MessageMap.h"

namespace folion::framework {

class CWindow;

// The help command that F1 (without Shift, Ctrl or Alt) sends to the application.
inline constexpr UINT kHelpCommand = 0xE146;

class CApplication {
public:
    CApplication();
    CApplication(const CApplication&) = delete;
    CApplication& operator=(const CApplication&) = delete;
    virtual ~CApplication();

    // The one application object of the program; null before it is constructed.
    static CApplication* Current() { return s_current; }

    // Called by the entry point: names the application, then runs its start-up.
    int Run(HINSTANCE instance);

    HINSTANCE Instance() const { return m_instance; }
    // The executable's file name without its extension: every message box's caption.
    const std::wstring& Name() const { return m_name; }
    // The registry key under which the application would keep its profile settings.
    const std::wstring& RegistryKey() const { return m_registryKey; }
    CWindow* MainWindow() const { return m_mainWindow; }

    // A command that no window took, such as the help command.
    virtual bool OnMessage(const Message& /*message*/, INT_PTR& /*answer*/) { return false; }

protected:
    // False ends the program at once; true keeps it running in a message loop until WM_QUIT.
    virtual bool InitInstance();
    virtual int ExitInstance();

    void SetRegistryKey(const wchar_t* key) { m_registryKey = key; }
    void SetMainWindow(CWindow* window) { m_mainWindow = window; }

    // The default help: the program has no help file, so there is nothing to open.
    void OnHelp() {}

private:
    static CApplication* s_current;

    HINSTANCE m_instance = nullptr;
    std::wstring m_name;
    std::wstring m_registryKey;
    CWindow* m_mainWindow = nullptr;
    int m_exitCode = 0;
};

}  // namespace folion::framework
