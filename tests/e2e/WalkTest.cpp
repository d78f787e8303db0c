// The walk: which files become entries and which are copied, in which order, what is never
// walked (the output, folder cycles, special files), and how every problem is reported.
#include "tests/e2e/Fixture.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

namespace folion::e2e {
namespace {

TEST(WalkTest, PagesAreNamesEndingInHtmlOrHtmAllElseIsCopied) {
    Workspace workspace;
    std::vector<std::string> entries = WritePages(workspace, "site",
                                                  {
                                                      {"page.html", "", Entry({"page"})},
                                                      {"PAGE2.HTM", "", Entry({"PAGE2"})},
                                                      {"mixed.Html", "", Entry({"mixed"})},
                                                      {"x.xhtml", "", Entry({"x"})},
                                                      {"index.shtml", "", Entry({"index"})},
                                                      {"html", "", Entry({"html"})},
                                                  });
    workspace.Write({
        {"site/a.html.bak", "1"},
        {"site/a.htmx", "2"},
        {"site/a.ht", "3"},
        {"site/readme", "4"},
    });

    CommandResult result = workspace.Convert("site");

    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, Summary(workspace, 6, 6, 4, "", 4));
    ExpectEntries(workspace.Dictionary(), entries);
    EXPECT_EQ(workspace.DataFiles(), (std::map<std::string, std::string>{
                                         {"a.html.bak", "1"},
                                         {"a.htmx", "2"},
                                         {"a.ht", "3"},
                                         {"readme", "4"},
                                     }));
}

TEST(WalkTest, FoldersWhoseNameBeginsWithADotAreSkipped) {
    Workspace workspace;
    workspace.Write({
        {"site/.git/config.html", "<title>Hidden</title>"},
        {"site/.cache/x.png", "x"},
        {"site/.seen.html", "<title>Seen</title>"},
        {"site/.seen.png", "y"},
    });

    CommandResult result = workspace.Convert("site");

    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(workspace.Dictionary(), Entry({"Seen"}));
    EXPECT_EQ(workspace.DataFiles(), (std::map<std::string, std::string>{{".seen.png", "y"}}));
}

#ifndef _WIN32

// The same tree gives the same output on every machine: each folder is listed by its names with
// a-z taken as A-Z, ties by the exact names, and walked depth-first in that order.
TEST(WalkTest, PosixListsEachFolderInTheFixedOrder) {
    Workspace workspace;
    for (const char* name : {"b.html", "A.html", "a.html", "Z.html", "[.html", "_x.html",
                             "a.b.html", "ab.html", "l.html", "m/in.html", "m/In.html", "n.html"}) {
        workspace.WriteFile(std::string("site/") + name, "");
    }

    CommandResult result = workspace.Convert("site");

    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(workspace.Dictionary(), Entry({"a.b"}) + Entry({"A"}) + Entry({"a"}) + Entry({"ab"}) +
                                          Entry({"b"}) + Entry({"l"}) + Entry({"In"}) +
                                          Entry({"in"}) + Entry({"n"}) + Entry({"Z"}) +
                                          Entry({"["}) + Entry({"_x"}));
}

// A name that is not UTF-8 reaches the file system unchanged, so such a file is converted or
// copied like any other.
TEST(WalkTest, NamesThatAreNotUtf8AreKeptByteForByte) {
    Workspace workspace;
    workspace.Write({{"site/index.html", "<title>Index</title>"}});
    const fs::path site = workspace.Native("site");
    std::ofstream(site / "caf\xE9.png", std::ios::binary) << "pic";
    std::ofstream(site / "\xB0.html", std::ios::binary) << "<title>Degree</title>";

    CommandResult result = workspace.Convert("site");

    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, Summary(workspace, 2, 2, 1, "", 1));
    EXPECT_EQ(workspace.Dictionary(), Entry({"Index"}) + Entry({"Degree"}));
    std::ifstream copied(workspace.Native("mdxData/data") / "caf\xE9.png", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), {}), "pic");
}

