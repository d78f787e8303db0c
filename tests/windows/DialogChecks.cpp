/*
 * Drives a running dialog program from outside with window messages and reports what it sees
 * through Check. Posted keys and commands are handled by the other process in its own time, so
 * most checks after them wait for a state and do not read it once. Most functions work on an
 * instance that is already running and leave its main dialog open for the next. The one that ends
 * it with Esc has to come last for that instance, and the stop check launches its own. Conversions
 * are judged by the button, the caption, the message box and the files next to the source folder.
 */
#include <cwchar>
#include <string>
#include <vector>

#include "tests/windows/GuiChecks.h"

namespace folion::gui_driver {

// Expects a dialog nobody has used yet: an empty path box and the focus on the OK button. The two
// Tab presses at the end bring the focus back to that button.
void CheckMainDialog(const App& app) {
    Check(TextOf(app.dialog) == L"Folion", L"主对话框标题为 \"Folion\"",
          Quoted(TextOf(app.dialog)));
    Check(ClassOf(app.dialog) == L"#32770" && IsWindowVisible(app.dialog),
          L"主对话框是可见的对话框");
    DWORD style = static_cast<DWORD>(StyleOf(app.dialog));
    DWORD exStyle = static_cast<DWORD>(GetWindowLongW(app.dialog, GWL_EXSTYLE));
    // WS_CAPTION is made of two bits, so the masked value is compared with the whole set. A test
    // for non-zero would also pass for a window with just a border.
    Check((style & (WS_CAPTION | WS_SYSMENU | WS_POPUP)) == (WS_CAPTION | WS_SYSMENU | WS_POPUP) &&
              (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) == 0,
          L"主对话框有标题栏和系统菜单，没有最小化、最大化按钮", Hex(style));
    Check((exStyle & WS_EX_APPWINDOW) != 0, L"主对话框有任务栏按钮 (WS_EX_APPWINDOW)",
          Hex(exStyle));
    // The kind of a button is a number in the low four style bits, not a flag, so the other bits
    // are masked off before comparing. Window class names ignore letter case, hence the comparison
    // that does too.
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
    // Asks for the next tab stop twice. With two stops the second call wraps round to the button,
    // which shows there is no third one between them.
    Check(GetNextDlgTabItem(app.dialog, app.ok, FALSE) == app.edit &&
              GetNextDlgTabItem(app.dialog, app.edit, FALSE) == app.ok,
          L"Tab 顺序：确定按钮，然后路径框");
    // The order was only computed above; here real key presses must move the focus. They are
    // posted, so the focus changes some time after the call returns.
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
    // Leaves when there are fewer than two items, because the last two are read below and size() -
    // 2 would wrap round.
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
    // A text item has no type bit of its own, since MFT_STRING is 0, so it is recognised by the
    // lack of the other kinds. The low four bits of the command are clear because Windows keeps
    // those for itself in WM_SYSCOMMAND.
    Check((last.type & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW)) == 0 && last.id == 0x0010 &&
              last.text == L"关于 Folion(&A)...",
          L"系统菜单最后一项是 \"关于 Folion(&A)...\"，命令 0x0010",
          Quoted(last.text) + L" " + Hex(last.id));
}

