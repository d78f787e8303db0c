/*
 * Drives a separately running dialog program from outside and reports what it sees as "ok" or
 * "FAIL" lines. Launch starts the process and fills an App with its main dialog, GUI thread and
 * controls, and the window searches, message box handling and hook work from that App until
 * WaitForExit or Close. Messages to the program are either sent with a time limit or posted, and
 * their effects are then awaited by polling with WaitFor. Results gather in two file-level
 * counters that Check raises and PrintTotals turns into the final verdict.
 */
#include "tests/windows/GuiHarness.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <thread>

namespace folion::gui_driver {

// ---- Reporting ---------------------------------------------------------------------------------

namespace {

// Plain ints without a lock, so Check is meant to be called from one thread.
int g_passed = 0;
int g_failed = 0;

}  // namespace

void Print(const std::wstring& text) {
    // The length is passed explicitly, so the size counts no terminating null and the string holds
    // just the bytes to write. Empty text gives size 0 and writes nothing.
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                   0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    // Flushed after each call, so the lines already printed are not lost if the driver hangs or is
    // killed later.
    std::fflush(stdout);
}

// The result is handed back so that a caller can record a failure and leave in one statement, as
// Launch does. The detail is printed only for a failure.
bool Check(bool passed, const std::wstring& what, const std::wstring& detail) {
    if (passed) {
        ++g_passed;
        Print(L"ok - " + what + L"\n");
    } else {
        ++g_failed;
        Print(L"FAIL - " + what + (detail.empty() ? L"" : L": " + detail) + L"\n");
    }
    return passed;
}

void Note(const std::wstring& text) { Print(L"# " + text + L"\n"); }

bool PrintTotals() {
    Print(std::to_wstring(g_passed) + L" passed, " + std::to_wstring(g_failed) + L" failed\n");
    return g_failed == 0;
}

std::wstring Hex(unsigned long long value) {
    // The longest result is "0x", 16 digits and the null, 19 characters in all. Hex(255) gives
    // "0xFF".
    wchar_t text[32];
    swprintf(text, 32, L"0x%llX", value);
    return text;
}

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

// ---- Waiting -----------------------------------------------------------------------------------

void Pause(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs, int stepMs) {
    // A steady clock, so a change of the system time cannot shorten or stretch the wait.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The condition is asked before the deadline is looked at, so it runs at least once even
        // with a timeout of 0, and once more after the last pause. Time spent inside the condition
        // is not cut short, so a slow one can overrun the limit.
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        Pause(stepMs);
    }
}

// ---- Files -------------------------------------------------------------------------------------

bool Exists(const std::wstring& path) {
    // True for folders as well as files. A path whose attributes cannot be read counts as absent.
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::wstring> OtherNames(const std::wstring& folder, const std::wstring& expected) {
    std::vector<std::wstring> others;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return others;
    do {
        std::wstring name = found.cFileName;
        // The comparison is case-sensitive, so a name that differs from `expected` only in case is
        // listed as another one.
        if (name != L"." && name != L".." && name != expected) others.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return others;
}

bool ReadAll(const std::wstring& path, std::string& bytes) {
    // Sharing for writing lets this open a file that another process still holds open for writing,
    // provided that process shares it for reading.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // Cleared only once the file is open, so `bytes` keeps its old content when the function
    // returns false.
    bytes.clear();
    char buffer[65536];
    DWORD got = 0;
    // At the end of the file ReadFile succeeds with 0 bytes, hence the second condition; without
    // it the loop would not end.
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    CloseHandle(file);
    return true;
}

bool WriteAll(const std::wstring& path, const std::string& bytes) {
    // An existing file is emptied first. Empty `bytes` therefore still leaves a file of length 0,
    // which is all Screenshot needs for its marker.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL done = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return done && written == bytes.size();
}

// ---- Windows of another process ----------------------------------------------------------------

namespace {

// Every call that goes to Folion's thread has a time limit, so that a hung program fails the
// test instead of stopping it.
constexpr UINT kSendTimeoutMs = 5000;

}  // namespace

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    // A timeout and a genuine answer of 0 look the same to the caller, so 0 must be read as
    // "nothing" and not as proof that the program replied.
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kSendTimeoutMs,
                             &result))
        return 0;
    return static_cast<LRESULT>(result);
}