// Where a file name becomes text (a page's headword when it has no title), a name that is not
// UTF-8 is read in the code page of pages that declare nothing, when that reads it whole, else
// each byte that is not UTF-8 is U+FFFD: the output never holds a lone surrogate. The copy in
// the data folder keeps the file's own name bytes.
TEST(WalkTest, NamesThatAreNotUtf8BecomeTextInTheFallbackCodePage) {
    struct Case {
        const char* encoding;
        std::string gbkName;   // B0 A1: "啊" in GBK, not UTF-8
        std::string cafeName;  // E9 2E: "é." in windows-1252, neither GBK nor UTF-8
    };
    for (const Case& test : {
             Case{"GBK", "啊", "caf\uFFFD"},
             Case{"windows-1252", "°¡", "café"},
             Case{"UTF-8", "\uFFFD\uFFFD", "caf\uFFFD"},
         }) {
        SCOPED_TRACE(test.encoding);
        Workspace workspace;
        workspace.Write({{"site/index.html", "<title>Index</title>"}});
        const fs::path site = workspace.Native("site");
        std::ofstream(site / "\xB0\xA1.html", std::ios::binary) << "<body>\n<p>a</p>\n";
        std::ofstream(site / "caf\xE9.html", std::ios::binary) << "";
        std::ofstream(site / "\xB0\xA1.png", std::ios::binary) << "pic";

        CommandResult result = workspace.Convert("site", {"--encoding", test.encoding});

        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(workspace.Dictionary(),
                  Entry({test.cafeName}) + Entry({"Index"}) + Entry({test.gbkName, "<p>a</p>"}));
        std::ifstream copied(workspace.Native("mdxData/data") / "\xB0\xA1.png", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), {}), "pic");
    }
}

// A "\" inside a POSIX file name is a character of the name, not a folder separator: the file
// is read under its own name, and its text form is U+F05C. Its copy is "_" there, as Windows
// holds no "\" in a name.
TEST(WalkTest, ABackslashInANameIsNoSeparator) {
    Workspace workspace;
    workspace.Write({
        {"site/x\\y.html", "<body>\n<p>backslash</p>\n"},
        {"site/x/y.html", "<title>Wrong</title>\n"},
        {"site/a\\b.png", "backslash"},
        {"site/a/b.png", "wrong"},
    });

    CommandResult result = workspace.Convert("site");

    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, Summary(workspace, 2, 2, 2, "", 2));
    EXPECT_EQ(workspace.Dictionary(), Entry({"Wrong"}) + Entry({"x\uF05Cy", "<p>backslash</p>"}));
    EXPECT_EQ(workspace.DataFiles(), (std::map<std::string, std::string>{
                                         {"a_b.png", "backslash"},
                                         {"b.png", "wrong"},
                                     }));
}

// The walk reaches the parent of the source through a folder link: the output root there is
// never entered, on the first run (just created) or on a later one (full of output).
TEST(WalkTest, TheOutputRootIsNeverWalked) {
    Workspace workspace;
    workspace.Write({
        {"site/index.html", "<title>Index</title>"},
        {"outside.html", "<title>Outside</title>"},
        {"note.txt", "note"},
    });
    fs::create_directory_symlink("..", workspace.Native("site/up"));
    const std::string dictionary = Entry({"Index"}) + Entry({"Outside"});
    const std::string cycle =
        WarningLine(Say("已跳过循环的文件夹链接：" + workspace.Shown("site/up/site") + "（指回 " +
                            workspace.Shown("site") + "）",
                        "Skipped a folder link that loops: " + workspace.Shown("site/up/site") +
                            " (back to " + workspace.Shown("site") + ")")) +
        "\n";

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        CommandResult result = workspace.Convert("site");

        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, cycle);
        EXPECT_EQ(result.out,
                  Summary(workspace, 2, 2, 1,
                          Problems({{"跳过的循环链接", "folder link loops skipped", 1}}), 1));
        EXPECT_EQ(workspace.Dictionary(), dictionary);
        EXPECT_EQ(workspace.DataFiles(),
                  (std::map<std::string, std::string>{{"note.txt", "note"}}));
    }
}

