// The window, driven in-process as a user drives it, on Qt's offscreen platform: the messages
// for bad paths, a run started with Enter and summed up at the end, a stop that keeps the
// earlier output, the About box, dropped and pasted folders, and the settings kept between runs.
// CTest runs it under a Chinese locale and under C.UTF-8: every text the window shows is checked
// in the language of the locale.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QtTest>
#include <clocale>
#include <memory>

#include "folion/Version.h"
#include "frontend/Messages.h"
#include "gui/AboutBox.h"
#include "gui/FolionWindow.h"
#include "gui/PathBox.h"
#include "tests/gui/GuiFixture.h"

namespace folion::gui_test {
namespace {

using gui::AboutBox;
using gui::PathBox;

// The window's parts, by the names a user would give them.
struct WindowParts {
    // Each part is looked up by type and object name, so a widget renamed in the window gives a
    // null pointer here, not a compile error. The window must be fully built before this runs.
    explicit WindowParts(FolionWindow& window)
        : pathBox(window.findChild<PathBox*>(QStringLiteral("pathBox"))),
          ok(window.findChild<QPushButton*>(QStringLiteral("okButton"))),
          browse(window.findChild<QPushButton*>(QStringLiteral("browseButton"))),
          stop(window.findChild<QPushButton*>(QStringLiteral("stopButton"))),
          progressBar(window.findChild<QProgressBar*>(QStringLiteral("progressBar"))),
          progressLabel(window.findChild<QLabel*>(QStringLiteral("progressLabel"))),
          outcome(window.findChild<QLabel*>(QStringLiteral("outcomeLabel"))),
          openOutput(window.findChild<QPushButton*>(QStringLiteral("openOutputButton"))),
          problemsToggle(window.findChild<QToolButton*>(QStringLiteral("problemsToggle"))),
          problemList(window.findChild<QPlainTextEdit*>(QStringLiteral("problemList"))),
          utf8Box(window.findChild<QCheckBox*>(QStringLiteral("options/utf8Output"))),
          keepStylesBox(window.findChild<QCheckBox*>(QStringLiteral("options/keepStyles"))),
          dictionaryBox(window.findChild<QCheckBox*>(QStringLiteral("options/buildDictionary"))),
          menuButton(window.findChild<QToolButton*>(QStringLiteral("menuButton"))),
          aboutAction(window.findChild<QAction*>(QStringLiteral("aboutAction"))) {}

    // These pointers are borrowed: the widgets belong to the window. Once OpenWindow replaces it
    // or m_window is reset, a WindowParts made from the old window must not be used again.
    PathBox* pathBox;
    QPushButton* ok;
    QPushButton* browse;
    QPushButton* stop;
    QProgressBar* progressBar;
    QLabel* progressLabel;
    QLabel* outcome;
    QPushButton* openOutput;
    QToolButton* problemsToggle;
    QPlainTextEdit* problemList;
    QCheckBox* utf8Box;
    QCheckBox* keepStylesBox;
    QCheckBox* dictionaryBox;
    QToolButton* menuButton;
    QAction* aboutAction;
};

// Two pages, one picture, and one link to a page that is not there.
void WriteSmallSite(const QString& site) {
    // The title's bytes are 首页 in UTF-8. Tests count on this tree's numbers: three files, so
    // progress reads "1 of 3"; two pages, so two entries; one copied file; and gone.html as the
    // one missing link. A change here changes the expected summaries.
    WriteFile(site + "/index.html",
              "<title>\xE9\xA6\x96\xE9\xA1\xB5</title>\r\n<body>\r\n"
              "<a href=\"a.html\">A</a> <a href=\"gone.html\">x</a>\r\n</body>\r\n");
    WriteFile(site + "/a.html",
              "<title>A</title>\r\n<body>\r\n<img src=\"img/p.png\">\r\n</body>\r\n");
    // The picture is just the three bytes "png": the tests compare the copied bytes and never draw
    // it.
    WriteFile(site + "/img/p.png", "png");
}

// The text names coverted.txt exactly as the tests find it under mdxData/txt; the two spellings
// must stay the same.
QString EarlierOutputKept() {
    return Said(u"已中断，转换未完成，原有的 coverted.txt 保持不变。",
                u"Interrupted: the conversion did not finish; the earlier coverted.txt is kept as "
                u"it was.");
}

// The dictionary's header, which an MDX file begins with: its length in bytes (big-endian), then
// the header's XML in UTF-16LE.
QString DictionaryHeader(const QByteArray& mdx) {
    // A missing file arrives here as an empty array. Too few bytes for the length, or a length
    // that runs past the end, gives an empty string, so the caller's check on the title fails and
    // nothing is read out of bounds.
    if (mdx.size() < 4) return {};
    const auto* bytes = reinterpret_cast<const unsigned char*>(mdx.constData());
    // The bytes 00 00 01 2C give 1 * 256 + 44 = 300 bytes of XML, which is 150 UTF-16 units, hence
    // length / 2 below. The first byte is widened before its shift so that a value of 0x80 or more
    // does not land in an int's sign bit.
    qsizetype length = (qsizetype{bytes[0]} << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3];
    if (length > mdx.size() - 4) return {};
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(mdx.constData() + 4), length / 2);
}

// A dictionary file as Debian's readmdict reads it back: one line per key, "key=record", with
// the record's line ends written \r and \n, and the record of a .mdd as Latin-1 so that any
// bytes come through.
QStringList ReadBack(const QString& path) {
    // The import runs with standard output redirected, because a note printed by the module would
    // otherwise be read as an entry. The doubled backslashes pass through two languages: '\\r'
    // here is a carriage return to Python, and '\\\\r' is a backslash followed by r, so a record
    // with line ends still fills one line. Writing to the byte buffer keeps the output UTF-8 under
    // either locale.
    static const QString script = QStringLiteral(
        "import contextlib, io, sys\n"
        "with contextlib.redirect_stdout(io.StringIO()):  # its note on LZO\n"
        "    from pyglossary.plugin_lib.readmdict import MDD, MDX\n"
        "path = sys.argv[1]\n"
        "mdd = path.endswith('.mdd')\n"
        "for key, record in (MDD if mdd else MDX)(path).items():\n"
        "    key = key.decode('utf-8')\n"
        "    record = record.decode('latin-1' if mdd else 'utf-8')\n"
        "    record = record.replace('\\r', '\\\\r').replace('\\n', '\\\\n')\n"
        "    sys.stdout.buffer.write((key + '=' + record + '\\n').encode('utf-8'))\n");
    // The path goes in as an argument of its own, not through a shell, so spaces and Chinese names
    // need no quoting.
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    // A reader that does not start, takes over a minute or exits with an error yields a single
    // line with its error output. The caller's comparison then fails and shows the reason.
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0)
        return {QStringLiteral("readmdict failed: ") +
                QString::fromUtf8(reader.readAllStandardError())};
    // The output ends with a line end, so a plain split would add an empty last element: "k=v\n"
    // must give one line, not two.
    return QString::fromUtf8(reader.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// Files whose names say a dictionary's build did not finish.
QStringList UnfinishedFiles(const QString& folder) {
    // Hidden files count too, so a scratch file with a leading dot does not slip through. The
    // result is bare names, and an empty list when nothing is left over.
    return QDir(folder).entryList({QStringLiteral("*.part"), QStringLiteral("*.entries")},
                                  QDir::Files | QDir::Hidden);
}

}  // namespace

// Qt Test calls each private slot as a test. A slot ending in _data fills the table for its
// namesake, which then runs once per row, and init and cleanup run around each of those runs. The
// class sits outside the unnamed namespace, and its Q_OBJECT needs the WindowTest.moc include at
// the end of the file.
class WindowTest : public QObject {
    Q_OBJECT

private:
    // One folder serves the whole test program and is removed with the test object. What one test
    // or row writes is still there for the next, so each test works in a subfolder of its own, and
    // some rows do as well.
    QTemporaryDir m_root;
    // The test holds one window at a time, and replacing or resetting the pointer destroys it.
    std::unique_ptr<FolionWindow> m_window;

