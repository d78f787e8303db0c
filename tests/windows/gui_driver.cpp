// The GUI test of Folion.exe: starts the dialog program and checks it as a user would see it.
//
//   gui_driver.exe ROOT
//
// ROOT is the folder that run_gui_test.sh prepares (a drive of its own under wine, so that a
// run that went wrong cannot walk anything else):
//   ROOT\bin\Folion.exe, ROOT\bin\FolionCopy.exe (the same program under another name) and
//   ROOT\bin\menu_probe.dll; ROOT\work, the programs' current folder; ROOT\markers, where the
//   driver says when a screenshot can be taken ("main.ready") and the script answers
//   ("main.done"); the source trees ROOT\测试\网站 (compared with the Linux command's output
//   by the script), ROOT\big\pages (big enough for a run to last a while), ROOT\problems\src
//   (a link to a missing page) and ROOT\blocked\src (beside a file named "mdxData").
//
// Each check prints "ok - ..." or "FAIL - ..."; the last line counts them, and the exit code is
// 1 when any failed.
#include <windows.h>
// After windows.h, which they need.
#include <fcntl.h>
#include <io.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/windows/MenuItems.h"

namespace {

// ---- Reporting ---------------------------------------------------------------------------------

int g_passed = 0;
int g_failed = 0;

void Print(const std::wstring& text) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                   0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

bool Check(bool passed, const std::wstring& what, const std::wstring& detail = {}) {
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

std::wstring Hex(unsigned long long value) {
    wchar_t text[32];
    swprintf(text, 32, L"0x%llX", value);
    return text;
}

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

// ---- Waiting -----------------------------------------------------------------------------------

void Pause(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs, int stepMs = 10) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        Pause(stepMs);
    }
}

// ---- Files -------------------------------------------------------------------------------------

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The names in `folder` other than `expected`: what a run left behind.
std::vector<std::wstring> OtherNames(const std::wstring& folder, const std::wstring& expected) {
    std::vector<std::wstring> others;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return others;
    do {
        std::wstring name = found.cFileName;
        if (name != L"." && name != L".." && name != expected) others.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return others;
}

bool ReadAll(const std::wstring& path, std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bytes.clear();
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    CloseHandle(file);
    return true;
}

bool WriteAll(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL done = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return done && written == bytes.size();
}

// ---- Windows of another process ----------------------------------------------------------------

// Every call that goes to Folion's thread has a time limit, so that a hung program fails the
// test instead of stopping it.
constexpr UINT kSendTimeoutMs = 5000;

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kSendTimeoutMs,
                             &result))
        return 0;
    return static_cast<LRESULT>(result);
}

// GetWindowTextW cannot read another process's controls; WM_GETTEXT is marshalled.
std::wstring TextOf(HWND window) {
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
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

LONG StyleOf(HWND window) { return GetWindowLongW(window, GWL_STYLE); }

// The key as the dialog manager sees it from the keyboard: a posted key-down and key-up.
void PostKey(HWND window, UINT key) {
    UINT scan = MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
    PostMessageW(window, WM_KEYDOWN, key, static_cast<LPARAM>(1 | (scan << 16)));
    PostMessageW(window, WM_KEYUP, key, static_cast<LPARAM>(1 | (scan << 16) | 0xC0000000u));
}

std::vector<HWND> ThreadWindows(DWORD thread) {
    std::vector<HWND> windows;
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
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(thread, &info)) return nullptr;
    return info.hwndFocus;
}

// ---- The program under test --------------------------------------------------------------------

struct App {
    PROCESS_INFORMATION process = {};
    DWORD thread = 0;
    HWND dialog = nullptr;
    HWND ok = nullptr;
    HWND edit = nullptr;
    std::wstring name;  // the application's name: the file name without ".exe"
};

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

bool Launch(const std::wstring& exe, const std::wstring& name, const std::wstring& folder,
            App& app) {
    app = App{};
    app.name = name;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    std::wstring commandLine = L"\"" + exe + L"\"";
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &app.process)) {
        return Check(false, L"启动 " + name,
                     L"CreateProcessW error " + std::to_wstring(GetLastError()));
    }
    bool shown =
        WaitFor([&] { return (app.dialog = FindMainDialog(app.process.dwProcessId)) != nullptr; },
                30000, 50);
    if (!Check(shown, L"启动 " + name + L"：主对话框出现")) return false;
    app.thread = GetWindowThreadProcessId(app.dialog, nullptr);
    app.ok = GetDlgItem(app.dialog, IDOK);
    app.edit = GetDlgItem(app.dialog, 1000);
    return true;
}

bool Running(const App& app) {
    return WaitForSingleObject(app.process.hProcess, 0) == WAIT_TIMEOUT;
}

// Waits for the program to end; its exit code, or -1 when it did not end in time.
long long WaitForExit(App& app, int timeoutMs) {
    if (WaitForSingleObject(app.process.hProcess, static_cast<DWORD>(timeoutMs)) != WAIT_OBJECT_0)
        return -1;
    DWORD code = 0;
    GetExitCodeProcess(app.process.hProcess, &code);
    return code;
}