// A folder of the tree is walked where it lies and never through a link to it, so that its
// pages give one entry each and their relative links resolve from their real place: links back
// up the walk path, to the folder itself, or across the tree are not followed.
TEST(WalkTest, FolderLinksIntoTheTreeAreNotFollowed) {
    Workspace workspace;
    workspace.Write({
        {"site/a/p.html", "<title>P</title>\r\n<body>\r\n<a href=\"../q.html\">q</a>\r\n"},
        {"site/a/pic.gif", "gif"},
        {"site/q.html", "<title>Q</title>\r\n"},
        {"site/deep/d.html", "<title>D</title>\r\n"},
    });
    fs::create_directory_symlink("..", workspace.Native("site/a/back"));
    fs::create_directory_symlink(".", workspace.Native("site/a/self"));
    fs::create_directory_symlink("../a", workspace.Native("site/deep/b"));
    fs::create_directory_symlink(workspace.Native("site"), workspace.Native("site/deep/top"));

    CommandResult result = workspace.Convert("site", {"-v"});

    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, Summary(workspace, 3, 3, 1, "", 1));
    EXPECT_EQ(workspace.Dictionary(),
              Entry({"P", "<a href=\"entry://Q\">q</a>"}) + Entry({"D"}) + Entry({"Q"}));
    EXPECT_EQ(workspace.DataFiles(), (std::map<std::string, std::string>{{"pic.gif", "gif"}}));
}

// A folder outside the tree is walked through a link to it, once per run: met again, through
// another link or a link inside it, it is skipped and reported like a cycle.
TEST(WalkTest, FoldersOutsideTheTreeAreWalkedOnce) {
    Workspace workspace;
    workspace.Write({
        {"ext/e.html", "<title>E</title>\r\n"},
        {"ext/pic.gif", "gif"},
        {"site/s.html", "<title>S</title>\r\n"},
    });
    fs::create_directory_symlink(".", workspace.Native("ext/loop"));
    fs::create_directory_symlink("../ext", workspace.Native("site/x"));
    fs::create_directory_symlink(workspace.Native("ext"), workspace.Native("site/y"));
    auto cycle = [&](const char* link, const char* target) {
        return WarningLine(Say("已跳过循环的文件夹链接：" + workspace.Shown(link) + "（指回 " +
                                   workspace.Shown(target) + "）",
                               "Skipped a folder link that loops: " + workspace.Shown(link) +
                                   " (back to " + workspace.Shown(target) + ")"));
    };

    CommandResult result = workspace.Convert("site", {"-v"});

    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(SplitLines(result.err), (std::vector<std::string>{
                                          cycle("site/x/loop", "site/x"),
                                          cycle("site/y", "site/x"),
                                      }));
    EXPECT_EQ(result.out,
              Summary(workspace, 2, 2, 1,
                      Problems({{"跳过的循环链接", "folder link loops skipped", 2}}), 1));
    EXPECT_EQ(workspace.Dictionary(), Entry({"S"}) + Entry({"E"}));
    EXPECT_EQ(workspace.DataFiles(), (std::map<std::string, std::string>{{"pic.gif", "gif"}}));
}

// Opens the writing end of each FIFO once the deadline has passed, so that a run stuck opening
// one for reading gets an end of file instead of hanging the tests.
class FifoWatchdog {
public:
    FifoWatchdog(std::vector<fs::path> fifos, std::chrono::seconds deadline)
        : m_fifos(std::move(fifos)), m_thread([this, deadline] { Watch(deadline); }) {}
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;
    ~FifoWatchdog() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopped = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    bool Fired() const { return m_fired; }

private:
    void Watch(std::chrono::seconds deadline) {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_wake.wait_for(lock, deadline, [this] { return m_stopped; })) return;
        m_fired = true;
        while (
            !m_wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_stopped; })) {
            for (const fs::path& fifo : m_fifos) {
                int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) close(fd);
            }
        }
    }

    std::vector<fs::path> m_fifos;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopped = false;
    std::atomic<bool> m_fired = false;
    std::thread m_thread;
};

