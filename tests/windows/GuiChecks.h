// The checks of the dialog's GUI test, each a group of what a user would see: the resources as
// the exe carries them (ResourceChecks.cpp), and the running dialog, its menu, About box,
// messages and runs (DialogChecks.cpp). gui_driver.cpp runs them in order.
#pragma once

#include <string>

#include "folion/Version.h"
#include "tests/windows/GuiHarness.h"

namespace folion::gui_driver {

// The About box's first line, with the version of the build (the project's version in CMake).
inline constexpr wchar_t kAboutVersionLine[] = L"Folion，" FOLION_VERSION_SHORT L" 版";

// Where run_gui_test.sh put the programs and the source trees.
struct Paths {
    std::wstring root, folion, folionCopy, probe, work;
    std::wstring compared, big, problems, blocked;
};

// The dialog templates, the string table, the icon, the manifest and the version, read from the
// exe as data.
void CheckResources(const std::wstring& exe);

// The main dialog as it opens: caption, styles, controls, focus and tab order.
void CheckMainDialog(const App& app);
// The About entry at the end of the system menu, and the dialog's icons.
void CheckSystemMenuAndIcons(const App& app, const std::wstring& probeDll);
// F1 opens nothing.
void CheckHelpKey(const App& app);
// The About box, opened by every system command that means it and closed in each of the ways.
void CheckAboutBox(const App& app, const std::wstring& root);
// The messages of runs that cannot start.
void CheckMessages(const App& app, const Paths& paths);
// A run that ends in one message: `expected` is what the message must say (a prefix when
// `prefixOnly`).
void CheckRunMessage(const App& app, const std::wstring& typed, const std::wstring& what,
                     const std::wstring& expected, bool prefixOnly);
// Runs the tree at `source` by OK or by Enter; true when the run ended with the OK button
// enabled again and no message.
bool CheckCleanRun(const App& app, const std::wstring& source, bool byEnter, bool watchProgress);
// A run that met problems ends in one message that counts and names them.
void CheckRunWithProblems(const App& app, const std::wstring& source, const std::wstring& root);
// Esc ends the program.
void CheckEndByEsc(App& app);
// Esc or the close box while a run is under way: the run stops, its temporary output goes, the
// last good coverted.txt stays, and the program ends.
void CheckStopDuringRun(const Paths& paths, bool byCloseBox);

}  // namespace folion::gui_driver