    // This only joins the names. Folders come into being when WriteFile creates the parents of a
    // file.
    QString Path(const QString& relative) const { return m_root.filePath(relative); }

    // The new window is built before the assignment destroys the old one. A test that checks
    // remembered settings must therefore close or reset the old window first, or the new one could
    // read them before they are saved. The reference holds until the next OpenWindow or reset.
    FolionWindow& OpenWindow() {
        m_window = std::make_unique<FolionWindow>();
        m_window->show();
        // QVERIFY contains a plain return, which does not fit a function that returns a reference,
        // so a window that fails to show ends the program.
        if (!QTest::qWaitForWindowExposed(m_window.get())) qFatal("the window did not show");
        return *m_window;
    }

    // qWaitFor keeps handling events while it waits, which the window needs to hear from its
    // worker thread. If no run is under way, as after a path refused at once, it returns true
    // immediately; a run still going after 30 seconds gives false.
    static bool WaitForRunEnd(FolionWindow& window) {
        return QTest::qWaitFor([&] { return !window.IsRunning(); }, 30000);
    }

private slots:
    // Runs before each test and each data row, so a window opens with no remembered folder and its
    // options unticked whatever ran before. The two names must be the ones the window stores its
    // settings under, and main has already pointed them at a temporary folder.
    void init() {
        QSettings(QStringLiteral("Folion"), QStringLiteral("folion-gui")).clear();
        QVERIFY(m_root.isValid());
    }

    // This also runs after a failed check. By then the test's local variables are gone, and with
    // them a RunGate, whose destructor lets a held run go on, so the window is not destroyed while
    // its worker waits at the gate.
    void cleanup() { m_window.reset(); }

    // Called once before the rows, so the files below are written once and shared by them.
    void badPathShowsItsMessage_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("wholeMessage");  // else the message begins with it

        WriteFile(Path("bad/file.html"), "<title>F</title>\r\n");
        WriteFile(Path("bad/blocked/site/a.html"), "<title>A</title>\r\n");
        // The output goes beside the source folder, so this file takes the place where mdxData/txt
        // must be created. A file in the way stops even root, whom a read-only folder would not.
        WriteFile(Path("bad/blocked/mdxData/txt"), "a file where the txt folder goes");

        QTest::newRow("nothing typed")
            << QString()
            << Said(u"请输入源文件夹的路径。", u"Please type the path of the source folder.")
            << true;
        const QString notFound = Said(u"找不到源文件夹：", u"Source folder not found: ");
        QString missing = Path("bad/no such folder");
        QTest::newRow("no such folder") << missing << notFound + missing << true;
        // The message must repeat the path as typed, not turned into an absolute one.
        QTest::newRow("relative, as typed") << QStringLiteral("no/such/folder")
                                            << notFound + QStringLiteral("no/such/folder") << true;
        QString file = Path("bad/file.html");
        QTest::newRow("a file") << file
                                << Said(u"源路径不是文件夹：", u"The source is not a folder: ") +
                                       file
                                << true;
        // This row compares just the beginning, because the program may add details after the
        // message.
        QTest::newRow("output cannot be created")
            << Path("bad/blocked/site") << Said(u"创建文件失败！", u"Could not create the file!")
            << false;
    }

    // A path may be refused at the click or fail once the run has begun. WaitForRunEnd covers
    // both, so the checks after it are the same for each row.
    void badPathShowsItsMessage() {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(bool, wholeMessage);
        FolionWindow& window = OpenWindow();
        WindowParts parts(window);

        parts.pathBox->setText(typed);
        QTest::mouseClick(parts.ok, Qt::LeftButton);
        QVERIFY(WaitForRunEnd(window));

        QVERIFY(parts.outcome->isVisible());
        if (wholeMessage) {
            QCOMPARE(parts.outcome->text(), message);
        } else {
            QVERIFY2(parts.outcome->text().startsWith(message), qPrintable(parts.outcome->text()));
        }
        // With no result there is no folder to open and no list to unfold; the button and the
        // toggle must stay hidden.
        QVERIFY(!parts.openOutput->isVisible());
        QVERIFY(!parts.problemsToggle->isVisible());
        QVERIFY(parts.ok->isEnabled());
        QVERIFY(window.isVisible());
        // The file that blocked the output must come through unharmed. The data function wrote it,
        // so the check holds in the other rows too.
        QCOMPARE(ReadFile(Path("bad/blocked/mdxData/txt")),
                 QByteArray("a file where the txt folder goes"));
    }

