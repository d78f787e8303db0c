// The harness of the dialog's GUI test: the checks' report, waiting, files, the windows of
// another process (finding, reading, typing and clicking into them), the program under test and
// its message boxes, the screenshots the script takes, and what the probe DLL reads from inside
// Folion's process. The checks themselves are in ResourceChecks.cpp and DialogChecks.cpp.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/windows/MenuItems.h"

namespace folion::gui_driver {

// ---- Reporting ---------------------------------------------------------------------------------

// Writes UTF-8 to standard output.
void Print(const std::wstring& text);
// Prints "ok - what" or "FAIL - what: detail" and counts it; returns `passed`.
bool Check(bool passed, const std::wstring& what, const std::wstring& detail = {});
// A line that is no check: "# text".
void Note(const std::wstring& text);
// The last line, "N passed, N failed"; true when none failed.
bool PrintTotals();

std::wstring Hex(unsigned long long value);
std::wstring Quoted(const std::wstring& text);

// ---- Waiting -----------------------------------------------------------------------------------

void Pause(int milliseconds);
// Asks `condition` every `stepMs` until it holds (true) or `timeoutMs` have passed (false).
bool WaitFor(const std::function<bool()>& condition, int timeoutMs, int stepMs = 10);

// ---- Files -------------------------------------------------------------------------------------

bool Exists(const std::wstring& path);
// The names in `folder` other than `expected`: what a run left behind.
std::vector<std::wstring> OtherNames(const std::wstring& folder, const std::wstring& expected);
bool ReadAll(const std::wstring& path, std::string& bytes);
bool WriteAll(const std::wstring& path, const std::string& bytes);

// ---- Windows of another process ----------------------------------------------------------------

// SendMessageTimeoutW with a time limit, so that a hung program fails the test instead of stopping
// it; 0 when the program did not answer.
LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
std::wstring TextOf(HWND window);
bool SetTextOf(HWND window, const std::wstring& text);
std::wstring ClassOf(HWND window);
LONG StyleOf(HWND window);
// The key as the dialog manager sees it from the keyboard: a posted key-down and key-up.
void PostKey(HWND window, UINT key);
std::vector<HWND> ThreadWindows(DWORD thread);
std::vector<HWND> Children(HWND parent);
HWND FocusOf(DWORD thread);

// ---- The program under test --------------------------------------------------------------------

struct App {
    PROCESS_INFORMATION process = {};
    DWORD thread = 0;
    HWND dialog = nullptr;
    HWND ok = nullptr;
    HWND edit = nullptr;
    std::wstring name;  // the application's name: the file name without ".exe"
};

// Starts `exe` in `folder` and waits for its main dialog; `name` is the application's name.
bool Launch(const std::wstring& exe, const std::wstring& name, const std::wstring& folder,
            App& app);
bool Running(const App& app);
// Waits for the program to end; its exit code, or -1 when it did not end in time.
long long WaitForExit(App& app, int timeoutMs);
// Only for a program that failed to end by itself.
void Close(App& app);

// A dialog of Folion's thread owned by the main dialog: the About box or a message box.
HWND FindOwnedDialog(const App& app, const std::wstring& caption);
std::vector<HWND> OtherVisibleWindows(const App& app);

// Waits for the one message box that a run may show, checks what every message box of Folion
// must be (its caption, owner, one button, no icon), closes it and returns its text.
bool TakeMessageBox(const App& app, const std::wstring& what, std::wstring& text,
                    const std::function<void()>& whileOpen = {});
// No message box within `ms` milliseconds.
bool NoMessageBox(const App& app, int ms);

// ---- Screenshots -------------------------------------------------------------------------------

// Asks the script watching ROOT\markers for a screenshot of `stage` and waits until it is taken.
void Screenshot(const std::wstring& root, const std::wstring& stage);

// ---- Inside Folion's process -------------------------------------------------------------------

// What the driver reads from inside Folion's process: the system menu and the dialog's icons.
struct InsideView {
    bool menuRead = false;
    std::vector<MenuItem> menu;
    bool iconsRead = false;
    ULONG_PTR bigIcon = 0;
    ULONG_PTR smallIcon = 0;
};

InsideView ReadInside(const App& app, const std::wstring& probeDll);

}  // namespace folion::gui_driver