namespace {

void CheckAboutBoxContents(const App& app, HWND about) {
    Check(GetWindow(about, GW_OWNER) == app.dialog, L"关于框的属主是主对话框");
    Check(!IsWindowEnabled(app.dialog), L"关于框打开时主对话框被禁用（模态）");
    bool icon = false;
    std::vector<std::wstring> texts;
    HWND button = nullptr;
    // One pass over the child windows sorts them into icon, texts and button. An icon is a Static
    // control too, so it is told apart by its style type; otherwise it would be counted among the
    // texts, of which there must be exactly two, the version line first.
    for (HWND child : Children(about)) {
        std::wstring kind = ClassOf(child);
        if (_wcsicmp(kind.c_str(), L"Static") == 0) {
            if ((StyleOf(child) & SS_TYPEMASK) == SS_ICON) {
                // The style alone proves only that there is a place for an icon. The message must
                // also return a handle.
                icon = icon || Send(child, STM_GETICON, 0, 0) != 0;
            } else {
                texts.push_back(TextOf(child));
            }
        } else if (_wcsicmp(kind.c_str(), L"Button") == 0) {
            button = child;
        }
    }
    Check(icon, L"关于框显示图标");
    Check(texts.size() == 2 && texts[0] == kAboutVersionLine && !texts[1].empty(),
          L"关于框的文字：" + Quoted(kAboutVersionLine) + L" 和第二行",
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
    // Posted, because a sent command would not return before the modal box is closed, and closing
    // it is this function's own job.
    PostMessageW(app.dialog, WM_SYSCOMMAND, command, 0);
    HWND about = nullptr;
    // The condition also stores the window it finds, so the handle is ready to use once the wait
    // succeeds.
    if (!Check(WaitFor([&] { return (about = FindOwnedDialog(app, L"关于 Folion")) != nullptr; },
                       10000),
               what + L" 打开关于框"))
        return;
    if (inspect) {
        CheckAboutBoxContents(app, about);
        Screenshot(root, L"about");
    }
    const wchar_t* how = L"";
    // The remainder picks the way to close: 0x0010 is 16 and takes the button, 0x0011 Esc, 0x0012
    // the close box and 0x0013 Enter. The sixteen commands of the caller thus use each way four
    // times.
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
    // Both windows are looked at, since a key that closed the main dialog would make the box
    // vanish as well.
    Check(WaitFor([&] { return !IsWindow(about); }, 10000) && IsWindow(app.dialog),
          what + L"：用" + how + L"关闭关于框，主对话框仍在");
    // The main dialog has to accept input again before the caller posts the next command to it.
    Check(WaitFor([&] { return IsWindowEnabled(app.dialog) != FALSE; }, 3000),
          what + L"：主对话框重新可用");
}

}  // namespace

void CheckAboutBox(const App& app, const std::wstring& root) {
    // Windows uses the low four bits of a system command itself, so the sixteen values from 0x0010
    // to 0x001F must count as the same command. Contents and screenshot are taken for the first
    // one only.
    for (WPARAM command = 0x0010; command <= 0x001F; ++command)
        OpenAndCloseAbout(app, command, static_cast<int>(command), root, command == 0x0010);
    // The first value past that range. Here the wait has to run out, which is why it is short.
    PostMessageW(app.dialog, WM_SYSCOMMAND, 0x0020, 0);
    Check(!WaitFor([&] { return FindOwnedDialog(app, L"关于 Folion") != nullptr; }, 500),
          L"系统命令 0x0020 不打开关于框");
}

void CheckHelpKey(const App& app) {
    PostKey(app.edit, VK_F1);
    // That nothing happens cannot be waited for as a state, so a fixed time passes before looking.
    Pause(500);
    Check(Running(app) && IsWindow(app.dialog) && OtherVisibleWindows(app).empty(),
          L"F1：没有帮助文件，什么也不打开，程序照常");
}

void CheckRunMessage(const App& app, const std::wstring& typed, const std::wstring& what,
                     const std::wstring& expected, bool prefixOnly) {
    SetTextOf(app.edit, typed);
    Send(app.ok, BM_CLICK, 0, 0);
    std::wstring text;
    if (TakeMessageBox(app, what, text)) {
        // With a prefix only the first expected.size() units are compared, for messages whose end
        // varies. A message shorter than the prefix counts as different.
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
    // Looks in the work folder as well as the test root, since an empty path could be resolved
    // against the current folder.
    Check(!Exists(paths.root + L"\\mdxData") && !Exists(paths.work + L"\\mdxData"),
          L"空路径：什么也没有创建");

    // Quoted as typed: with its forward slashes.
    std::wstring missing = paths.root + L"/没有这个文件夹/子目录";
    CheckRunMessage(app, missing, L"文件夹不存在", L"找不到源文件夹：" + missing, false);
    // Neither the missing source folder nor an output folder beside it may have come into being.
    Check(!Exists(paths.root + L"\\没有这个文件夹") && !Exists(paths.root + L"\\mdxData"),
          L"文件夹不存在：什么也没有创建");

    // The output folder lies next to the source, so for "src" the program needs a folder at the
    // place where a file has that name. The expected text stops at the opening parenthesis, and
    // what follows it is left open.
    CheckRunMessage(app, paths.blocked + L"\\src", L"无法创建输出（\"mdxData\" 是个文件）",
                    L"无法创建输出文件夹：" + paths.blocked + L"\\mdxData（", true);
}

// Returns whether the run ended in time. The other checks report their failures but do not change
// the result.
bool CheckCleanRun(const App& app, const std::wstring& source, bool byEnter, bool watchProgress) {
    std::wstring what = std::wstring(byEnter ? L"Enter" : L"确定") + L" 转换 " + source;
    SetTextOf(app.edit, source);
    Check(TextOf(app.edit) == source, what + L"：路径框收下了路径");
    if (byEnter) {
        PostKey(app.edit, VK_RETURN);
        // Enter is posted, so the disabled button has to be waited for. After the sent click in
        // the other branch it is read at once, which requires the click to have disabled the
        // button before the call returns.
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
                // Keeps the last caption read, so that a failure can show what was there. Only the
                // start and the last four units are compared, because the number between them
                // changes. The size test keeps size() - 4 from wrapping round on a short caption.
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
    // Read once with no wait, so the program has to restore the caption before it enables the
    // button, or the check may see the old one.
    Check(TextOf(app.dialog) == L"Folion", what + L"：标题恢复为 \"Folion\"",
          Quoted(TextOf(app.dialog)));
    Check(NoMessageBox(app, 1000), what + L"：没有问题的运行不显示消息");
    Check(IsWindow(app.dialog) && Running(app), what + L"：主对话框仍然打开");
    // The output stands beside the source folder, not in it: "D:\a\site" gives
    // "D:\a\mdxData\txt\coverted.txt". The source must therefore have no backslash at its end. The
    // file name is spelled as the program writes it.
    std::wstring output =
        source.substr(0, source.find_last_of(L'\\')) + L"\\mdxData\\txt\\coverted.txt";
    std::string bytes;
    // FF FE is the byte order mark of UTF-16 in little-endian order. More than two bytes are
    // required, so a file holding just the mark fails.
    Check(ReadAll(output, bytes) && bytes.size() > 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE',
          what + L"：写出了以 FF FE 开头的 coverted.txt");
    std::wstring txt = output.substr(0, output.find_last_of(L'\\'));
    Check(OtherNames(txt, L"coverted.txt").empty(), what + L"：没有留下临时文件");
    return ended;
}

// Needs a source with exactly one link to a page that does not exist, named missing.html, since
// both the count and the name are looked for in the message.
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
    // The problems must come in a single box, so a second one after it is an error.
    Check(NoMessageBox(app, 500), what + L"：只有一个消息框");
    Check(IsWindow(app.dialog) && Running(app), what + L"：主对话框仍然打开");
    std::wstring output =
        source.substr(0, source.find_last_of(L'\\')) + L"\\mdxData\\txt\\coverted.txt";
    Check(Exists(output), what + L"：写出了 coverted.txt");
}

// Ends the program, so the instance cannot be used for checks after this one.
void CheckEndByEsc(App& app) {
    PostKey(app.edit, VK_ESCAPE);
    long long code = WaitForExit(app, 15000);
    Check(code == 0, L"Esc 关闭主对话框，程序结束（退出码 0）", std::to_wstring(code));
}

void CheckStopDuringRun(const Paths& paths, bool byCloseBox) {
    std::wstring what = byCloseBox ? L"运行中按关闭按钮" : L"运行中按 Esc";
    std::wstring output =
        paths.big.substr(0, paths.big.find_last_of(L'\\')) + L"\\mdxData\\txt\\coverted.txt";
    std::string before;
    // Needs the output of an earlier finished run of the same source. Its bytes are the measure
    // for the comparison after the stop, so without it there is nothing to check.
    if (!Check(ReadAll(output, before), what + L"：之前的 coverted.txt 存在")) return;
    // A run that finished would write the new page's entry too.
    static int added = 0;
    // Counts over calls, so that stopping by Esc and by the close box each add a page under a new
    // name.
    ++added;
    WriteAll(paths.big + L"\\zz-added-" + std::to_wstring(added) + L".html",
             "<html><head><title>added " + std::to_string(added) +
                 "</title></head><body>\r\nnew\r\n</body></html>\r\n");

    App app;
    if (!Launch(paths.folion, L"Folion", paths.work, app)) return;
    SetTextOf(app.edit, paths.big);
    Send(app.ok, BM_CLICK, 0, 0);
    // Waits for the first progress caption, so that the stop falls into the conversion and not
    // before it. The source has to be big enough for the run to be still going when the key or
    // command arrives.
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
    // The old output must be the same byte for byte. Together with the empty list of other names
    // below, this shows that a stopped run neither replaced the file nor left a partial one beside
    // it.
    Check(ReadAll(output, after) && after == before, what + L"：原有的 coverted.txt 保持不变");
    std::wstring txt = output.substr(0, output.find_last_of(L'\\'));
    Check(OtherNames(txt, L"coverted.txt").empty(), what + L"：临时文件已删除");
    Close(app);
}

}  // namespace folion::gui_driver