// Only regular files are converted or copied; a link to a FIFO gives the title "None" without
// waiting for a writer that never comes.
TEST(WalkTest, SpecialFilesAreSkippedAndReportedAndNeverOpened) {
    Workspace workspace;
    workspace.Write({
        {"site/page.html",
         "<title>Page</title>\r\n<body>\r\n<a href=\"fifo.html\">f</a>\r\n"
         "<a href=\"link.html#x\">l</a>\r\n"},
    });
    ASSERT_EQ(mkfifo(workspace.Native("site/fifo.html").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(workspace.Native("site/pipe").c_str(), 0600), 0);
    fs::create_symlink("pipe", workspace.Native("site/link.html"));
    auto skipped = [&](const char* path) {
        return WarningLine(
            Say("已跳过不是普通文件的项目：", "Skipped what is not a regular file: ") +
            workspace.Shown(path));
    };
    FifoWatchdog watchdog({workspace.Native("site/fifo.html"), workspace.Native("site/pipe")},
                          std::chrono::seconds(10));

    CommandResult result = workspace.Convert("site");

    EXPECT_FALSE(watchdog.Fired()) << "the run opened a FIFO";
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(SplitLines(result.err),
              (std::vector<std::string>{skipped("site/fifo.html"), skipped("site/link.html"),
                                        skipped("site/pipe")}));
    EXPECT_EQ(result.out, Summary(workspace, 1, 1, 0,
                                  Problems({{"跳过的特殊文件", "special files skipped", 3},
                                            {"指向不存在网页的链接", "links to missing pages", 2}},
                                           true)));
    EXPECT_EQ(workspace.Dictionary(), Entry({"Page", "<a href=\"entry://None\">f</a>",
                                             "<a href=\"entry://None#x\">l</a>"}));
    EXPECT_EQ(workspace.DataFiles().size(), 0u);
}

// What could not be read, copied or listed is reported as it happens, counted, and makes the
// exit status 1; the rest of the tree is still converted.
TEST(WalkTest, InputThatCannotBeReadOrCopiedIsReportedWithExitStatusOne) {
    Workspace workspace;
    workspace.Write({{"site/ok.html", "<title>OK</title>"}, {"site/ok.png", "png"}});
    fs::create_symlink("nowhere.html", workspace.Native("site/gone.html"));
    fs::create_symlink("nowhere.png", workspace.Native("site/gone.png"));
    fs::create_symlink("loop.css", workspace.Native("site/loop.css"));
    const std::vector<std::string> errors = {
        ErrorLine(
            Say("无法读取网页：" + workspace.Shown("site/gone.html") + "（文件或文件夹不存在）",
                "Cannot read the page " + workspace.Shown("site/gone.html") +
                    " (no such file or folder)")),
        ErrorLine(
            Say("无法复制文件：" + workspace.Shown("site/gone.png") + "（文件或文件夹不存在）",
                "Cannot copy " + workspace.Shown("site/gone.png") + " (no such file or folder)")),
        ErrorLine(Say("无法复制文件：" + workspace.Shown("site/loop.css") + "（符号链接层数过多）",
                      "Cannot copy " + workspace.Shown("site/loop.css") +
                          " (too many levels of symbolic links)")),
    };

    CommandResult result = workspace.Convert("site");

    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(SplitLines(result.err), errors);
    EXPECT_EQ(result.out, Summary(workspace, 1, 1, 1,
                                  Problems({{"无法复制的文件", "files not copied", 2},
                                            {"无法读取的网页", "pages not read", 1}}),
                                  1));
    EXPECT_EQ(workspace.Dictionary(), Entry({"OK"}));
    EXPECT_EQ(workspace.DataFiles(), (std::map<std::string, std::string>{{"ok.png", "png"}}));

    CommandResult quiet = workspace.Convert("site", {"-q"});
    EXPECT_EQ(quiet.status, 1);
    EXPECT_EQ(SplitLines(quiet.err), errors) << "errors are shown even when quiet";
    EXPECT_EQ(quiet.out, "");
}

// Taking rights away denies nothing to root: a test that needs them denied runs as an ordinary
// user for the length of a scope, with the workspace handed over to that user first.
class OrdinaryUser {
public:
    explicit OrdinaryUser(const Workspace& workspace) {
        if (geteuid() != 0) return;
        constexpr uid_t kNobody = 65534;
        std::error_code ignored;
        lchown(workspace.Root().c_str(), kNobody, kNobody);
        for (auto it = fs::recursive_directory_iterator(workspace.Root(), ignored);
             it != fs::recursive_directory_iterator(); it.increment(ignored)) {
            lchown(it->path().c_str(), kNobody, kNobody);
        }
        m_switched = setegid(kNobody) == 0 && seteuid(kNobody) == 0;
        EXPECT_TRUE(m_switched) << "cannot act as an ordinary user";
    }
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;
    ~OrdinaryUser() {
        if (!m_switched) return;
        EXPECT_EQ(seteuid(0), 0);
        EXPECT_EQ(setegid(0), 0);
    }

private:
    bool m_switched = false;
};

TEST(WalkTest, UnreadablePagesAndUnlistableFoldersAreReported) {
    Workspace workspace;
    workspace.Write({
        {"site/ok.html", "<title>OK</title>"},
        {"site/locked.html", "<title>Locked</title>"},
        {"site/shut/inside.html", "<title>Inside</title>"},
    });
    fs::permissions(workspace.Native("site/locked.html"), fs::perms::none);
    fs::permissions(workspace.Native("site/shut"), fs::perms::none);

    CommandResult result;
    {
        OrdinaryUser user(workspace);
        result = workspace.Convert("site");
    }

    EXPECT_EQ(result.status, 1);
    // The tree is listed before any file is converted.
    EXPECT_EQ(
        SplitLines(result.err),
        (std::vector<std::string>{
            ErrorLine(
                Say("无法列出文件夹：" + workspace.Shown("site/shut") + "（拒绝访问）",
                    "Cannot list the folder " + workspace.Shown("site/shut") + " (access denied)")),
            ErrorLine(Say("无法读取网页：" + workspace.Shown("site/locked.html") + "（拒绝访问）",
                          "Cannot read the page " + workspace.Shown("site/locked.html") +
                              " (access denied)")),
        }));
    EXPECT_EQ(workspace.Dictionary(), Entry({"OK"}));
}

// Without the source's own listing there is nothing to convert: the run could not run, and an
// empty dictionary must not replace the last good one.
TEST(WalkTest, ASourceThatCannotBeListedKeepsTheLastGoodOutput) {
    Workspace workspace;
    workspace.Write({{"site/ok.html", "<title>OK</title>"}, {"site/ok.png", "png"}});
    ASSERT_EQ(workspace.Convert("site").status, 0);
    const std::string good = workspace.OutputBytes();
    fs::permissions(workspace.Native("site"), fs::perms::none);

    CommandResult result;
    {
        OrdinaryUser user(workspace);
        result = workspace.Convert("site");
    }

    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              ErrorLine(Say("无法列出源文件夹：" + workspace.Shown("site") +
                                "（拒绝访问）。原有的 coverted.txt 保持不变。",
                            "Cannot list the source folder " + workspace.Shown("site") +
                                " (access denied). The earlier coverted.txt is kept as it was.")) +
                  "\n");
    EXPECT_EQ(workspace.OutputBytes(), good);
    EXPECT_EQ(workspace.Names("mdxData/txt"), std::vector<std::string>{"coverted.txt"});
    EXPECT_EQ(workspace.DataFiles(), (std::map<std::string, std::string>{{"ok.png", "png"}}));
}