// GetWindowTextW cannot read another process's controls; WM_GETTEXT is marshalled.
std::wstring TextOf(HWND window) {
    // The length excludes the null, while the size given to WM_GETTEXT includes it and its answer
    // excludes it again. For "abcde" the length is 5, the buffer 6 and the final size 5. When
    // nothing answers, the text ends up empty.
    LRESULT length = Send(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    LRESULT copied = Send(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

bool SetTextOf(HWND window, const std::wstring& text) {
    return Send(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())) != 0;
}

std::wstring ClassOf(HWND window) {
    // Zeroed first, so a window that has already gone gives an empty class name and matches none
    // of the comparisons.
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

LONG StyleOf(HWND window) { return GetWindowLongW(window, GWL_STYLE); }

void PostKey(HWND window, UINT key) {
    // In lParam the low word is the repeat count 1 and the scan code starts at bit 16. The key-up
    // also sets bits 30 and 31, for "was down" and "is being released". Esc has scan code 1, which
    // gives 0x00010001 and then 0xC0010001.
    UINT scan = MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
    PostMessageW(window, WM_KEYDOWN, key, static_cast<LPARAM>(1 | (scan << 16)));
    PostMessageW(window, WM_KEYUP, key, static_cast<LPARAM>(1 | (scan << 16) | 0xC0000000u));
}

std::vector<HWND> ThreadWindows(DWORD thread) {
    std::vector<HWND> windows;
    // The callback has no captures, so the list travels through the LPARAM. The enumeration
    // finishes before the call returns, so the address of a local is valid throughout.
    EnumThreadWindows(
        thread,
        [](HWND window, LPARAM list) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    return windows;
}

std::vector<HWND> Children(HWND parent) {
    std::vector<HWND> windows;
    // Descends into children of children too, so the list is not limited to direct controls.
    EnumChildWindows(
        parent,
        [](HWND window, LPARAM list) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    return windows;
}

HWND FocusOf(DWORD thread) {
    GUITHREADINFO info = {};
    // GetGUIThreadInfo fails unless the structure's size is filled in beforehand.
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(thread, &info)) return nullptr;
    return info.hwndFocus;
}

// ---- The program under test --------------------------------------------------------------------

namespace {

HWND FindMainDialog(DWORD processId) {
    struct Search {
        DWORD processId;
        HWND found;
    } search = {processId, nullptr};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            // "#32770" is the system's class for dialogs, which message boxes share. Requiring
            // that there is no owner keeps an owned box from being taken for the main dialog.
            if (owner == s->processId && IsWindowVisible(window) && ClassOf(window) == L"#32770" &&
                GetWindow(window, GW_OWNER) == nullptr) {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

bool Launch(const std::wstring& exe, const std::wstring& name, const std::wstring& folder,
            App& app) {
    // Forgets whatever the App held, so handles of an earlier program must already have been given
    // up through Close.
    app = App{};
    app.name = name;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    // CreateProcessW may write into the command line, so it needs a buffer of its own. The quotes
    // keep a path with spaces together as the first argument.
    std::wstring commandLine = L"\"" + exe + L"\"";
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &app.process)) {
        return Check(false, L"启动 " + name,
                     L"CreateProcessW error " + std::to_wstring(GetLastError()));
    }
    // The condition stores the window it finds in app.dialog, so the search need not be repeated.
    // If the dialog does not show up, the process handles stay in `app` and Close can still end
    // the program.
    bool shown =
        WaitFor([&] { return (app.dialog = FindMainDialog(app.process.dwProcessId)) != nullptr; },
                30000, 50);
    if (!Check(shown, L"启动 " + name + L"：主对话框出现")) return false;
    // The thread that owns the dialog, which the later window searches and the hook are aimed at.
    app.thread = GetWindowThreadProcessId(app.dialog, nullptr);
    app.ok = GetDlgItem(app.dialog, IDOK);
    app.edit = GetDlgItem(app.dialog, 1000);
    return true;
}

bool Running(const App& app) {
    // A timeout of 0 asks for the state without waiting; the process handle becomes signaled when
    // the process ends.
    return WaitForSingleObject(app.process.hProcess, 0) == WAIT_TIMEOUT;
}

long long WaitForExit(App& app, int timeoutMs) {
    if (WaitForSingleObject(app.process.hProcess, static_cast<DWORD>(timeoutMs)) != WAIT_OBJECT_0)
        return -1;
    DWORD code = 0;
    GetExitCodeProcess(app.process.hProcess, &code);
    // Widening an unsigned code keeps -1 free for "did not end": an exit code of 0xFFFFFFFF comes
    // back as 4294967295.
    return code;
}

void Close(App& app) {
    // Together with the reset at the end, this makes a second call, or one on an App that was not
    // launched, do nothing.
    if (app.process.hProcess == nullptr) return;
    if (Running(app)) {
        TerminateProcess(app.process.hProcess, 99);
        // TerminateProcess only starts the ending, so the wait gives the process time to be gone
        // before the handles are closed.
        WaitForSingleObject(app.process.hProcess, 5000);
    }
    CloseHandle(app.process.hThread);
    CloseHandle(app.process.hProcess);
    app.process = {};
}

HWND FindOwnedDialog(const App& app, const std::wstring& caption) {
    for (HWND window : ThreadWindows(app.thread)) {
        // The class, owner and visibility are tested before the caption, so a message goes to the
        // program only for windows that could match.
        if (window != app.dialog && IsWindowVisible(window) && ClassOf(window) == L"#32770" &&
            GetWindow(window, GW_OWNER) == app.dialog && TextOf(window) == caption)
            return window;
    }
    return nullptr;
}

std::vector<HWND> OtherVisibleWindows(const App& app) {
    std::vector<HWND> others;
    for (HWND window : ThreadWindows(app.thread)) {
        if (window != app.dialog && IsWindowVisible(window)) others.push_back(window);
    }
    return others;
}

namespace {

struct MessageBoxSeen {
    HWND box = nullptr;
    std::wstring text;
    int buttons = 0;
    bool icon = false;
};

// Collects what is visible in the box without judging it; TakeMessageBox does the checks. Several
// text controls are joined without a separator, in the order of enumeration.
MessageBoxSeen ReadMessageBox(HWND box) {
    MessageBoxSeen seen;
    seen.box = box;
    for (HWND child : Children(box)) {
        if (!IsWindowVisible(child)) continue;
        std::wstring kind = ClassOf(child);
        if (_wcsicmp(kind.c_str(), L"Button") == 0) {
            ++seen.buttons;
        } else if (_wcsicmp(kind.c_str(), L"Static") == 0) {
            // The static control's type sits in the low bits of its style, so it is masked out
            // before comparing. An icon control counts only when it really holds an icon.
            if ((StyleOf(child) & SS_TYPEMASK) == SS_ICON) {
                if (Send(child, STM_GETICON, 0, 0) != 0) seen.icon = true;
            } else {
                std::wstring text = TextOf(child);
                if (!text.empty()) seen.text += text;
            }
        }
    }
    return seen;
}

}  // namespace

bool TakeMessageBox(const App& app, const std::wstring& what, std::wstring& text,
                    const std::function<void()>& whileOpen) {
    HWND box = nullptr;
    // A missing box is the only case that returns false, and `text` is then left unchanged. The
    // notes below name the windows that were open instead.
    if (!Check(WaitFor([&] { return (box = FindOwnedDialog(app, app.name)) != nullptr; }, 30000),
               what + L"：出现消息框，标题为 " + Quoted(app.name) + L"，属主为主对话框")) {
        for (HWND other : OtherVisibleWindows(app))
            Note(L"other window: " + ClassOf(other) + L" " + Quoted(TextOf(other)));
        return false;
    }
    MessageBoxSeen seen = ReadMessageBox(box);
    Check(seen.buttons == 1, what + L"：消息框只有一个按钮", std::to_wstring(seen.buttons));
    Check(!seen.icon, what + L"：消息框没有图标");
    Check(!IsWindowEnabled(app.dialog), what + L"：消息框打开时主对话框被禁用");
    // Set before `whileOpen` runs, so the callback can already use the text while the box is still
    // on screen. The failed checks above do not stop the box from being closed.
    text = seen.text;
    if (whileOpen) whileOpen();
    // Posted, so the driver does not wait on the box's handler; the disappearance of the window is
    // what shows that it worked.
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    Check(WaitFor([&] { return !IsWindow(box); }, 10000), what + L"：按确定关闭消息框");
    return true;
}

bool NoMessageBox(const App& app, int ms) {
    // Returns false as soon as a box appears, but a true answer costs the full `ms`.
    return !WaitFor([&] { return FindOwnedDialog(app, app.name) != nullptr; }, ms, 20);
}

// ---- Screenshots -------------------------------------------------------------------------------

// The script watches ROOT\markers: it takes the screenshot when "<stage>.ready" appears and
// answers with "<stage>.done".
void Screenshot(const std::wstring& root, const std::wstring& stage) {
    std::wstring ready = root + L"\\markers\\" + stage + L".ready";
    std::wstring done = root + L"\\markers\\" + stage + L".done";
    Pause(300);  // let the window paint
    // The answer is recognised by its mere existence, so a leftover ".done" of the same stage
    // would end the wait at once. Stage names must be fresh within `root`.
    WriteAll(ready, "");
    Check(WaitFor([&] { return Exists(done); }, 20000, 50), L"截图 " + stage);
}

// ---- Inside Folion's process -------------------------------------------------------------------

namespace {

// The probe's report: "icons<TAB>big<TAB>small", then one "type<TAB>id<TAB>text" per menu item.
void ParseProbeReport(const std::wstring& report, InsideView& view) {
    std::size_t start = 0;
    while (start < report.size()) {
        std::size_t end = report.find(L'\n', start);
        // The last line may lack its newline; it then runs to the end of the report.
        if (end == std::wstring::npos) end = report.size();
        std::wstring line = report.substr(start, end - start);
        start = end + 1;
        std::size_t tab1 = line.find(L'\t');
        // Without a first tab, tab1 + 1 wraps to 0 and this search starts at the beginning, which
        // is harmless because the next test drops the line.
        std::size_t tab2 = line.find(L'\t', tab1 + 1);
        if (tab1 == std::wstring::npos || tab2 == std::wstring::npos) continue;
        std::wstring first = line.substr(0, tab1);
        std::wstring second = line.substr(tab1 + 1, tab2 - tab1 - 1);
        // Everything after the second tab is kept, because menu texts may hold a tab before the
        // shortcut. "0<TAB>61536<TAB>Close<TAB>Alt+F4" gives type 0, id 61536 and the text
        // "Close<TAB>Alt+F4".
        std::wstring third = line.substr(tab2 + 1);
        if (first == L"icons") {
            view.iconsRead = true;
            view.bigIcon = wcstoull(second.c_str(), nullptr, 10);
            view.smallIcon = wcstoull(third.c_str(), nullptr, 10);
            continue;
        }
        view.menu.push_back({static_cast<UINT>(wcstoul(first.c_str(), nullptr, 10)),
                             static_cast<UINT>(wcstoul(second.c_str(), nullptr, 10)), third, true});
    }
}

}  // namespace

// Across processes, GetSystemMenu and WM_GETICON answer on Windows. Wine keeps menus per
// process and answers WM_GETICON from another process with nothing, so there the probe DLL reads
// both from inside Folion's thread.
InsideView ReadInside(const App& app, const std::wstring& probeDll) {
    InsideView view;
    if (HMENU menu = GetSystemMenu(app.dialog, FALSE)) {
        Note(L"GetSystemMenu answered across processes");
        view.menu = ReadMenuItems(menu);
        view.menuRead = true;
        view.bigIcon = static_cast<ULONG_PTR>(Send(app.dialog, WM_GETICON, ICON_BIG, 0));
        view.smallIcon = static_cast<ULONG_PTR>(Send(app.dialog, WM_GETICON, ICON_SMALL, 0));
        view.iconsRead = true;
        return view;
    }
    Note(
        L"GetSystemMenu gave nothing across processes: reading the menu and the icons through "
        L"the hook DLL");
    // A hook on another process's thread must live in a DLL, which the system maps into that
    // process. Loading it here gives the module handle and the procedure's address that the
    // installation needs.
    HMODULE dll = LoadLibraryW(probeDll.c_str());
    // Through void*: FARPROC takes no arguments, the hook does.
    auto* hook =
        dll != nullptr
            ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(dll, "ProbeHook")))
            : nullptr;
    if (hook == nullptr) {
        Note(L"cannot load " + probeDll);
        return view;
    }
    // This kind of hook runs when the thread takes a message from its queue, so the request below
    // has to be posted; a sent message would bypass it.
    HHOOK installed = SetWindowsHookExW(WH_GETMESSAGE, hook, dll, app.thread);
    if (installed == nullptr) {
        Note(L"SetWindowsHookExW error " + std::to_wstring(GetLastError()));
        FreeLibrary(dll);
        return view;
    }
    wchar_t folder[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, folder);
    // The driver's process id goes out in wParam and also names the report file, which keeps
    // drivers running at the same time apart.
    DWORD tag = GetCurrentProcessId();
    std::wstring reportPath =
        std::wstring(folder) + L"folion-menu-probe-" + std::to_wstring(tag) + L".txt";
    // Must come before the post: a report left from earlier would otherwise satisfy the wait at
    // once.
    DeleteFileW(reportPath.c_str());
    PostMessageW(app.dialog, RegisterWindowMessageW(L"FolionMenuProbe"), tag, 0);
    if (WaitFor([&] { return Exists(reportPath); }, 10000, 20)) {
        std::string bytes;
        ReadAll(reportPath, bytes);
        // The report is UTF-16, two bytes to a wchar_t, so 10 bytes become 5 characters.
        std::wstring report(bytes.size() / 2, L'\0');
        memcpy(report.data(), bytes.data(), report.size() * 2);
        ParseProbeReport(report, view);
        // Set whenever a report arrived, while iconsRead depends on an "icons" line in it. After a
        // timeout both stay false, so a caller can tell "not read" from an empty menu.
        view.menuRead = true;
        DeleteFileW(reportPath.c_str());
    }
    // Reached with or without a report. The hook is removed before the DLL that holds its
    // procedure is released.
    UnhookWindowsHookEx(installed);
    FreeLibrary(dll);
    return view;
}

}  // namespace folion::gui_driver
