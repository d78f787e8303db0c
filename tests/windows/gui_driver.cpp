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

#include <string>

#include "tests/windows/GuiChecks.h"

namespace folion::gui_driver {
namespace {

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

    return PrintTotals() ? 0 : 1;
}

}  // namespace
}  // namespace folion::gui_driver

int wmain(int argc, wchar_t** argv) {
    // msvcrt would write "\r\n" for every "\n".
    _setmode(_fileno(stdout), _O_BINARY);
    return folion::gui_driver::Main(argc, argv);
}