// A data file is copied under a temporary name and renamed over the old copy: a copy that fails
// (here a read error: /proc/self/mem cannot be read at its start) leaves the last good copy.
TEST(WalkTest, ACopyThatFailsKeepsTheLastGoodCopy) {
    Workspace workspace;
    workspace.Write({{"site/ok.html", "<title>OK</title>"}, {"site/pic.png", "good"}});
    ASSERT_EQ(workspace.Convert("site").status, 0);
    fs::remove(workspace.Native("site/pic.png"));
    fs::create_symlink("/proc/self/mem", workspace.Native("site/pic.png"));

    CommandResult result = workspace.Convert("site");

    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(
        result.err,
        ErrorLine(Say("无法复制文件：" + workspace.Shown("site/pic.png") + "（输入/输出错误）",
                      "Cannot copy " + workspace.Shown("site/pic.png") + " (input/output error)")) +
            "\n");
    EXPECT_EQ(workspace.DataFiles(), (std::map<std::string, std::string>{{"pic.png", "good"}}))
        << "neither a cut-off copy nor a temporary file";
    EXPECT_EQ(workspace.Dictionary(), Entry({"OK"}));
}

#endif  // _WIN32

// The data folder is flat, and different files never share a name there: a file whose name an
// earlier, different file holds (letter case compared as Windows does) gets "stem~2.ext", and
// the pages that point at it follow. A file with the same name and bytes shares the earlier
// copy; the same bytes under another name keep their own.
TEST(WalkTest, DataFilesWhoseNamesCollideAreRenamed) {
    Workspace workspace;
    workspace.Write({
        {"site/a/pic.png", "one"},
        {"site/a/x.css", "x1"},
        {"site/a/README", "r1"},
        {"site/a/.htaccess", "h1"},
        {"site/a/é.png", "e1"},
        {"site/a/ı.txt", "i1"},
        {"site/a/z.png", "z"},
        {"site/b/PIC.png", "two"},
        {"site/b/x.css", "x2"},
        {"site/b/y.css", "y"},
        {"site/b/readme", "r2"},
        {"site/b/.htaccess", "h2"},
        {"site/b/É.png", "e2"},
        {"site/b/I.txt", "i2"},
        {"site/c/pic.png", "three"},
        {"site/c/x.css", "x1"},
        {"site/c/y.css", "y"},
        {"site/c/zz.png", "z"},
        {"site/b/page.html",
         "<title>Page</title>\r\n<body>\r\n"
         "<img src=\"PIC.png\"><img src=\"../a/pic.png\"><img src=\"../c/pic.png\">\r\n"
         "<link href=\"x.css\" rel=\"stylesheet\"><link href=\"../c/x.css\" rel=\"stylesheet\">\r\n"
         "<img src=\"../c/zz.png\"><img src=\"%C3%89.png\"><img src=\"readme\">\r\n"},
    });

    CommandResult result = workspace.Convert("site");
    CommandResult verbose = workspace.Convert("site", {"-v"});

    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
#ifdef _WIN32
    // Which of two files keeps the name depends on the order in which the file system lists.
    EXPECT_NE(result.out.find(Say("改名的数据文件", "data files renamed")), std::string::npos)
        << result.out;
#else
    EXPECT_EQ(result.out,
              Summary(workspace, 1, 1, 16,
                      Problems({{"改名的数据文件", "data files renamed", 6}}, true), 8));
    EXPECT_EQ(verbose.out, Summary(workspace, 1, 1, 16,
                                   Problems({{"改名的数据文件", "data files renamed", 6}}), 8));
    auto renamed = [&](const char* file, const char* name) {
        return WarningLine(Say("数据文件夹中已有同名的不同文件，改名为 \"" + std::string(name) +
                                   "\"：" + workspace.Shown(file),
                               "Renamed \"" + std::string(name) +
                                   "\" in the data folder, which holds another file of its name: " +
                                   workspace.Shown(file)));
    };
    EXPECT_EQ(SplitLines(verbose.err), (std::vector<std::string>{
                                           renamed("site/b/.htaccess", ".htaccess~2"),
                                           renamed("site/b/PIC.png", "PIC~2.png"),
                                           renamed("site/b/readme", "readme~2"),
                                           renamed("site/b/x.css", "x~2.css"),
                                           renamed("site/b/É.png", "É~2.png"),
                                           renamed("site/c/pic.png", "pic~3.png"),
                                       }));
    EXPECT_EQ(workspace.Dictionary(),
              Entry({"Page", "<img src=\"PIC~2.png\"><img src=\"pic.png\"><img src=\"pic~3.png\">",
                     "<link href=\"x~2.css\" rel=\"stylesheet\"><link href=\"x.css\" "
                     "rel=\"stylesheet\">",
                     "<img src=\"zz.png\"><img src=\"É~2.png\"><img src=\"readme~2\">"}));
    EXPECT_EQ(workspace.DataFiles(), (std::map<std::string, std::string>{
                                         {".htaccess", "h1"},
                                         {".htaccess~2", "h2"},
                                         {"I.txt", "i2"},
                                         {"PIC~2.png", "two"},
                                         {"README", "r1"},
                                         {"pic.png", "one"},
                                         {"pic~3.png", "three"},
                                         {"readme~2", "r2"},
                                         {"x.css", "x1"},
                                         {"x~2.css", "x2"},
                                         {"y.css", "y"},
                                         {"z.png", "z"},
                                         {"zz.png", "z"},
                                         {"é.png", "e1"},
                                         {"É~2.png", "e2"},
                                         {"ı.txt", "i1"},
                                     }));
#endif
}

