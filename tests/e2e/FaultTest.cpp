// Faults met during a run, injected through the file system seam: two runs on one output, a stop
// asked for late in a run, reads and renames that fail, files that vanish, output folders that
// cannot be created. Every one must leave the last good output as it was and say what happened.
#include "platform/FileSystem.h"
#include "tests/FaultyFileSystem.h"
#include "tests/e2e/Fixture.h"

namespace folion::e2e {
namespace {

using test::FaultyFileSystem;
using test::OsErrors;

const Tree kSite = {
    {"site/a.html", "<title>A</title>\r\n<body>\r\n<p>a</p>\r\n"},
    {"site/b.png", "b"},
    {"site/c.html", "<title>C</title>\r\n"},
};

// A page of `lines` body lines, about 40 bytes each.
std::string LongPage(int lines) {
    std::string page = "<title>Long</title>\r\n<body>\r\n";
    for (int i = 0; i < lines; ++i)
        page += "<p>line " + std::to_string(i) + " of a long page</p>\r\n";
    return page;
}

// Runs the command on `source` with a console that answers "stop" from its `stopAfter`th question
// on, and counts the questions.
struct StoppedRun {
    CommandResult result;
    int asked = 0;
};
StoppedRun ConvertStoppingAfter(const Workspace& workspace, int stopAfter) {
    StoppedRun run;
    CapturingConsole console;
    console.interruptAfter = stopAfter;
    console.whileRunning = [&run] { ++run.asked; };
    run.result = workspace.Convert("site", {}, console);
    return run;
}

std::string Interrupted() {
    return ErrorLine(Say("已中断，转换未完成，原有的 coverted.txt 保持不变。",
                         "Interrupted: the conversion did not finish; the earlier coverted.txt is "
                         "kept as it was.")) +
           "\n";
}

// ---- Two runs at once
// -----------------------------------------------------------------------------

// A second run on the same output folder, started while the first is under way (the same source
// again, or a sibling source that shares "../mdxData"), is refused at once and touches nothing;
// the first one finishes as if alone.
TEST(FaultTest, ASecondRunOnTheSameOutputIsRefusedAndTouchesNothing) {
    Workspace workspace;
    workspace.Write(kSite);
    workspace.Write({{"sibling/s.html", "<title>S</title>"}, {"sibling/s.png", "s"}});
    workspace.WriteFile("site/d.html", "<title>D</title>");

    for (const char* second : {"site", "sibling"}) {
        SCOPED_TRACE(second);
        workspace.Convert("site");
        const std::string good = workspace.OutputBytes();
        std::vector<CommandResult> refused;
        std::vector<std::string> namesDuring;
        CapturingConsole console;
        console.whileRunning = [&] {
            if (!refused.empty()) return;
            namesDuring = workspace.Names("mdxData/txt");
            for (const char* options : {"", "--utf8"}) {
                refused.push_back(workspace.Convert(second, options[0]
                                                                ? std::vector<std::string>{options}
                                                                : std::vector<std::string>{}));
            }
            EXPECT_EQ(workspace.Names("mdxData/txt"), namesDuring) << "nothing was touched";
            EXPECT_EQ(workspace.OutputBytes(), good);
        };

        CommandResult first = workspace.Convert("site", {}, console);

        ASSERT_EQ(refused.size(), 2u);
        for (const CommandResult& result : refused) {
            EXPECT_EQ(result.status, 2);
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(result.err,
                      ErrorLine(Say("另一个转换正在使用输出文件夹 " + workspace.Shown("mdxData") +
                                        "，请等它结束后再试。",
                                    "Another conversion is using the output folder " +
                                        workspace.Shown("mdxData") +
                                        "; try again when it has finished.")) +
                          "\n");
        }
        EXPECT_EQ(first.status, 0);
        EXPECT_EQ(first.err, "");
        ExpectEntries(workspace.Dictionary(),
                      {Entry({"A", "<p>a</p>"}), Entry({"C"}), Entry({"D"})});
        EXPECT_EQ(workspace.Names("mdxData/txt"), std::vector<std::string>{"coverted.txt"});
        EXPECT_FALSE(workspace.Exists("mdxData/data/s.png"));
    }
    EXPECT_EQ(workspace.Convert("sibling").status, 0) << "the lock goes with the run";
    EXPECT_EQ(workspace.Dictionary(), Entry({"S"}));
}

// Each run writes a temporary file of its own, created new: never one that another run, or a
// run that was killed, left behind.
TEST(FaultTest, EachRunWritesATemporaryFileOfItsOwn) {
    Workspace workspace;
    workspace.Write(kSite);
    workspace.WriteFile("mdxData/txt/coverted.txt.part", "left by a killed run");
    FaultyFileSystem watching;
    platform::ScopedFileSystem scope(watching);

    ASSERT_EQ(workspace.Convert("site").status, 0);
    ASSERT_EQ(workspace.Convert("site").status, 0);

    std::vector<std::u16string> temporary;
    for (const std::u16string& path : watching.Created()) {
        if (path.ends_with(u".part")) temporary.push_back(path);
    }
    ASSERT_EQ(temporary.size(), 2u);
    EXPECT_NE(temporary[0], temporary[1]);
    EXPECT_EQ(workspace.ReadFile("mdxData/txt/coverted.txt.part"), "left by a killed run");
    ExpectEntries(workspace.Dictionary(), {Entry({"A", "<p>a</p>"}), Entry({"C"})});
}

// ---- Stopping late
// ---------------------------------------------------------------------------------

// The stop request is looked at while a page is read, line by line, and once more before the
// result is put in place: a stop asked for at any of those moments keeps the last good output
// and the status says "interrupted".
TEST(FaultTest, AStopAskedForDuringTheLastPageKeepsTheLastGoodOutput) {
    Workspace workspace;
    workspace.Write({{"site/long.html", LongPage(50)}});
    ASSERT_EQ(workspace.Convert("site").status, 0);
    const std::string good = workspace.OutputBytes();
    workspace.WriteFile("site/long.html", LongPage(60));

    int questions = ConvertStoppingAfter(workspace, -1).asked;
    EXPECT_GT(questions, 60) << "asked once per line of the one page at least";
    workspace.WriteFile("site/long.html", LongPage(50));
    ASSERT_EQ(workspace.Convert("site").status, 0);

    for (int stopAfter : {1, 2, 30, questions - 2, questions - 1}) {
        SCOPED_TRACE(stopAfter);
        workspace.WriteFile("site/long.html", LongPage(60));
        StoppedRun run = ConvertStoppingAfter(workspace, stopAfter);

        EXPECT_EQ(run.result.status, 130);
        EXPECT_EQ(run.result.out, "");
        EXPECT_EQ(run.result.err, Interrupted());
        EXPECT_EQ(workspace.OutputBytes(), good);
        EXPECT_EQ(workspace.Names("mdxData/txt"), std::vector<std::string>{"coverted.txt"});
    }
}

// A stop asked for early in a large page is seen long before the page has been read.
TEST(FaultTest, AStopAskedForInALargePageEndsItsReading) {
    Workspace workspace;
    std::string page = LongPage(100000);
    workspace.Write({{"site/big.html", page}});
    FaultyFileSystem counting;
    platform::ScopedFileSystem scope(counting);

    StoppedRun run = ConvertStoppingAfter(workspace, 10);

    EXPECT_EQ(run.result.status, 130);
    EXPECT_LT(counting.BytesRead(u"\\big.html"), page.size() / 4);
}

// While pages are converted ahead on the run's second thread, a stop ends both: at any moment of
// a tree of many pages, the run stops, says so, and keeps the last good output.
TEST(FaultTest, AStopAskedForWhilePagesAreConvertedAheadEndsTheRun) {
    Workspace workspace;
    Tree tree;
    for (int page = 0; page < 40; ++page)
        tree.push_back({"site/p" + std::to_string(page) + ".html", LongPage(200)});
    workspace.Write(tree);
    ASSERT_EQ(workspace.Convert("site").status, 0);
    const std::string good = workspace.OutputBytes();
    workspace.WriteFile("site/p0.html", LongPage(201));

    // The run's thread asks at least once per file, whichever thread converts the pages.
    for (int stopAfter : {1, 5, 20, 38}) {
        SCOPED_TRACE(stopAfter);
        StoppedRun run = ConvertStoppingAfter(workspace, stopAfter);

        EXPECT_EQ(run.result.status, 130);
        EXPECT_EQ(run.result.err, Interrupted());
        EXPECT_TRUE(workspace.OutputBytes() == good);
        EXPECT_EQ(workspace.Names("mdxData/txt"), std::vector<std::string>{"coverted.txt"});
    }
}

// ---- Faults of the file system
// ---------------------------------------------------------------------

TEST(FaultTest, AReadErrorInTheMiddleOfAPageStopsTheRunAndKeepsTheLastGoodOutput) {
    Workspace workspace;
    workspace.Write(kSite);
    ASSERT_EQ(workspace.Convert("site").status, 0);
    const std::string good = workspace.OutputBytes();
    workspace.WriteFile("site/c.html", LongPage(5000));
    FaultyFileSystem faulty;
    faulty.FailReadAfter(u"\\c.html", 100000, OsErrors::kInputOutput);
    platform::ScopedFileSystem scope(faulty);

    CommandResult result = workspace.Convert("site");

    std::string page = workspace.Shown("site/c.html");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err,
              ErrorLine(Say("读取文件失败：" + page +
                                "（输入/输出错误）。转换未完成，原有的 coverted.txt "
                                "保持不变。",
                            "Cannot read the file " + page +
                                " (input/output error). The conversion did not "
                                "finish; the earlier coverted.txt is kept as it was.")) +
                  "\n");
    EXPECT_EQ(workspace.OutputBytes(), good);
    EXPECT_EQ(workspace.Names("mdxData/txt"), std::vector<std::string>{"coverted.txt"});
}

TEST(FaultTest, AFailedRenameKeepsTheLastGoodOutputAndRemovesTheTemporaryFile) {
    Workspace workspace;
    workspace.Write(kSite);
    ASSERT_EQ(workspace.Convert("site").status, 0);
    const std::string good = workspace.OutputBytes();
    workspace.WriteFile("site/d.html", "<title>D</title>");
    FaultyFileSystem faulty;
    faulty.FailRename(u"\\coverted.txt", OsErrors::kAccessDenied);
    platform::ScopedFileSystem scope(faulty);

    CommandResult result = workspace.Convert("site");

    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err,
              ErrorLine(Say("写入文件失败：" + workspace.Shown("mdxData/txt/coverted.txt") +
                                "（拒绝访问）。转换未完成，原有的 coverted.txt 保持不变。",
                            "Cannot write the file " + workspace.Shown("mdxData/txt/coverted.txt") +
                                " (access denied). The conversion did not finish; the earlier "
                                "coverted.txt is kept as it was.")) +
                  "\n");
    EXPECT_EQ(workspace.OutputBytes(), good);
    EXPECT_EQ(workspace.Names("mdxData/txt"), std::vector<std::string>{"coverted.txt"});
}