// Only for a program that failed to end by itself.
void Close(App& app) {
    if (app.process.hProcess == nullptr) return;
    if (Running(app)) {
        TerminateProcess(app.process.hProcess, 99);
        WaitForSingleObject(app.process.hProcess, 5000);
    }
    CloseHandle(app.process.hThread);
    CloseHandle(app.process.hProcess);
    app.process = {};
}

// A dialog of Folion's thread owned by the main dialog: the About box or a message box.
HWND FindOwnedDialog(const App& app, const std::wstring& caption) {
    for (HWND window : ThreadWindows(app.thread)) {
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

struct MessageBoxSeen {
    HWND box = nullptr;
    std::wstring text;
    int buttons = 0;
    bool icon = false;
};

MessageBoxSeen ReadMessageBox(HWND box) {
    MessageBoxSeen seen;
    seen.box = box;
    for (HWND child : Children(box)) {
        if (!IsWindowVisible(child)) continue;
        std::wstring kind = ClassOf(child);
        if (_wcsicmp(kind.c_str(), L"Button") == 0) {
            ++seen.buttons;
        } else if (_wcsicmp(kind.c_str(), L"Static") == 0) {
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

// Waits for the one message box that a run may show, checks what every message box of Folion
// must be (its caption, owner, one button, no icon), closes it and returns its text.
bool TakeMessageBox(const App& app, const std::wstring& what, std::wstring& text,
                    const std::function<void()>& whileOpen = {}) {
    HWND box = nullptr;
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
    text = seen.text;
    if (whileOpen) whileOpen();
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    Check(WaitFor([&] { return !IsWindow(box); }, 10000), what + L"：按确定关闭消息框");
    return true;
}

// No message box within `ms` milliseconds.
bool NoMessageBox(const App& app, int ms) {
    return !WaitFor([&] { return FindOwnedDialog(app, app.name) != nullptr; }, ms, 20);
}

// ---- Screenshots -------------------------------------------------------------------------------

// The script watches ROOT\markers: it takes the screenshot when "<stage>.ready" appears and
// answers with "<stage>.done".
void Screenshot(const std::wstring& root, const std::wstring& stage) {
    std::wstring ready = root + L"\\markers\\" + stage + L".ready";
    std::wstring done = root + L"\\markers\\" + stage + L".done";
    Pause(300);  // let the window paint
    WriteAll(ready, "");
    Check(WaitFor([&] { return Exists(done); }, 20000, 50), L"截图 " + stage);
}

// ---- Resources read back from the exe ----------------------------------------------------------

const WORD kChineseSimplified = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);

struct TemplateReader {
    const BYTE* data;
    std::size_t size;
    std::size_t at = 0;
    bool overrun = false;

    template <class T>
    T Take() {
        T value{};
        if (at + sizeof(T) > size) {
            overrun = true;
            return value;
        }
        memcpy(&value, data + at, sizeof(T));
        at += sizeof(T);
        return value;
    }
    std::wstring String() {
        std::wstring text;
        for (WORD unit = Take<WORD>(); unit != 0 && !overrun; unit = Take<WORD>())
            text += static_cast<wchar_t>(unit);
        return text;
    }
    // A name or a number: 0 is none, 0xFFFF then a number, else a string.
    std::wstring NameOrNumber() {
        WORD first = Take<WORD>();
        if (first == 0) return L"";
        if (first == 0xFFFF) return L"#" + std::to_wstring(Take<WORD>());
        at -= sizeof(WORD);
        return String();
    }
    void AlignTo4() { at = (at + 3) & ~static_cast<std::size_t>(3); }
};

struct ControlTemplate {
    DWORD exStyle, style;
    short x, y, cx, cy;
    DWORD id;
    std::wstring className, text;
};

struct DialogTemplate {
    WORD version = 0, signature = 0;
    DWORD exStyle = 0, style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::wstring menu, className, caption, face;
    WORD points = 0, weight = 0;
    BYTE italic = 0, charset = 0;
    std::vector<ControlTemplate> controls;
    bool complete = false;
};

// The predefined classes the template names by number.
std::wstring ClassName(const std::wstring& name) {
    if (name == L"#128") return L"button";
    if (name == L"#129") return L"edit";
    if (name == L"#130") return L"static";
    std::wstring lowered = name;
    for (wchar_t& c : lowered)
        c = static_cast<wchar_t>(towlower(c));
    return lowered;
}

bool LoadDialogTemplate(HMODULE module, WORD id, DialogTemplate& dialog) {
    HRSRC found = FindResourceExW(module, RT_DIALOG, MAKEINTRESOURCEW(id), kChineseSimplified);
    if (found == nullptr) return false;
    TemplateReader reader{static_cast<const BYTE*>(LockResource(LoadResource(module, found))),
                          SizeofResource(module, found)};
    dialog.version = reader.Take<WORD>();
    dialog.signature = reader.Take<WORD>();
    reader.Take<DWORD>();  // help id
    dialog.exStyle = reader.Take<DWORD>();
    dialog.style = reader.Take<DWORD>();
    WORD count = reader.Take<WORD>();
    dialog.x = reader.Take<short>();
    dialog.y = reader.Take<short>();
    dialog.cx = reader.Take<short>();
    dialog.cy = reader.Take<short>();
    dialog.menu = reader.NameOrNumber();
    dialog.className = reader.NameOrNumber();
    dialog.caption = reader.String();
    if (dialog.style & DS_SETFONT) {
        dialog.points = reader.Take<WORD>();
        dialog.weight = reader.Take<WORD>();
        dialog.italic = reader.Take<BYTE>();
        dialog.charset = reader.Take<BYTE>();
        dialog.face = reader.String();
    }
    for (WORD i = 0; i < count && !reader.overrun; ++i) {
        reader.AlignTo4();
        ControlTemplate control{};
        reader.Take<DWORD>();  // help id
        control.exStyle = reader.Take<DWORD>();
        control.style = reader.Take<DWORD>();
        control.x = reader.Take<short>();
        control.y = reader.Take<short>();
        control.cx = reader.Take<short>();
        control.cy = reader.Take<short>();
        control.id = reader.Take<DWORD>();
        control.className = ClassName(reader.NameOrNumber());
        control.text = reader.NameOrNumber();
        reader.at += reader.Take<WORD>();  // creation data
        dialog.controls.push_back(control);
    }
    dialog.complete = !reader.overrun;
    return true;
}

std::wstring Describe(const ControlTemplate& c) {
    return c.className + L" " + Quoted(c.text) + L" id " +
           std::to_wstring(static_cast<short>(c.id)) + L" style " + Hex(c.style) + L" ex " +
           Hex(c.exStyle) + L" at " + std::to_wstring(c.x) + L"," + std::to_wstring(c.y) +
           L" size " + std::to_wstring(c.cx) + L"x" + std::to_wstring(c.cy);
}

void CheckControl(const DialogTemplate& dialog, std::size_t index, const ControlTemplate& expected,
                  const std::wstring& what) {
    if (!Check(index < dialog.controls.size(),
               what + L"：第 " + std::to_wstring(index + 1) + L" 个控件存在"))
        return;
    const ControlTemplate& c = dialog.controls[index];
    // A control id of -1 is stored as a 16-bit or a 32-bit -1, depending on the resource compiler.
    bool sameId = static_cast<short>(c.id) == static_cast<short>(expected.id);
    bool sameText = expected.text == L"*" ? !c.text.empty() : c.text == expected.text;
    Check(c.className == expected.className && sameText && sameId && c.style == expected.style &&
              c.exStyle == expected.exStyle && c.x == expected.x && c.y == expected.y &&
              c.cx == expected.cx && c.cy == expected.cy,
          what + L"：" + Describe(c), L"expected " + Describe(expected));
}

void CheckDialogFrame(const DialogTemplate& d, const std::wstring& what, DWORD style, DWORD exStyle,
                      short cx, short cy, const std::wstring& caption, std::size_t controls) {
    Check(d.complete && d.version == 1 && d.signature == 0xFFFF, what + L"：扩展对话框模板");
    Check(d.style == style, what + L"：样式 " + Hex(style), Hex(d.style));
    Check(d.exStyle == exStyle, what + L"：扩展样式 " + Hex(exStyle), Hex(d.exStyle));
    Check(d.x == 0 && d.y == 0 && d.cx == cx && d.cy == cy,
          what + L"：位置 0,0，大小 " + std::to_wstring(cx) + L"x" + std::to_wstring(cy),
          std::to_wstring(d.x) + L"," + std::to_wstring(d.y) + L" " + std::to_wstring(d.cx) + L"x" +
              std::to_wstring(d.cy));
    Check(d.menu.empty() && d.className.empty(), what + L"：没有菜单，默认窗口类");
    Check(d.caption == caption, what + L"：标题 " + Quoted(caption), Quoted(d.caption));
    Check(d.points == 9 && d.weight == 0 && d.italic == 0 && d.charset == 1 &&
              d.face == L"MS Shell Dlg",
          what + L"：字体 MS Shell Dlg 9 磅，粗细 0，非斜体，字符集 1",
          d.face + L" " + std::to_wstring(d.points) + L" " + std::to_wstring(d.weight) + L" " +
              std::to_wstring(d.italic) + L" " + std::to_wstring(d.charset));
    Check(d.controls.size() == controls, what + L"：" + std::to_wstring(controls) + L" 个控件",
          std::to_wstring(d.controls.size()));
}

std::wstring VersionString(const BYTE* info, const std::wstring& name) {
    void* value = nullptr;
    UINT length = 0;
    std::wstring key = L"\\StringFileInfo\\080403a8\\" + name;
    if (!VerQueryValueW(info, key.c_str(), &value, &length) || length == 0) return L"(none)";
    return static_cast<const wchar_t*>(value);
}

void CheckResources(const std::wstring& exe) {
    HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!Check(module != nullptr, L"资源：以数据文件方式打开 Folion.exe")) return;

    DialogTemplate main;
    if (Check(LoadDialogTemplate(module, 102, main), L"资源：对话框模板 102（中文(简体，中国)）")) {
        CheckDialogFrame(main, L"模板 102", 0x90C800C8, 0x00040000, 339, 50, L"Folion", 2);
        CheckControl(main, 0, {0, 0x50010001, 282, 29, 50, 14, IDOK, L"button", L"确定"},
                     L"模板 102");
        CheckControl(main, 1, {0, 0x50810080, 7, 7, 325, 14, 1000, L"edit", L""}, L"模板 102");
    }
    DialogTemplate about;
    if (Check(LoadDialogTemplate(module, 100, about),
              L"资源：对话框模板 100（中文(简体，中国)）")) {
        CheckDialogFrame(about, L"模板 100", 0x80C800C8, 0, 170, 62, L"关于 Folion", 4);
        CheckControl(about, 0, {0, 0x50000003, 14, 14, 21, 20, 0xFFFF, L"static", L"#128"},
                     L"模板 100");
        CheckControl(about, 1,
                     {0, 0x50020080, 42, 14, 114, 8, 0xFFFF, L"static", L"Folion，1.0 版"},
                     L"模板 100");
        CheckControl(about, 2, {0, 0x50020000, 42, 26, 114, 8, 0xFFFF, L"static", L"*"},
                     L"模板 100");
        CheckControl(about, 3, {0, 0x50030001, 113, 41, 50, 14, IDOK, L"button", L"确定"},
                     L"模板 100");
    }

    wchar_t text[256] = {};
    LoadStringW(module, 101, text, 256);
    Check(std::wstring(text) == L"关于 Folion(&A)...",
          L"资源：字符串 101 为 \"关于 Folion(&A)...\"", Quoted(text));
    Check(FindResourceExW(module, RT_STRING, MAKEINTRESOURCEW(101 / 16 + 1), kChineseSimplified) !=
              nullptr,
          L"资源：字符串表的语言为中文(简体，中国)");
    int blocks = 0;
    EnumResourceNamesW(
        module, RT_STRING,
        [](HMODULE, LPCWSTR, LPWSTR, LONG_PTR count) -> BOOL {
            ++*reinterpret_cast<int*>(count);
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&blocks));
    int others = 0;
    for (UINT id = 96; id < 112; ++id) {
        if (id != 101 && LoadStringW(module, id, text, 256) > 0) ++others;
    }
    Check(blocks == 1 && others == 0, L"资源：字符串表中没有别的字符串",
          std::to_wstring(blocks) + L" blocks, " + std::to_wstring(others) + L" others");

    HRSRC group = FindResourceExW(module, RT_GROUP_ICON, MAKEINTRESOURCEW(128), kChineseSimplified);
    if (Check(group != nullptr, L"资源：图标组 128（中文(简体，中国)）")) {
        const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(module, group)));
        WORD count = 0;
        memcpy(&count, data + 4, sizeof count);
        std::wstring images;
        int expectedFound = 0;
        for (WORD i = 0; i < count; ++i) {
            const BYTE* entry = data + 6 + 14 * i;
            int width = entry[0] == 0 ? 256 : entry[0];
            WORD bits = 0;
            memcpy(&bits, entry + 6, sizeof bits);
            images += std::to_wstring(width) + L"x" +
                      std::to_wstring(entry[1] == 0 ? 256 : entry[1]) + L"@" +
                      std::to_wstring(bits) + L" ";
            bool sizeListed = width == 48 || width == 32 || width == 16;
            bool bitsListed = bits == 4 || bits == 8 || bits == 24;
            if (sizeListed && bitsListed && entry[0] == entry[1]) ++expectedFound;
        }
        Check(count == 9 && expectedFound == 9,
              L"资源：图标组 128 有 9 幅图像：48、32、16 像素，各 4、8、24 位", images);
    }

    HRSRC manifest = FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST);
    if (Check(manifest != nullptr, L"资源：清单 (RT_MANIFEST 1)")) {
        std::string xml(static_cast<const char*>(LockResource(LoadResource(module, manifest))),
                        SizeofResource(module, manifest));
        auto has = [&](const char* needle) { return xml.find(needle) != std::string::npos; };
        Check(has("level=\"asInvoker\"") && has("uiAccess=\"false\""),
              L"清单：requestedExecutionLevel asInvoker，没有 uiAccess");
        Check(has("name=\"Microsoft.Windows.Common-Controls\"") && has("version=\"6.0.0.0\"") &&
                  has("publicKeyToken=\"6595b64144ccf1df\"") && has("type=\"win32\"") &&
                  has("language=\"*\""),
              L"清单：依赖 Microsoft.Windows.Common-Controls 6.0.0.0 (win32, 6595b64144ccf1df, *)");
        std::size_t dependency = xml.find("Microsoft.Windows.Common-Controls");
        std::size_t architecture = xml.find("processorArchitecture=\"", dependency);
        if (dependency != std::string::npos && architecture != std::string::npos) {
            std::string value =
                xml.substr(architecture + 23, xml.find('"', architecture + 23) - architecture - 23);
            Note(L"Common-Controls processorArchitecture=" +
                 std::wstring(value.begin(), value.end()));
        }
    }
    FreeLibrary(module);

    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &handle);
    std::vector<BYTE> info(size);
    if (Check(size > 0 && GetFileVersionInfoW(exe.c_str(), 0, size, info.data()),
              L"版本资源可读")) {
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length);
        Check(fixed != nullptr && fixed->dwFileVersionMS == 0x00010000 &&
                  fixed->dwFileVersionLS == 0x00000001 && fixed->dwProductVersionMS == 0x00010000 &&
                  fixed->dwProductVersionLS == 0x00000001,
              L"版本：文件版本与产品版本 1.0.0.1");
        WORD* translation = nullptr;
        VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                       reinterpret_cast<void**>(&translation), &length);
        Check(translation != nullptr && length >= 4 && translation[0] == 0x0804 &&
                  translation[1] == 936,
              L"版本：翻译 0x0804，代码页 936");
        Check(VersionString(info.data(), L"InternalName") == L"Folion.exe" &&
                  VersionString(info.data(), L"OriginalFilename") == L"Folion.exe",
              L"版本：InternalName 与 OriginalFilename 为 Folion.exe",
              VersionString(info.data(), L"InternalName") + L" " +
                  VersionString(info.data(), L"OriginalFilename"));
        Check(VersionString(info.data(), L"FileVersion") == L"1.0.0.1" &&
                  VersionString(info.data(), L"ProductVersion") == L"1.0.0.1",
              L"版本：FileVersion 与 ProductVersion 文字为 1.0.0.1");
    }
}