// Missing links and colliding headwords can come by the thousand: counted always, listed only
// with -v.
TEST(WalkTest, MissingLinksAndHeadwordCollisionsAreListedOnlyWhenVerbose) {
    Workspace workspace;
    workspace.Write({
        {"site/a.html",
         "<title>Same</title>\r\n<body>\r\n"
         "<a href=\"nope.html\">x</a> <a href=\"b.html#s\">y</a>\r\n"
         "<a href=\"gone/z.htm?q=1\">z</a>\r\n"},
        {"site/b.html", "<title>Same</title>\r\n<title>Same</title>\r\n"},
    });
    auto problems = [](bool hint) {
        return Problems({{"指向不存在网页的链接", "links to missing pages", 2},
                         {"重复的词头", "repeated headwords", 1}},
                        hint);
    };

    CommandResult plain = workspace.Convert("site");
    CommandResult quiet = workspace.Convert("site", {"--quiet"});
    CommandResult verbose = workspace.Convert("site", {"--verbose"});

    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.err, "");
    EXPECT_EQ(plain.out, Summary(workspace, 2, 2, 0, problems(true)));
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(verbose.status, 0);
    EXPECT_EQ(verbose.out, Summary(workspace, 2, 2, 0, problems(false)));
#ifdef _WIN32
    EXPECT_EQ(SplitLines(verbose.err).size(), 3u);