// A page listed but gone when it is opened is one page lost, not a failed run.
TEST(FaultTest, APageThatVanishesIsReportedAndTheRunGoesOn) {
    Workspace workspace;
    workspace.Write(kSite);
    FaultyFileSystem faulty;
    faulty.FailOpen(u"\\a.html", OsErrors::kNotFound);
    platform::ScopedFileSystem scope(faulty);

    CommandResult result = workspace.Convert("site");

    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, ErrorLine(Say("无法读取网页：" + workspace.Shown("site/a.html") +
                                            "（文件或文件夹不存在）",
                                        "Cannot read the page " + workspace.Shown("site/a.html") +
                                            " (no such file or folder)")) +
                              "\n");
    EXPECT_EQ(workspace.Dictionary(), Entry({"C"}));
}

// An output folder that cannot be created is named, with the real cause: not a missing file.
TEST(FaultTest, AnOutputFolderThatCannotBeCreatedIsNamedWithItsCause) {
    struct Case {
        const char16_t* folder;
        std::string shown;
        platform::OsError error;
        std::string cause;
    };
    Workspace workspace;
    workspace.Write(kSite);
    for (const Case& c : {
             Case{u"\\mdxData", workspace.Shown("mdxData"), OsErrors::kAccessDenied,
                  Say("拒绝访问", "access denied")},
             Case{u"\\mdxData", workspace.Shown("mdxData"), OsErrors::kReadOnly,
                  Say("只读文件系统", "read-only file system")},
             Case{u"\\data", workspace.Shown("mdxData/data"), OsErrors::kReadOnly,
                  Say("只读文件系统", "read-only file system")},
         }) {
        SCOPED_TRACE(c.shown + " " + c.cause);
        fs::remove_all(workspace.Native("mdxData"));
        FaultyFileSystem faulty;
        faulty.FailCreateFolder(c.folder, c.error);
        platform::ScopedFileSystem scope(faulty);

        CommandResult result = workspace.Convert("site");

        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(
            result.err,
            ErrorLine(Say("无法创建输出文件夹：" + c.shown + "（" + c.cause + "）",
                          "Cannot create the output folder: " + c.shown + " (" + c.cause + ")")) +
                "\n");
        EXPECT_FALSE(workspace.Exists("mdxData/txt/coverted.txt"));
    }
}

// A read-only file system is not "access denied".
TEST(FaultTest, AReadOnlyFileSystemIsCalledSo) {
    Workspace workspace;
    workspace.Write(kSite);
    FaultyFileSystem faulty;
    faulty.FailOpen(u".part", OsErrors::kReadOnly);
    platform::ScopedFileSystem scope(faulty);

    CommandResult result = workspace.Convert("site");

    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find(Say("（只读文件系统）", " (read-only file system)")),
              std::string::npos)
        << result.err;
}

}  // namespace
}  // namespace folion::e2e
