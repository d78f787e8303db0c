// Screenshots of the window and the About box on a real X server (Xvfb), taken with
// ImageMagick's import as a user's screenshot tool would: the texts, Chinese or English as the
// locale says, must be drawn in a real font, which the offscreen tests cannot show. The run builds
// the dictionary too, so that the summary is as long as it gets. A last one shows the window in
// a dark palette.
//
//   folion_gui_screenshots OUTPUT_DIR SOURCE_DIR
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPalette>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <clocale>
#include <cstdio>

#include "frontend/Messages.h"
#include "gui/AboutBox.h"
#include "gui/FolionWindow.h"
#include "gui/PathBox.h"

namespace folion::gui_test {
namespace {

using gui::AboutBox;
using gui::FolionWindow;
using gui::PathBox;

bool TakeScreenshot(const QString& path) {
    // Let the window manager-less server settle and the window paint.
    QTest::qWait(500);
    if (QProcess::execute(QStringLiteral("import"),
                          {QStringLiteral("-window"), QStringLiteral("root"), path}) != 0)
        return false;
    std::printf("screenshot: %s\n", qPrintable(path));
    return true;
}

QPalette DarkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(0x2A, 0x2A, 0x2A));
    dark.setColor(QPalette::AlternateBase, QColor(0x42, 0x42, 0x42));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Highlight, QColor(0x2A, 0x82, 0xDA));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::Disabled, QPalette::Text, Qt::gray);
    dark.setColor(QPalette::Disabled, QPalette::WindowText, Qt::gray);
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, Qt::gray);
    return dark;
}

int TakeScreenshots(int argc, char** argv) {
    // As folion-gui starts: the locale's code set for pages, and its language for every text.
    std::setlocale(LC_ALL, "");
    SetLanguage(LanguageOfEnvironment());
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: folion_gui_screenshots OUTPUT_DIR SOURCE_DIR\n");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    const QString source = QString::fromLocal8Bit(argv[2]);

    FolionWindow window;
    window.move(40, 40);
    window.show();
    // On a bare X server nothing gives the window the focus but itself.
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) {
        std::fprintf(stderr, "the window did not become active\n");
        return 1;
    }
    window.findChild<PathBox*>()->setText(source);
    // The summary then names the dictionary's files too: the window at its tallest.
    window.findChild<QCheckBox*>(QStringLiteral("options/buildDictionary"))->setChecked(true);
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return !window.IsRunning(); }, 60000)) return 1;
    std::printf("summary: %s\n",
                qPrintable(window.findChild<QLabel*>(QStringLiteral("outcomeLabel"))->text()));
    if (auto* problems = window.findChild<QToolButton*>(QStringLiteral("problemsToggle"));
        problems->isVisible())
        QTest::mouseClick(problems, Qt::LeftButton);
    if (!TakeScreenshot(output + QStringLiteral("/window.png"))) return 1;
    // Hands the output folder to the desktop's opener (xdg-open; the test puts its own first).
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("openOutputButton")),
                      Qt::LeftButton);

    bool aboutShot = false;
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<AboutBox*>(QApplication::activeModalWidget());
        if (about == nullptr) return;
        about->activateWindow();
        aboutShot = QTest::qWaitForWindowActive(about) &&
                    TakeScreenshot(output + QStringLiteral("/about.png"));
        about->accept();
    });
    window.ShowAbout();
    if (!aboutShot) return 1;

    // A desktop with a dark scheme hands Qt a dark palette: the window takes it as it is.
    QApplication::setPalette(DarkPalette());
    return TakeScreenshot(output + QStringLiteral("/window-dark.png")) ? 0 : 1;
}

}  // namespace
}  // namespace folion::gui_test

int main(int argc, char** argv) { return folion::gui_test::TakeScreenshots(argc, argv); }