    // The window's own words, before any run: its title, the path row, the buttons and the
    // folder picker's title.
    void fixedTextsAreInTheLocalesLanguage() {
        FolionWindow& window = OpenWindow();
        WindowParts parts(window);
        QCOMPARE(window.windowTitle(), QStringLiteral("Folion"));
        // The label is found through its buddy, not by name. This also proves that the shortcut in
        // its text, Alt+S, leads to the path box.
        QLabel* pathLabel = nullptr;
        for (QLabel* label : window.findChildren<QLabel*>())
            if (label->buddy() == parts.pathBox) pathLabel = label;
        QVERIFY(pathLabel != nullptr);
        QCOMPARE(pathLabel->text(), Said(u"源文件夹(&S)：", u"&Source folder:"));
        QCOMPARE(parts.browse->text(), Said(u"浏览…", u"Browse..."));
        QCOMPARE(parts.menuButton->toolTip(), Said(u"菜单", u"Menu"));
        QCOMPARE(parts.ok->text(), Said(u"确定", u"OK"));
        QCOMPARE(parts.stop->text(), Said(u"取消", u"Cancel"));
        QCOMPARE(parts.openOutput->text(), Said(u"打开输出文件夹(&O)", u"&Open the output folder"));

        // The click on the browse button does not return while the picker is open, so the timer
        // has to act from within the picker's own event loop. It repeats every 20 ms because the
        // picker may not be up at the first tick; until then the cast gives null and nothing
        // happens. If no picker appears, the title stays empty and the comparison fails.
        QString pickerTitle;
        QTimer picker;
        connect(&picker, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                pickerTitle = dialog->windowTitle();
                dialog->reject();
            }
        });
        picker.start(20);
        QTest::mouseClick(parts.browse, Qt::LeftButton);  // returns when the picker has closed
        picker.stop();
        QCOMPARE(pickerTitle, Said(u"选择源文件夹", u"Choose the source folder"));
    }

    void enterRunsTheTreeAndSumsItUp() {
        // The Chinese folder name takes a path beyond ASCII through the whole run, under both
        // locales.
        QString site = Path(Text(u"enter/站点"));
        WriteSmallSite(site);
        FolionWindow& window = OpenWindow();
        WindowParts parts(window);
        // Key presses and focus depend on the window being active, not merely shown.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(window.focusWidget(), parts.pathBox);  // ready for typing
        parts.pathBox->setText(site);

        // The gate has to be connected before the run starts, or the signal for the first file
        // could pass unheld.
        RunGate gate(window);
        QTest::keyClick(parts.pathBox, Qt::Key_Return);
        // This blocks the test's thread without handling events, so the window may not yet have
        // shown the first file's progress when it returns. That is why the progress label is
        // checked with a retrying comparison further down.
        QVERIFY(gate.WaitUntilHeld());
        QVERIFY(window.IsRunning());
        QVERIFY(!parts.ok->isEnabled());
        QVERIFY(!parts.pathBox->isEnabled());
        QVERIFY(!parts.utf8Box->isEnabled());
        QVERIFY(parts.progressBar->isVisible());
        QVERIFY(parts.stop->isEnabled());
        QVERIFY(!parts.outcome->isVisible());
        // The run lists the tree first, so the total is known from the first file on.
        QTRY_COMPARE(parts.progressLabel->text(),
                     Said(u"已处理 1 / 3 个文件", u"1 of 3 files handled"));
        // The run cannot end while the gate is shut; waiting for its end first would only run into
        // the time limit.
        gate.Open();
        QVERIFY(WaitForRunEnd(window));

        QVERIFY(window.isVisible());
        QVERIFY(parts.ok->isEnabled());
        QVERIFY(parts.pathBox->isEnabled());
        QVERIFY(!parts.progressBar->isVisible());
        // The numbers come from WriteSmallSite: index.html and a.html are the pages and entries,
        // img/p.png is the copied file, and the link to gone.html is the problem.
        const QString summary = Said(
            u"转换完成：网页 2 个，词条 2 条，复制文件 1 个。"
            u"问题：指向不存在网页的链接 1 个。",
            u"Done: 2 pages, 2 entries, 1 files copied. Problems: links to missing pages: 1.");
        QCOMPARE(parts.outcome->text(), summary);
        // FF FE is the mark at the start of UTF-16LE text, the encoding used while the UTF-8
        // option is off.
        QVERIFY(ReadFile(Path("enter/mdxData/txt/coverted.txt")).startsWith("\xFF\xFE"));
        // The data folder is flat: img/p.png of the site arrives as data/p.png.
        QCOMPARE(ReadFile(Path("enter/mdxData/data/p.png")), QByteArray("png"));
        QVERIFY(parts.openOutput->isVisible());
        QCOMPARE(parts.openOutput->toolTip(), Path("enter/mdxData"));
        // The offscreen platform has no file manager to hand the folder to: the window says so.
        QTest::mouseClick(parts.openOutput, Qt::LeftButton);
        // The failure is added on a line of its own, and the summary above it stays.
        QCOMPARE(parts.outcome->text(),
                 summary + Said(u"\n无法打开文件夹：", u"\nCannot open the folder ") +
                     Path("enter/mdxData"));

        QVERIFY(parts.problemsToggle->isVisible());
        QCOMPARE(parts.problemsToggle->text(), Said(u"问题列表（1 条）", u"Problems (1)"));
        QVERIFY(!parts.problemList->isVisible());
        QTest::mouseClick(parts.problemsToggle, Qt::LeftButton);
        QVERIFY(parts.problemList->isVisible());
        QString problems = parts.problemList->toPlainText();
        QVERIFY2(problems.startsWith(
                     Said(u"警告：链接的网页不存在：", u"Warning: Linked page missing: ")),
                 qPrintable(problems));
        QVERIFY2(problems.contains(QLatin1String("gone.html")), qPrintable(problems));
        // One problem is one line, with no line end after it, so the count of line ends is one
        // less than the number in the toggle's text.
        QCOMPARE(problems.count(QLatin1Char('\n')), 0);

        // A second run starts afresh: the list of the first is gone until the new one ends.
        QTest::keyClick(parts.pathBox, Qt::Key_Return);
        // Checked before waiting for the run, so the list has to disappear when the run starts,
        // not when its new result arrives.
        QVERIFY(!parts.problemList->isVisible());
        QVERIFY(WaitForRunEnd(window));
        QCOMPARE(parts.problemsToggle->text(), Said(u"问题列表（1 条）", u"Problems (1)"));
    }

    // The first window ticks the box and the second finds it ticked and unticks it; the third must
    // find it unticked. Saving only one of the two states would fail.
    void utf8OptionAndFolderAreRemembered() {
        QString site = Path("options/site");
        WriteFile(site + "/a.html", "<title>\xE6\xA0\x87\xE9\xA2\x98</title>\r\n");
        {
            // The inner block keeps this window's reference and parts from being used after the
            // second OpenWindow has destroyed it.
            FolionWindow& window = OpenWindow();
            WindowParts parts(window);
            QVERIFY(parts.pathBox->text().isEmpty());
            QVERIFY(!parts.utf8Box->isChecked());
            parts.pathBox->setText(site);
            parts.utf8Box->setChecked(true);
            QTest::mouseClick(parts.ok, Qt::LeftButton);
            QVERIFY(WaitForRunEnd(window));
            // The whole file is compared, so a mark at the start would fail. The page has a title
            // and no body, so its entry is the title line followed by the closing </> line.
            QCOMPARE(ReadFile(Path("options/mdxData/txt/coverted.txt")),
                     QByteArray("\xE6\xA0\x87\xE9\xA2\x98\r\n</>\r\n"));
            QTest::keyClick(&window, Qt::Key_Escape);
            QVERIFY(!window.isVisible());
        }
        FolionWindow& window = OpenWindow();
        WindowParts parts(window);
        QCOMPARE(parts.pathBox->text(), site);
        QVERIFY(parts.utf8Box->isChecked());
        parts.utf8Box->setChecked(false);
        QTest::mouseClick(parts.ok, Qt::LeftButton);
        QVERIFY(WaitForRunEnd(window));
        QVERIFY(ReadFile(Path("options/mdxData/txt/coverted.txt")).startsWith("\xFF\xFE"));
        // This window is destroyed without Esc, and the unticked state must survive that way of
        // closing too.
        m_window.reset();
        QVERIFY(!WindowParts(OpenWindow()).utf8Box->isChecked());
    }

    // Each option box, by the key the window remembers it under: its label, unticked at first,
    // and ticked or not as it was left when the window closed.
    void optionBoxIsRemembered_data() {
        // The key does double duty: it is also the check box's object name, by which the test
        // below finds it.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("label");
        QTest::newRow("UTF-8") << QStringLiteral("options/utf8Output")
                               << Said(u"以 UTF-8 写词典源文件（不带标记，而不是 UTF-16LE）",
                                       u"Write the dictionary source text as UTF-8 (without a "
                                       u"mark, not UTF-16LE)");
        QTest::newRow("keep style sheets")
            << QStringLiteral("options/keepStyles")
            << Said(u"保留样式表（把网页头部的样式表带进每个词条）",
                    u"Keep the style sheets (bring the style sheets of each page's head into its "
                    u"entry)");
        QTest::newRow("used files only")
            << QStringLiteral("options/usedFilesOnly")
            << Said(u"只复制网页用到的文件（没有网页用到的文件不进资源文件夹和 .mdd）",
                    u"Copy only the files pages use (the others stay out of the data folder and "
                    u"the .mdd)");
        QTest::newRow("build the dictionary")
            << QStringLiteral("options/buildDictionary")
            << Said(u"生成词典（.mdx/.mdd）", u"Build the dictionary (.mdx/.mdd)");
        QTest::newRow("titles only")
            << QStringLiteral("options/titlesOnly")
            << Said(u"词典只以网页标题为词头（不加函数名、小标题、术语等检索词）",
                    u"Key the dictionary by the page titles alone (no keys for names, headings, "
                    u"terms)");
    }

    void optionBoxIsRemembered() {
        QFETCH(QString, key);
        QFETCH(QString, label);
        // The box is looked up again in each window, since a pointer to it dies with its window.
        auto box = [&](FolionWindow& window) { return window.findChild<QCheckBox*>(key); };
        QCheckBox* first = box(OpenWindow());
        QVERIFY(first != nullptr);
        QCOMPARE(first->text(), label);
        QVERIFY(!first->isChecked());
        first->setChecked(true);
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        // init cleared the settings, so a ticked box in the new window can only come from what the
        // first one saved. Unticking it and opening a third window proves that the other state is
        // saved as well.
        QVERIFY(box(OpenWindow())->isChecked());
        box(*m_window)->setChecked(false);
        m_window.reset();
        QVERIFY(!box(OpenWindow())->isChecked());
    }

    // The style sheet in a page's head comes into its entry only with the box ticked.
    void keepStylesReachesTheRun_data() {
        QTest::addColumn<bool>("keepStyles");
        QTest::newRow("ticked") << true;
        QTest::newRow("not ticked") << false;
    }

    // Both rows use the same site, and the second run writes over the first one's output.
    void keepStylesReachesTheRun() {
        QFETCH(bool, keepStyles);
        QString site = Path("styles/site");
        WriteFile(site + "/s.html",
                  "<head>\r\n<title>S</title>\r\n<link rel=\"stylesheet\" href=\"css/s.css\">\r\n"
                  "</head>\r\n<body>\r\n<p>x</p>\r\n</body>\r\n");
        WriteFile(site + "/css/s.css", "p { }");
        FolionWindow& window = OpenWindow();
        WindowParts parts(window);
        parts.pathBox->setText(site);
        // With UTF-8 output the checks can search for plain byte strings; in UTF-16LE each of
        // these letters takes two bytes and no search would match.
        parts.utf8Box->setChecked(true);
        parts.keepStylesBox->setChecked(keepStyles);
        QTest::mouseClick(parts.ok, Qt::LeftButton);
        QVERIFY(WaitForRunEnd(window));
        QByteArray text = ReadFile(Path("styles/mdxData/txt/coverted.txt"));
        QVERIFY2(text.startsWith("S\r\n"), text.constData());
        // The link must be there when the box is ticked and absent when it is not; one comparison
        // covers both. Its address has changed from css/s.css to s.css, as the data folder has no
        // subfolders.
        QCOMPARE(text.contains("S\r\n<link rel=\"stylesheet\" href=\"s.css\">\r\n"), keepStyles);
        QVERIFY2(text.contains("<p>x</p>\r\n</>\r\n"), text.constData());
    }

    // With the box ticked only the picture the page shows is copied; either way the summary says
    // how many files no page uses.
    void usedFilesOnlyReachesTheRun_data() {
        // The site has one page and two other files, of which the page shows one. Ticked, 1 is
        // copied and 1 left out; not ticked, 2 are copied and 1 of them is reported as unused.
        QTest::addColumn<bool>("usedFilesOnly");
        QTest::addColumn<QString>("summary");
        QTest::newRow("ticked") << true
                                << Said(
                                       u"转换完成：网页 1 个，词条 1 条，复制文件 1 个。"
                                       u"没有网页用到的文件 1 个，未复制。",
                                       u"Done: 1 pages, 1 entries, 1 files copied. 1 files no "
                                       u"page uses were left out.");
        QTest::newRow("not ticked") << false
                                    << Said(
                                           u"转换完成：网页 1 个，词条 1 条，复制文件 2 个。"
                                           u"其中 1 个没有网页用到。",
                                           u"Done: 1 pages, 1 entries, 2 files copied. No page "
                                           u"uses 1 of them.");
    }

    void usedFilesOnlyReachesTheRun() {
        QFETCH(bool, usedFilesOnly);
        QFETCH(QString, summary);
        QString site = Path("used/site");
        WriteFile(site + "/a.html", "<title>A</title>\r\n<body>\r\n<img src=\"img/p.png\">\r\n");
        WriteFile(site + "/img/p.png", "png");
        WriteFile(site + "/img/unused.png", "unused");
        // The rows share one output folder. A copy left by an unticked run would make the ticked
        // row fail, so it is removed first; if there is none, nothing happens.
        QFile::remove(Path("used/mdxData/data/unused.png"));
        FolionWindow& window = OpenWindow();
        WindowParts parts(window);
        parts.pathBox->setText(site);
        window.findChild<QCheckBox*>(QStringLiteral("options/usedFilesOnly"))
            ->setChecked(usedFilesOnly);
        QTest::mouseClick(parts.ok, Qt::LeftButton);
        QVERIFY(WaitForRunEnd(window));
        QCOMPARE(parts.outcome->text(), summary);
        QVERIFY(QFile::exists(Path("used/mdxData/data/p.png")));
        // p.png is copied in both rows, whereas unused.png may exist only when the option is off.
        QCOMPARE(QFile::exists(Path("used/mdxData/data/unused.png")), !usedFilesOnly);
    }

    // With the box ticked a finished run builds NAME.mdx, and NAME.mdd when the tree has a file
    // that is not a page, NAME being the source folder's name and the title the index page's
    // headword; the summary names the files and the build's problems join the list.
    void dictionaryIsBuiltAfterTheRun_data() {
        QTest::addColumn<bool>("withDataFiles");
        QTest::newRow("pages and other files") << true;
        QTest::newRow("pages only") << false;
    }

    void dictionaryIsBuiltAfterTheRun() {
        QFETCH(bool, withDataFiles);
        // Each row has its own folder. In a shared one, the .mdd built by the first row would
        // still be there when the second checks that none exists.
        const QString folder = withDataFiles ? QStringLiteral("dict-data") : QStringLiteral("dict");
        const QString site = Path(folder + Text(u"/站点"));
        const QString mdx = Path(folder + Text(u"/mdxData/站点.mdx"));
        const QString mdd = Path(folder + Text(u"/mdxData/站点.mdd"));
        WriteFile(site + "/index.html", "<title>\xE9\xA6\x96\xE9\xA1\xB5</title>\r\n");
        // The bytes C2 A0 are a no-break space in UTF-8. The literal is split after them because B
        // is a hexadecimal digit and would be read as part of the escape.
        WriteFile(site + "/a.html",
                  "<title>A\xC2\xA0"
                  "B</title>\r\n<body>\r\n<p>a</p>\r\n<p>b</p>\r\n");
        if (withDataFiles) {
            WriteFile(site + "/img/p.png", "png");
            // The empty file is there to be skipped: it gives the one expected warning and is not
            // counted, so the resources line says 1 file.
            WriteFile(site + "/empty.txt", "");
        }
        FolionWindow& window = OpenWindow();
        WindowParts parts(window);
        parts.pathBox->setText(site);
        parts.dictionaryBox->setChecked(true);
        QTest::mouseClick(parts.ok, Qt::LeftButton);
        QVERIFY(WaitForRunEnd(window));

        QStringList summary = parts.outcome->text().split(QLatin1Char('\n'));
        QVERIFY2(summary.value(0).startsWith(
                     Said(u"转换完成：网页 2 个，词条 2 条", u"Done: 2 pages, 2 entries")),
                 qPrintable(parts.outcome->text()));
        // The two entries are the two titles. The alias lets the title with the no-break space be
        // found with an ordinary space as well.
        QStringList dictionaryLines{Said(u"词典：", u"Dictionary: ") + mdx +
                                    Said(u"（词条 2 条，别名 1 条）", u" (2 entries, 1 aliases)")};
        if (withDataFiles)
            dictionaryLines << Said(u"资源库：", u"Resources: ") + mdd +
                                   Said(u"（文件 1 个）", u" (1 files)");
        // The list is compared whole, so the row with pages only must have no resources line.
        QCOMPARE(summary.mid(1), dictionaryLines);

        QByteArray built = ReadFile(mdx);
        QVERIFY2(DictionaryHeader(built).contains(Text(u"Title=\"首页\"")),
                 qPrintable(DictionaryHeader(built)));
        QStringList entries = ReadBack(mdx);
        // The order of entries in the file is not what is tested. After sorting, "A B" comes
        // before the key with the no-break space, as 0x20 is less than 0xA0, and 首页 comes last.
        entries.sort();
        // The alias is a record that links to the real key. The index page has no body, so its
        // record is empty and the line ends at the equals sign. Joining the lists into one string
        // makes a failed comparison show all the entries.
        QCOMPARE(entries.join(u'|'),
                 (QStringList{Text(u"A B=@@@LINK=A\u00A0B"),
                              Text(u"A\u00A0B=<p>a</p>\\r\\n<p>b</p>"), Text(u"首页=")})
                     .join(u'|'));
        QCOMPARE(QFileInfo::exists(mdd), withDataFiles);
        // A key in the .mdd is the file's name in the flat data folder with a backslash before it.
        if (withDataFiles) QCOMPARE(ReadBack(mdd), QStringList{QStringLiteral("\\p.png=png")});
        QCOMPARE(UnfinishedFiles(Path(folder + "/mdxData")), QStringList());

        // The empty file is the only problem in either site, so the row with pages only must not
        // show the list's toggle.
        QCOMPARE(parts.problemsToggle->isVisible(), withDataFiles);
        if (withDataFiles) {
            QString problems = parts.problemList->toPlainText();
            QVERIFY2(
                problems.contains(Said(u"警告：已跳过空文件：", u"Warning: Empty file skipped: ")),
                qPrintable(problems));
        }
    }

    // "取消" while the dictionary is built stops the build: the run's output is new, the
    // dictionary the one built before, and no unfinished file stays.
    void stopDuringTheDictionaryKeepsTheEarlierOne() {
        QString site = Path("stop-dict/site");
        WriteSmallSite(site);
        FolionWindow& window = OpenWindow();
        WindowParts parts(window);
        parts.pathBox->setText(site);
        parts.dictionaryBox->setChecked(true);
        QTest::mouseClick(parts.ok, Qt::LeftButton);
        QVERIFY(WaitForRunEnd(window));
        const QString mdx = Path("stop-dict/mdxData/site.mdx");
        const QString mdd = Path("stop-dict/mdxData/site.mdd");
        const QByteArray earlierMdx = ReadFile(mdx);
        const QByteArray earlierMdd = ReadFile(mdd);
        // ReadFile gives an empty array for a missing file. Without these checks, the comparisons
        // at the end could pass with no dictionary there at all.
        QVERIFY(!earlierMdx.isEmpty());
        QVERIFY(!earlierMdd.isEmpty());
        // A new page and a new picture make a finished second build differ from the first, so
        // equal bytes at the end mean the earlier files were really kept.
        WriteFile(site + "/b.html", "<title>B</title>\r\n");
        WriteFile(site + "/img/q.png", "q");

        // The gate now holds the run after its files are handled and just before the build, so the
        // stop falls into the dictionary's part of the work.
        RunGate gate(window, RunGate::Hold::BeforeDictionary);
        QTest::mouseClick(parts.ok, Qt::LeftButton);
        QVERIFY(gate.WaitUntilHeld());
        QTRY_COMPARE(parts.progressLabel->text(),
                     Said(u"正在生成词典……", u"Building the dictionary..."));
        // The stop comes before the gate opens; the other way round, a small dictionary could be
        // finished before the click.
        QTest::mouseClick(parts.stop, Qt::LeftButton);
        QCOMPARE(parts.progressLabel->text(), Said(u"正在停止……", u"Stopping..."));
        gate.Open();
        QVERIFY(WaitForRunEnd(window));

        QStringList summary = parts.outcome->text().split(QLatin1Char('\n'));
        // Three pages show that the conversion itself was completed with b.html; what was
        // interrupted is told in the second line.
        QVERIFY2(summary.value(0).startsWith(Said(u"转换完成：网页 3 个", u"Done: 3 pages")),
                 qPrintable(parts.outcome->text()));
        QCOMPARE(summary.mid(1),
                 QStringList{Said(u"已中断，词典未生成，原有的词典文件保持不变。",
                                  u"Interrupted: the dictionary was not built; the earlier "
                                  u"dictionary files are kept as they were.")});
        QVERIFY(ReadFile(Path("stop-dict/mdxData/txt/coverted.txt")).size() > 0);
        QCOMPARE(ReadFile(mdx), earlierMdx);
        QCOMPARE(ReadFile(mdd), earlierMdd);
        QCOMPARE(UnfinishedFiles(Path("stop-dict/mdxData")), QStringList());
        QVERIFY(parts.ok->isEnabled());
    }

    // A run stopped halfway keeps the earlier source text, and, when the dictionary is read
    // along the run, the earlier dictionary too, with none of the build's scratch files left.
    void stopKeepsTheEarlierOutput_data() {
        QTest::addColumn<bool>("withDictionary");
        QTest::newRow("source text only") << false;
        QTest::newRow("with the dictionary") << true;
    }

    void stopKeepsTheEarlierOutput() {
        QFETCH(bool, withDictionary);
        // Each row has its own folder, so the row without a dictionary does not find one built by
        // the other.
        const QString folder = withDictionary ? QStringLiteral("stop-mdx") : QStringLiteral("stop");
        QString site = Path(folder + "/site");
        WriteSmallSite(site);
        FolionWindow& window = OpenWindow();
        WindowParts parts(window);
        parts.pathBox->setText(site);
        parts.dictionaryBox->setChecked(withDictionary);
        QTest::mouseClick(parts.ok, Qt::LeftButton);
        QVERIFY(WaitForRunEnd(window));
        const QByteArray earlier = ReadFile(Path(folder + "/mdxData/txt/coverted.txt"));
        QVERIFY(!earlier.isEmpty());
        const QByteArray earlierMdx = ReadFile(Path(folder + "/mdxData/site.mdx"));
        const QByteArray earlierMdd = ReadFile(Path(folder + "/mdxData/site.mdd"));
        // Empty stands for no file: the .mdx must exist after the first run exactly when the box
        // was ticked.
        QCOMPARE(earlierMdx.isEmpty(), !withDictionary);
        // The two new files bring the site to five. The second run is held after the first of
        // them, and if it finished, its output would differ from the earlier one.
        WriteFile(site + "/b.html", "<title>B</title>\r\n");
        WriteFile(site + "/img/q.png", "q");

        RunGate gate(window);
        QTest::mouseClick(parts.ok, Qt::LeftButton);
        QVERIFY(gate.WaitUntilHeld());
        QTest::mouseClick(parts.stop, Qt::LeftButton);
        // The button goes grey at the click, while the worker is still held, so a second stop
        // cannot be asked for.
        QVERIFY(!parts.stop->isEnabled());
        QCOMPARE(parts.progressLabel->text(), Said(u"正在停止……", u"Stopping..."));
        gate.Open();
        QVERIFY(WaitForRunEnd(window));

        QCOMPARE(parts.outcome->text(), EarlierOutputKept());
        QCOMPARE(ReadFile(Path(folder + "/mdxData/txt/coverted.txt")), earlier);
        // Nothing but the source text may remain in the folder, hidden files included, so a
        // half-written temporary file would be caught here.
        QCOMPARE(QDir(Path(folder + "/mdxData/txt")).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("coverted.txt")});
        // In the row without a dictionary both sides are empty, which checks that the stopped run
        // did not create one.
        QCOMPARE(ReadFile(Path(folder + "/mdxData/site.mdx")), earlierMdx);
        QCOMPARE(ReadFile(Path(folder + "/mdxData/site.mdd")), earlierMdd);
        QCOMPARE(UnfinishedFiles(Path(folder + "/mdxData")), QStringList());
        // After a stop the output folder is still offered, unlike after a bad path.
        QVERIFY(parts.openOutput->isVisible());
        QVERIFY(parts.ok->isEnabled());
        QVERIFY(window.isVisible());
    }

    void escapeDuringARunStopsItThenCloses() {
        QString site = Path("escape/site");
        WriteSmallSite(site);
        FolionWindow& window = OpenWindow();
        WindowParts parts(window);
        parts.pathBox->setText(site);
        QTest::mouseClick(parts.ok, Qt::LeftButton);
        QVERIFY(WaitForRunEnd(window));
        const QByteArray earlier = ReadFile(Path("escape/mdxData/txt/coverted.txt"));
        WriteFile(site + "/b.html", "<title>B</title>\r\n");

        RunGate gate(window);
        QTest::mouseClick(parts.ok, Qt::LeftButton);
        QVERIFY(gate.WaitUntilHeld());
        // Esc is pressed once. It asks the run to stop, and the window must remember to close when
        // the run has ended.
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY2(window.isVisible(), "the window waits for the run to stop");
        QCOMPARE(parts.progressLabel->text(), Said(u"正在停止……", u"Stopping..."));
        gate.Open();
        // The closing follows from the run's end, which reaches the window through its event loop,
        // hence a check that keeps handling events and tries again.
        QTRY_VERIFY(!window.isVisible());
        QVERIFY(!window.IsRunning());
        QCOMPARE(ReadFile(Path("escape/mdxData/txt/coverted.txt")), earlier);
    }

    void aboutOpensFromTheMenusAndCloses() {
        FolionWindow& window = OpenWindow();
        WindowParts parts(window);
        const QString aboutEntry = Said(u"关于 Folion(&A)...", u"&About Folion...");
        QCOMPARE(parts.aboutAction->text(), aboutEntry);
        QVERIFY(parts.menuButton->menu()->actions().contains(parts.aboutAction));

        // The context menu of the window offers it.
        QStringList contextEntries;
        // The timer is set before the menu is asked for, as the menu may keep control until it is
        // closed. The callback then runs while it is open, notes the entries and closes it.
        QTimer::singleShot(0, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* action : menu->actions())
                    contextEntries << action->text();
                menu->close();
            }
        });
        QPoint inside(window.width() / 2, window.height() - 5);
        QContextMenuEvent request(QContextMenuEvent::Mouse, inside, window.mapToGlobal(inside));
        // The event goes straight to the window, not to whichever widget lies at that point. The
        // comparison after it is exact, so a further menu entry would fail the test.
        QApplication::sendEvent(&window, &request);
        QCOMPARE(contextEntries, QStringList{aboutEntry});

        // Opened, looked at, and closed with Esc, then with its OK button.
        for (bool withOk : {false, true}) {
            QString caption, version, description;
            bool hasIcon = false;
            // The box is modal and trigger returns only when it has closed, so the callback has to
            // be queued beforehand. It only notes what it sees; the comparisons come after the box
            // is closed. If no box is found, the strings stay empty and the first comparison
            // fails.
            QTimer::singleShot(0, [&] {
                auto* about = qobject_cast<AboutBox*>(QApplication::activeModalWidget());
                if (about == nullptr) return;
                caption = about->windowTitle();
                version = about->findChild<QLabel*>(QStringLiteral("aboutVersion"))->text();
                description = about->findChild<QLabel*>(QStringLiteral("aboutDescription"))->text();
                hasIcon =
                    !about->findChild<QLabel*>(QStringLiteral("aboutIcon"))->pixmap().isNull();
                if (withOk) {
                    // The button is found by its text in the locale's language, so this also
                    // checks that the text is translated.
                    for (auto* button : about->findChildren<QPushButton*>())
                        if (button->text() == Said(u"确定", u"OK"))
                            QTest::mouseClick(button, Qt::LeftButton);
                } else {
                    QTest::keyClick(about, Qt::Key_Escape);
                }
            });
            parts.aboutAction->trigger();  // returns when the box has closed

            QCOMPARE(caption, Said(u"关于 Folion", u"About Folion"));
            // The version is the build's own.
            QCOMPARE(version, Said(u"Folion，" FOLION_VERSION_SHORT u" 版",
                                   u"Folion, version " FOLION_VERSION_SHORT));
            QCOMPARE(description, Said(u"HTML 网页转 MDX 词典源文件",
                                       u"HTML pages to MDX dictionary source text"));
            QVERIFY(hasIcon);
            // The box must be deleted after closing; otherwise one more would stay with the window
            // each time it is opened.
            QVERIFY(window.findChildren<AboutBox*>().isEmpty());
            QVERIFY(window.isVisible());
        }
    }

    // The desktop's palette, dark or light, reaches every part: the window has no colours of
    // its own.
    void followsTheDesktopPalette() {
        // The palette belongs to the whole application, so the old one is kept and put back at the
        // end. That change is also the second half of the test: a window already open must follow
        // it.
        const QPalette light = QApplication::palette();
        QPalette dark = light;
        dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
        dark.setColor(QPalette::WindowText, Qt::white);
        dark.setColor(QPalette::Base, QColor(0x2A, 0x2A, 0x2A));
        dark.setColor(QPalette::Text, Qt::white);
        QApplication::setPalette(dark);
        FolionWindow& window = OpenWindow();
        WindowParts parts(window);
        QList<QWidget*> widgets = window.findChildren<QWidget*>();
        // findChildren does not return the window itself, so it is added by hand.
        widgets << &window;
        for (QWidget* widget : widgets) {
            QCOMPARE(widget->palette().color(QPalette::Window), dark.color(QPalette::Window));
            QCOMPARE(widget->palette().color(QPalette::Base), dark.color(QPalette::Base));
            QCOMPARE(widget->palette().color(QPalette::Text), dark.color(QPalette::Text));
            // A style sheet could set colours that win over the palette, so no widget may have
            // one.
            QVERIFY(widget->styleSheet().isEmpty());
        }
        QApplication::setPalette(light);
        // The new palette may reach an open window's widgets only after some events are handled,
        // hence the retrying comparison.
        QTRY_COMPARE(parts.problemList->palette().color(QPalette::Base),
                     light.color(QPalette::Base));
    }

    void droppedOrPastedFolderBecomesThePath() {
        FolionWindow& window = OpenWindow();
        WindowParts parts(window);
        // The space and the Chinese letters show that the path is decoded properly. The folder
        // need not exist, as nothing is run.
        const QString folder = Text(u"/tmp/a b/文件夹");

        // Dropped from a file manager, on the box or anywhere on the window.
        for (QWidget* target :
             {static_cast<QWidget*>(parts.pathBox), static_cast<QWidget*>(&window)}) {
            // Without this, the path dropped on the box would still be there and the drop on the
            // window would pass without doing anything.
            parts.pathBox->clear();
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(folder)});
            // In a real drag, a widget that does not accept the entering drag gets no drop. Both
            // events are sent by hand here, so the acceptance has to be checked on its own.
            QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton,
                                  Qt::NoModifier);
            QApplication::sendEvent(target, &enter);
            QVERIFY(enter.isAccepted());
            QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &drop);
            QCOMPARE(parts.pathBox->text(), folder);
        }
        // A web address is no folder on this machine, so the window must refuse it as soon as the
        // drag enters.
        QMimeData web;
        web.setUrls({QUrl(QStringLiteral("https://example.org/a"))});
        QDragEnterEvent enterWeb(QPoint(5, 5), Qt::CopyAction, &web, Qt::LeftButton,
                                 Qt::NoModifier);
        QApplication::sendEvent(&window, &enterWeb);
        QVERIFY(!enterWeb.isAccepted());

        // Pasted: a copied folder, a URL copied as text, plain text.
        struct Pasted {
            std::function<void(QMimeData&)> fill;
            QString expected;
        };
        // The second case is a file URL given as text: its scheme must go and %20 must become a
        // space, which gives "/tmp/x y". The third has no scheme and must arrive unchanged.
        const Pasted cases[] = {
            {[&](QMimeData& data) { data.setUrls({QUrl::fromLocalFile(folder)}); }, folder},
            {[](QMimeData& data) { data.setText(QStringLiteral("file:///tmp/x%20y")); },
             QStringLiteral("/tmp/x y")},
            {[](QMimeData& data) { data.setText(QStringLiteral("/srv/pages")); },
             QStringLiteral("/srv/pages")},
        };
        parts.pathBox->setFocus();
        for (const Pasted& pasted : cases) {
            // The clipboard takes ownership of the data, so it is created with new and not deleted
            // here.
            auto* data = new QMimeData;
            pasted.fill(*data);
            QGuiApplication::clipboard()->setMimeData(data);
            // The box is cleared each time, so the comparison sees this paste alone and not text
            // added to the last one.
            parts.pathBox->clear();
            QTest::keyClick(parts.pathBox, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(parts.pathBox->text(), pasted.expected);
        }
    }
};

}  // namespace folion::gui_test

// The order here matters: the language is set before a window makes its texts, and the settings
// folder before anything reads the settings. Objects go in reverse order, so the test and its
// window end before the application, and the settings folder goes last.
int main(int argc, char** argv) {
    // As folion-gui starts: the locale's code set for pages, and its language for every text.
    std::setlocale(LC_ALL, "");
    folion::SetLanguage(folion::LanguageOfEnvironment());
    // The window keeps its settings in the user's configuration: the tests keep theirs apart.
    QTemporaryDir configuration;
    // On Linux, QSettings keeps its files under this folder. It must be set before the first
    // QSettings is made, or init would clear the user's own settings.
    qputenv("XDG_CONFIG_HOME", configuration.path().toLocal8Bit());
    QApplication application(argc, argv);
    folion::gui_test::WindowTest test;
    // The result is the number of failed tests, so CTest sees 0 only when none failed. The
    // arguments are passed on, which allows a single test to be run by its name.
    return QTest::qExec(&test, argc, argv);
}

#include "WindowTest.moc"