// ---- The system menu ---------------------------------------------------------------------------

// What the driver reads from inside Folion's process: the system menu and the dialog's icons.
struct InsideView {
    bool menuRead = false;
    std::vector<MenuItem> menu;
    bool iconsRead = false;
    ULONG_PTR bigIcon = 0;
    ULONG_PTR smallIcon = 0;
};

void ParseProbeReport(const std::wstring& report, InsideView& view) {
    std::size_t start = 0;
    while (start < report.size()) {
        std::size_t end = report.find(L'\n', start);
        if (end == std::wstring::npos) end = report.size();
        std::wstring line = report.substr(start, end - start);
        start = end + 1;
        std::size_t tab1 = line.find(L'\t');
        std::size_t tab2 = line.find(L'\t', tab1 + 1);
        if (tab1 == std::wstring::npos || tab2 == std::wstring::npos) continue;
        std::wstring first = line.substr(0, tab1);
        std::wstring second = line.substr(tab1 + 1, tab2 - tab1 - 1);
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
    HHOOK installed = SetWindowsHookExW(WH_GETMESSAGE, hook, dll, app.thread);
    if (installed == nullptr) {
        Note(L"SetWindowsHookExW error " + std::to_wstring(GetLastError()));
        FreeLibrary(dll);
        return view;
    }
    wchar_t folder[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, folder);
    DWORD tag = GetCurrentProcessId();
    std::wstring reportPath =
        std::wstring(folder) + L"folion-menu-probe-" + std::to_wstring(tag) + L".txt";
    DeleteFileW(reportPath.c_str());
    PostMessageW(app.dialog, RegisterWindowMessageW(L"FolionMenuProbe"), tag, 0);
    if (WaitFor([&] { return Exists(reportPath); }, 10000, 20)) {
        std::string bytes;
        ReadAll(reportPath, bytes);
        std::wstring report(bytes.size() / 2, L'\0');
        memcpy(report.data(), bytes.data(), report.size() * 2);
        ParseProbeReport(report, view);
        view.menuRead = true;
        DeleteFileW(reportPath.c_str());
    }
    UnhookWindowsHookEx(installed);
    FreeLibrary(dll);
    return view;
}

// ---- The checks --------------------------------------------------------------------------------

struct Paths {
    std::wstring root, folion, folionCopy, probe, work;
    std::wstring compared, big, problems, blocked;
};

void CheckMainDialog(const App& app) {
    Check(TextOf(app.dialog) == L"Folion", L"主对话框标题为 \"Folion\"",
          Quoted(TextOf(app.dialog)));
    Check(ClassOf(app.dialog) == L"#32770" && IsWindowVisible(app.dialog),
          L"主对话框是可见的对话框");
    DWORD style = static_cast<DWORD>(StyleOf(app.dialog));
    DWORD exStyle = static_cast<DWORD>(GetWindowLongW(app.dialog, GWL_EXSTYLE));
    Check((style & (WS_CAPTION | WS_SYSMENU | WS_POPUP)) == (WS_CAPTION | WS_SYSMENU | WS_POPUP) &&
              (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) == 0,
          L"主对话框有标题栏和系统菜单，没有最小化、最大化按钮", Hex(style));
    Check((exStyle & WS_EX_APPWINDOW) != 0, L"主对话框有任务栏按钮 (WS_EX_APPWINDOW)",
          Hex(exStyle));
    Check(app.ok != nullptr && _wcsicmp(ClassOf(app.ok).c_str(), L"Button") == 0 &&
              TextOf(app.ok) == L"确定" && (StyleOf(app.ok) & 0x0F) == BS_DEFPUSHBUTTON,
          L"确定按钮 (IDOK) 是默认按钮");
    Check(app.edit != nullptr && _wcsicmp(ClassOf(app.edit).c_str(), L"Edit") == 0 &&
              TextOf(app.edit).empty() && (StyleOf(app.edit) & ES_AUTOHSCROLL) != 0,
          L"路径框 (1000) 是空的编辑框");
    Check(IsWindowEnabled(app.ok), L"确定按钮开始时可用");

    HWND focus = FocusOf(app.thread);
    Check(focus == app.ok, L"开始时焦点在确定按钮上",
          focus == app.edit ? L"on the edit box" : Hex(reinterpret_cast<UINT_PTR>(focus)));
    Check(GetNextDlgTabItem(app.dialog, app.ok, FALSE) == app.edit &&
              GetNextDlgTabItem(app.dialog, app.edit, FALSE) == app.ok,
          L"Tab 顺序：确定按钮，然后路径框");
    PostKey(app.ok, VK_TAB);
    Check(WaitFor([&] { return FocusOf(app.thread) == app.edit; }, 3000), L"按 Tab：焦点到路径框");
    PostKey(app.edit, VK_TAB);
    Check(WaitFor([&] { return FocusOf(app.thread) == app.ok; }, 3000),
          L"再按 Tab：焦点回到确定按钮");
}

void CheckSystemMenuAndIcons(const App& app, const std::wstring& probeDll) {
    InsideView view = ReadInside(app, probeDll);
    Check(view.iconsRead && view.bigIcon != 0 && view.bigIcon == view.smallIcon,
          L"主对话框的大图标和小图标都设为程序图标",
          Hex(view.bigIcon) + L" " + Hex(view.smallIcon));
    const std::vector<MenuItem>& items = view.menu;
    if (!Check(view.menuRead && items.size() >= 2, L"读到系统菜单",
               std::to_wstring(items.size()) + L" items"))
        return;
    std::wstring list;
    for (const MenuItem& item : items)
        list += Quoted(item.text) + L"(" + Hex(item.id) + L") ";
    Note(L"system menu: " + list);
    const MenuItem& last = items[items.size() - 1];
    const MenuItem& beforeLast = items[items.size() - 2];
    Check((beforeLast.type & MFT_SEPARATOR) != 0, L"系统菜单倒数第二项是分隔线");
    Check((last.type & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW)) == 0 && last.id == 0x0010 &&
              last.text == L"关于 Folion(&A)...",
          L"系统菜单最后一项是 \"关于 Folion(&A)...\"，命令 0x0010",
          Quoted(last.text) + L" " + Hex(last.id));
}

