#include "app/FolionApp.h"

#include <commctrl.h>

#include "app/FolionDlg.h"

namespace folion {

namespace {

// The name the application wizard gives every local application. Nothing is stored under it:
// Folion keeps no settings between runs.
constexpr wchar_t kRegistryKey[] = L"应用程序向导生成的本地应用程序";

}  // namespace

// The one application object, constructed before the entry point runs.
CFolionApp theApp;

const framework::MessageMap<framework::CApplication> CFolionApp::kMessageMap = {
    framework::OnCommand<&CFolionApp::OnHelp>(framework::kHelpCommand, 0),
};

bool CFolionApp::OnMessage(const framework::Message& message, INT_PTR& answer) {
    return kMessageMap.Dispatch(*this, message, answer);
}

bool CFolionApp::InitInstance() {
    // Needed on Windows XP for the manifest's version 6 controls to show at all.
    static_assert(sizeof(INITCOMMONCONTROLSEX) == 8);
    INITCOMMONCONTROLSEX controls = {};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&controls);

    CApplication::InitInstance();
    SetRegistryKey(kRegistryKey);

    CFolionDlg dialog;
    SetMainWindow(&dialog);
    dialog.DoModal();
    SetMainWindow(nullptr);

    // The dialog has ended: no message loop of our own follows it.
    return false;
}

}  // namespace folion
