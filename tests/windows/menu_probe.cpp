// A hook DLL that the GUI test loads into Folion's process to read the dialog's system menu and
// icons.
//
// Wine keeps menus per process, so GetSystemMenu on another process's window gives nothing, and
// it answers WM_GETICON from another process with nothing too. The driver hooks Folion's thread
// with ProbeHook and posts the registered message below to the dialog; when Folion's message loop
// takes it, the hook writes %TEMP%\folion-menu-probe-<wParam>.txt as UTF-16LE lines: first
// "icons<TAB>big<TAB>small" (the handles in decimal), then one "type<TAB>id<TAB>text" per menu
// item.
#include <windows.h>

#include <string>

#include "tests/windows/MenuItems.h"

namespace folion::gui_driver {
namespace {

std::wstring DescribeMenu(HMENU menu) {
    if (menu == nullptr) return L"no menu\n";
    std::wstring report;
    for (const MenuItem& item : ReadMenuItems(menu)) {
        if (!item.read) {
            report += L"?\t?\t?\n";
            continue;
        }
        report += std::to_wstring(item.type) + L"\t" + std::to_wstring(item.id) + L"\t" +
                  item.text + L"\n";
    }
    return report;
}

// Written beside and then renamed, so that the driver never reads half a report.
void WriteReport(WPARAM tag, const std::wstring& report) {
    wchar_t folder[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, folder);
    std::wstring path = std::wstring(folder) + L"folion-menu-probe-" + std::to_wstring(tag);
    std::wstring partial = path + L".part";
    HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, report.data(), static_cast<DWORD>(report.size() * sizeof(wchar_t)), &written,
              nullptr);
    CloseHandle(file);
    MoveFileExW(partial.c_str(), (path + L".txt").c_str(), MOVEFILE_REPLACE_EXISTING);
}

}  // namespace
}  // namespace folion::gui_driver

extern "C" __declspec(dllexport) LRESULT CALLBACK
    ProbeHook(int code, WPARAM wParam, LPARAM lParam) {
    static const UINT probeMessage = RegisterWindowMessageW(L"FolionMenuProbe");
    if (code == HC_ACTION && wParam == PM_REMOVE) {
        const MSG* message = reinterpret_cast<const MSG*>(lParam);
        if (message->message == probeMessage) {
            HWND dialog = message->hwnd;
            std::wstring icons =
                L"icons\t" + std::to_wstring(SendMessageW(dialog, WM_GETICON, ICON_BIG, 0)) +
                L"\t" + std::to_wstring(SendMessageW(dialog, WM_GETICON, ICON_SMALL, 0)) + L"\n";
            folion::gui_driver::WriteReport(
                message->wParam,
                icons + folion::gui_driver::DescribeMenu(GetSystemMenu(dialog, FALSE)));
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