void CheckAboutBoxContents(const App& app, HWND about) {
    Check(GetWindow(about, GW_OWNER) == app.dialog, L"关于框的属主是主对话框");
    Check(!IsWindowEnabled(app.dialog), L"关于框打开时主对话框被禁用（模态）");
    bool icon = false;
    std::vector<std::wstring> texts;
    HWND button = nullptr;
    for (HWND child : Children(about)) {
        std::wstring kind = ClassOf(child);
        if (_wcsicmp(kind.c_str(), L"Static") == 0) {
            if ((StyleOf(child) & SS_TYPEMASK) == SS_ICON) {
                icon = icon || Send(child, STM_GETICON, 0, 0) != 0;
            } else {
                texts.push_back(TextOf(child));
            }
        } else if (_wcsicmp(kind.c_str(), L"Button") == 0) {
            button = child;
        }
    }
    Check(icon, L"关于框显示图标");
    Check(texts.size() == 2 && texts[0] == L"Folion，1.0 版" && !texts[1].empty(),
          L"关于框的文字：\"Folion，1.0 版\" 和第二行",
          texts.empty() ? L"none"
                        : Quoted(texts[0]) + (texts.size() > 1 ? L" " + Quoted(texts[1]) : L""));
    if (texts.size() == 2) Note(L"About box second line: " + texts[1]);
    Check(button != nullptr && GetDlgCtrlID(button) == IDOK && TextOf(button) == L"确定",
          L"关于框有确定按钮");
}