#else
    // Which page collides with which depends on the listing order.
    std::string page = workspace.Shown("site/a.html");
    EXPECT_EQ(
        Sorted(SplitLines(verbose.err)),
        Sorted({
            WarningLine(Say("链接的网页不存在：" + page + " 中的 \"nope.html\"（" +
                                workspace.Shown("site/nope.html") + "）",
                            "Linked page missing: \"nope.html\" in " + page + " (" +
                                workspace.Shown("site/nope.html") + ")")),
            WarningLine(Say("链接的网页不存在：" + page + " 中的 \"gone/z.htm?q=1\"（" +
                                workspace.Shown("site/gone/z.htm") + "）",
                            "Linked page missing: \"gone/z.htm?q=1\" in " + page + " (" +
                                workspace.Shown("site/gone/z.htm") + ")")),
            WarningLine(Say(
                "词头重复：\"Same\"：" + workspace.Shown("site/b.html") + " 与 " + page,
                "Repeated headword \"Same\": " + workspace.Shown("site/b.html") + " and " + page)),
        }));
    EXPECT_EQ(workspace.Dictionary(),
              Entry({"Same", "<a href=\"entry://None\">x</a> <a href=\"entry://Same#s\">y</a>",
                     "<a href=\"entry://None\">z</a>"}) +
                  Entry({"Same", "Same"}));
