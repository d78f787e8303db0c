// folion-gui: Folion's window on Linux.
//
//   folion-gui [SOURCE_DIR]
//
// Without a display the window cannot open: the program says so and ends with status 2 instead
// of Qt's abort.
#include <QApplication>
#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "gui/FolionIcon.h"
#include "gui/FolionWindow.h"
#include "gui/QtText.h"

namespace folion::gui {
namespace {

constexpr int kCannotRun = 2;

void ReportNoDisplay() {
    QString text = QStringLiteral("folion-gui: ") + ToQString(Say(texts::kNoDisplay)) + u'\n';
    std::fputs(text.toLocal8Bit().constData(), stderr);
}

bool HasDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

QtMessageHandler g_qtMessageHandler = nullptr;

// While the application starts, a platform that cannot open its display is fatal to Qt: say
// why in our words, and end without a core dump.
void OnStartupMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        ReportNoDisplay();
        std::_Exit(kCannotRun);
    }
    g_qtMessageHandler(type, context, text);
}

int RunWindow(int argc, char** argv) {
    // Pages without a mark are read in the locale's code set, and the window speaks the locale's
    // language, as the command does.
    std::setlocale(LC_ALL, "");
    platform::shareHeapsAmongThreads();
    SetLanguage(LanguageOfEnvironment());
    if (!HasDisplay()) {
        ReportNoDisplay();
        return kCannotRun;
    }
    g_qtMessageHandler = qInstallMessageHandler(OnStartupMessage);
    QApplication application(argc, argv);
    qInstallMessageHandler(g_qtMessageHandler);

    QApplication::setApplicationName(QStringLiteral("folion-gui"));
    QApplication::setApplicationDisplayName(QStringLiteral("Folion"));
    // Lets the desktop match the window with folion-gui.desktop, for its icon and name.
    QGuiApplication::setDesktopFileName(QStringLiteral("folion-gui"));
    QApplication::setWindowIcon(FolionIcon());

    FolionWindow window;
    if (argc > 1) window.SetSourcePath(QString::fromLocal8Bit(argv[1]));
    QObject::connect(&window, &QDialog::finished, &application, &QCoreApplication::quit);
    window.show();
    return application.exec();
}

}  // namespace
}  // namespace folion::gui

int main(int argc, char** argv) { return folion::gui::RunWindow(argc, argv); }