// Opens the About box with system command `command` and closes it in one of the user's ways.
void OpenAndCloseAbout(const App& app, WPARAM command, int way, const std::wstring& root,
                       bool inspect) {
    std::wstring what = L"系统命令 " + Hex(command);
    PostMessageW(app.dialog, WM_SYSCOMMAND, command, 0);
    HWND about = nullptr;
    if (!Check(WaitFor([&] { return (about = FindOwnedDialog(app, L"关于 Folion")) != nullptr; },
                       10000),
               what + L" 打开关于框"))
        return;
    if (inspect) {
        CheckAboutBoxContents(app, about);
        Screenshot(root, L"about");
    }
    const wchar_t* how = L"";
    switch (way % 4) {
        case 0:
            how = L"确定按钮";
            PostMessageW(GetDlgItem(about, IDOK), BM_CLICK, 0, 0);
            break;
        case 1:
            how = L"Esc";
            PostKey(GetDlgItem(about, IDOK), VK_ESCAPE);
            break;
        case 2:
            how = L"关闭按钮";
            PostMessageW(about, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        default:
            how = L"Enter";
            PostKey(GetDlgItem(about, IDOK), VK_RETURN);
            break;
    }
    Check(WaitFor([&] { return !IsWindow(about); }, 10000) && IsWindow(app.dialog),
          what + L"：用" + how + L"关闭关于框，主对话框仍在");
    Check(WaitFor([&] { return IsWindowEnabled(app.dialog) != FALSE; }, 3000),
          what + L"：主对话框重新可用");
}

void CheckAboutBox(const App& app, const std::wstring& root) {
    for (WPARAM command = 0x0010; command <= 0x001F; ++command)
        OpenAndCloseAbout(app, command, static_cast<int>(command), root, command == 0x0010);
    PostMessageW(app.dialog, WM_SYSCOMMAND, 0x0020, 0);
    Check(!WaitFor([&] { return FindOwnedDialog(app, L"关于 Folion") != nullptr; }, 500),
          L"系统命令 0x0020 不打开关于框");
}

void CheckHelpKey(const App& app) {
    PostKey(app.edit, VK_F1);
    Pause(500);
    Check(Running(app) && IsWindow(app.dialog) && OtherVisibleWindows(app).empty(),
          L"F1：没有帮助文件，什么也不打开，程序照常");
}

// A run that ends in one message: `expected` is what the message must say (a prefix when
// `prefixOnly`).
void CheckRunMessage(const App& app, const std::wstring& typed, const std::wstring& what,
                     const std::wstring& expected, bool prefixOnly) {
    SetTextOf(app.edit, typed);
    Send(app.ok, BM_CLICK, 0, 0);
    std::wstring text;
    if (TakeMessageBox(app, what, text)) {
        bool same = prefixOnly ? text.compare(0, expected.size(), expected) == 0 : text == expected;
        Check(same, what + L"：消息为 " + Quoted(expected) + (prefixOnly ? L"……" : L""),
              Quoted(text));
    }
    Check(WaitFor([&] { return IsWindowEnabled(app.ok) != FALSE; }, 10000),
          what + L"：之后确定按钮重新可用");
    Check(IsWindow(app.dialog) && Running(app), what + L"：主对话框仍然打开");
}

void CheckMessages(const App& app, const Paths& paths) {
    CheckRunMessage(app, L"", L"空路径", L"请输入源文件夹的路径。", false);
    Check(!Exists(paths.root + L"\\mdxData") && !Exists(paths.work + L"\\mdxData"),
          L"空路径：什么也没有创建");

    // Quoted as typed: with its forward slashes.
    std::wstring missing = paths.root + L"/没有这个文件夹/子目录";
    CheckRunMessage(app, missing, L"文件夹不存在", L"找不到源文件夹：" + missing, false);
    Check(!Exists(paths.root + L"\\没有这个文件夹") && !Exists(paths.root + L"\\mdxData"),
          L"文件夹不存在：什么也没有创建");

    CheckRunMessage(app, paths.blocked + L"\\src", L"无法创建输出（\"mdxData\" 是个文件）",
                    L"无法创建输出文件夹：" + paths.blocked + L"\\mdxData（", true);
}

// Runs the tree at `source` by OK or by Enter; true when the run ended with the OK button
// enabled again and no message.
bool CheckCleanRun(const App& app, const std::wstring& source, bool byEnter, bool watchProgress) {
    std::wstring what = std::wstring(byEnter ? L"Enter" : L"确定") + L" 转换 " + source;
    SetTextOf(app.edit, source);
    Check(TextOf(app.edit) == source, what + L"：路径框收下了路径");
    if (byEnter) {
        PostKey(app.edit, VK_RETURN);
        Check(WaitFor([&] { return !IsWindowEnabled(app.ok); }, 5000, 1),
              what + L"：运行时确定按钮被禁用");
    } else {
        Send(app.ok, BM_CLICK, 0, 0);
        Check(!IsWindowEnabled(app.ok), what + L"：运行时确定按钮被禁用");
    }
    if (watchProgress) {
        std::wstring caption;
        bool progress = WaitFor(
            [&] {
                caption = TextOf(app.dialog);
                return caption.rfind(L"Folion - 已处理 ", 0) == 0 && caption.size() > 4 &&
                       caption.compare(caption.size() - 4, 4, L" 个文件") == 0;
            },
            60000, 5);
        Check(progress, what + L"：运行时标题显示进度", Quoted(caption));
        if (progress) Note(L"caption during the run: " + caption);
        Check(Running(app) && IsWindow(app.dialog) && !IsHungAppWindow(app.dialog),
              what + L"：运行时对话框仍在响应");
    }
    bool ended = Check(WaitFor([&] { return IsWindowEnabled(app.ok) != FALSE; }, 300000, 20),
                       what + L"：运行结束后确定按钮重新可用");
    Check(TextOf(app.dialog) == L"Folion", what + L"：标题恢复为 \"Folion\"",
          Quoted(TextOf(app.dialog)));
    Check(NoMessageBox(app, 1000), what + L"：没有问题的运行不显示消息");
    Check(IsWindow(app.dialog) && Running(app), what + L"：主对话框仍然打开");
    std::wstring output =
        source.substr(0, source.find_last_of(L'\\')) + L"\\mdxData\\txt\\coverted.txt";
    std::string bytes;
    Check(ReadAll(output, bytes) && bytes.size() > 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE',
          what + L"：写出了以 FF FE 开头的 coverted.txt");
    std::wstring txt = output.substr(0, output.find_last_of(L'\\'));
    Check(OtherNames(txt, L"coverted.txt").empty(), what + L"：没有留下临时文件");
    return ended;
}

void CheckRunWithProblems(const App& app, const std::wstring& source, const std::wstring& root) {
    std::wstring what = L"Enter 转换有问题的 " + source;
    SetTextOf(app.edit, source);
    PostKey(app.edit, VK_RETURN);
    std::wstring text;
    if (TakeMessageBox(app, what, text, [&] { Screenshot(root, L"summary"); })) {
        Check(text.find(L"指向不存在网页的链接 1 个") != std::wstring::npos,
              what + L"：结束时的消息列出问题的种类和个数", Quoted(text));
        Check(text.find(L"missing.html") != std::wstring::npos, what + L"：消息说出有问题的链接");
    }
    Check(WaitFor([&] { return IsWindowEnabled(app.ok) != FALSE; }, 10000),
          what + L"：之后确定按钮重新可用");
    Check(NoMessageBox(app, 500), what + L"：只有一个消息框");
    Check(IsWindow(app.dialog) && Running(app), what + L"：主对话框仍然打开");
    std::wstring output =
        source.substr(0, source.find_last_of(L'\\')) + L"\\mdxData\\txt\\coverted.txt";
    Check(Exists(output), what + L"：写出了 coverted.txt");
}

void CheckEndByEsc(App& app) {
    PostKey(app.edit, VK_ESCAPE);
    long long code = WaitForExit(app, 15000);
    Check(code == 0, L"Esc 关闭主对话框，程序结束（退出码 0）", std::to_wstring(code));
}

// Esc or the close box while a run is under way: the run stops, its temporary output goes, the
// last good coverted.txt stays, and the program ends.
void CheckStopDuringRun(const Paths& paths, bool byCloseBox) {
    std::wstring what = byCloseBox ? L"运行中按关闭按钮" : L"运行中按 Esc";
    std::wstring output =
        paths.big.substr(0, paths.big.find_last_of(L'\\')) + L"\\mdxData\\txt\\coverted.txt";
    std::string before;
    if (!Check(ReadAll(output, before), what + L"：之前的 coverted.txt 存在")) return;
    // A run that finished would write the new page's entry too.
    static int added = 0;
    ++added;
    WriteAll(paths.big + L"\\zz-added-" + std::to_wstring(added) + L".html",
             "<html><head><title>added " + std::to_string(added) +
                 "</title></head><body>\r\nnew\r\n</body></html>\r\n");

    App app;
    if (!Launch(paths.folion, L"Folion", paths.work, app)) return;
    SetTextOf(app.edit, paths.big);
    Send(app.ok, BM_CLICK, 0, 0);
    bool underWay =
        WaitFor([&] { return TextOf(app.dialog).rfind(L"Folion - 已处理 ", 0) == 0; }, 30000, 5);
    Check(underWay && !IsWindowEnabled(app.ok), what + L"：转换正在进行");
    if (byCloseBox) {
        PostMessageW(app.dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    } else {
        PostKey(app.edit, VK_ESCAPE);
    }
    long long code = WaitForExit(app, 60000);
    Check(code == 0, what + L"：转换停止，程序结束（退出码 0）", std::to_wstring(code));
    std::string after;
    Check(ReadAll(output, after) && after == before, what + L"：原有的 coverted.txt 保持不变");
    std::wstring txt = output.substr(0, output.find_last_of(L'\\'));
    Check(OtherNames(txt, L"coverted.txt").empty(), what + L"：临时文件已删除");
    Close(app);
}

int Main(int argc, wchar_t** argv) {
    if (argc != 2) {
        Print(L"usage: gui_driver.exe ROOT\n");
        return 2;
    }
    Paths paths;
    paths.root = argv[1];
    while (!paths.root.empty() && paths.root.back() == L'\\')
        paths.root.pop_back();
    paths.folion = paths.root + L"\\bin\\Folion.exe";
    paths.folionCopy = paths.root + L"\\bin\\FolionCopy.exe";
    paths.probe = paths.root + L"\\bin\\menu_probe.dll";
    paths.work = paths.root + L"\\work";
    paths.compared = paths.root + L"\\测试\\网站";
    paths.big = paths.root + L"\\big\\pages";
    paths.problems = paths.root + L"\\problems\\src";
    paths.blocked = paths.root + L"\\blocked";
    Note(L"ANSI code page " + std::to_wstring(GetACP()));

    CheckResources(paths.folion);

    App app;
    if (Launch(paths.folion, L"Folion", paths.work, app)) {
        CheckMainDialog(app);
        CheckSystemMenuAndIcons(app, paths.probe);
        CheckHelpKey(app);
        CheckAboutBox(app, paths.root);
        CheckMessages(app, paths);
        CheckCleanRun(app, paths.big, false, true);
        SetTextOf(app.edit, paths.compared);
        Screenshot(paths.root, L"main");
        CheckCleanRun(app, paths.compared, false, false);
        CheckCleanRun(app, paths.big, true, true);
        CheckRunWithProblems(app, paths.problems, paths.root);
        CheckEndByEsc(app);
    }
    Close(app);

    // The application's name is the program's file name: every message box says so.
    App copy;
    if (Launch(paths.folionCopy, L"FolionCopy", paths.work, copy)) {
        Check(TextOf(copy.dialog) == L"Folion", L"改名的程序：对话框标题仍是模板的 \"Folion\"");
        CheckRunMessage(copy, L"", L"改名的程序，空路径", L"请输入源文件夹的路径。", false);
        PostMessageW(copy.dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        long long code = WaitForExit(copy, 15000);
        Check(code == 0, L"关闭按钮关闭主对话框，程序结束（退出码 0）", std::to_wstring(code));
    }
    Close(copy);

    CheckStopDuringRun(paths, false);
    CheckStopDuringRun(paths, true);

    Print(std::to_wstring(g_passed) + L" passed, " + std::to_wstring(g_failed) + L" failed\n");
    return g_failed == 0 ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // msvcrt would write "\r\n" for every "\n".
    _setmode(_fileno(stdout), _O_BINARY);
    return Main(argc, argv);
}