#endif
}

#ifndef _WIN32
// Pages are converted on two threads and data files copied on a third, but a run says and
// writes what one thread would: every entry, every warning, every repeated headword and every
// copy that failed in the order of the walk, whichever thread converted the page and whether
// the title a link needs was read before the page's turn or after. A page too long to hold is
// converted in its turn among the others.
TEST(WalkTest, ManyPagesGiveTheirEntriesAndWarningsInWalkOrder) {
    constexpr int kPages = 60;
    auto name = [](int page) {
        std::string digits = std::to_string(page);
        return "p" + std::string(2 - digits.size(), '0') + digits;
    };
    // Every tenth page repeats the title of the one before it.
    auto title = [&name](int page) { return "Page " + name(page % 10 == 9 ? page - 1 : page); };
    const std::string longLine =
        "<p>a line of the long page, which one thread converts in its turn</p>";
    Workspace workspace;
    Tree tree;
    std::map<std::string, std::string> pictures;
    std::string entries;
    std::vector<std::string> said;
    for (int page = 0; page < kPages; ++page) {
        std::string path = "site/" + name(page) + ".html";
        std::string gone = "gone-" + name(page) + ".html";
        // "p03-gone.png" comes before "p03.html" in the walk, "p03.png" after it.
        if (page % 7 == 3) {
            std::string picture = "site/" + name(page) + "-gone.png";
            fs::create_directories(workspace.Native("site"));
            fs::create_symlink("nowhere.png", workspace.Native(picture));
            said.push_back(ErrorLine(
                Say("无法复制文件：" + workspace.Shown(picture) + "（文件或文件夹不存在）",
                    "Cannot copy " + workspace.Shown(picture) + " (no such file or folder)")));
        }
        std::string text = "<title>" + title(page) + "</title>\r\n<body>\r\n<a href=\"" +
                           name((page + 1) % kPages) + ".html#top\">next</a> <a href=\"" + gone +
                           "\">gone</a>\r\n";
        std::string entry =
            Lines({title(page), "<a href=\"entry://" + title((page + 1) % kPages) +
                                    "#top\">next</a> <a href=\"entry://None\">gone</a>"});
        for (int line = 0; page == 30 && line < 30000; ++line) {
            text += longLine + "\r\n";
            entry += Lines({longLine});
        }
        tree.push_back({path, text});
        tree.push_back({"site/" + name(page) + ".png", name(page)});
        pictures[name(page) + ".png"] = name(page);
        entries += entry + "</>\r\n";
        if (page % 10 == 9) {
            std::string earlier = workspace.Shown("site/" + name(page - 1) + ".html");
            said.push_back(WarningLine(Say(
                "词头重复：\"" + title(page) + "\"：" + workspace.Shown(path) + " 与 " + earlier,
                "Repeated headword \"" + title(page) + "\": " + workspace.Shown(path) + " and " +
                    earlier)));
        }
        said.push_back(
            WarningLine(Say("链接的网页不存在：" + workspace.Shown(path) + " 中的 \"" + gone +
                                "\"（" + workspace.Shown("site/" + gone) + "）",
                            "Linked page missing: \"" + gone + "\" in " + workspace.Shown(path) +
                                " (" + workspace.Shown("site/" + gone) + ")")));
    }
    workspace.Write(tree);

    CommandResult result = workspace.Convert("site", {"-v"});

    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(workspace.Dictionary() == entries);
    EXPECT_EQ(workspace.DataFiles(), pictures);
    EXPECT_EQ(SplitLines(result.err), said);
}
#endif

}  // namespace
}  // namespace folion::e2e
