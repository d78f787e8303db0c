// What a run or a dictionary build that died (kill -9, a crash, the power gone) leaves in the
// output folder: its files under temporary names. The next run, which holds the output folder,
// removes them, says so under -v, and leaves every other file there as it is, however alike its
// name; and while a run's dictionary is built, the folder stays that run's.
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "platform/FileSystem.h"
#include "tests/FaultyFileSystem.h"
#include "tests/e2e/Fixture.h"

namespace folion::e2e {
namespace {

using test::FaultyFileSystem;

const Tree kSite = {
    {"site/index.html",
     "<title>Home</title>\r\n<link rel=\"stylesheet\" href=\"s.css\">\r\n<body>\r\n"
     "<p><img src=\"p.png\"><a href=\"b.html\">B</a></p>\r\n"},
    {"site/b.html", "<title>B</title>\r\n<body>\r\n<h2 id=\"t\">Term</h2><p>b</p>\r\n"},
    {"site/s.css", "i { background: url(p.png) }"},
    {"site/p.png", "png"},
};

// `path`, as the program wrote it, relative to the workspace, with forward slashes.
std::string Relative(const Workspace& workspace, const std::u16string& path) {
    std::string relative = Utf8(path);
    std::string root = workspace.Typed("");
    std::replace(relative.begin(), relative.end(), '\\', '/');
    std::replace(root.begin(), root.end(), '\\', '/');
    EXPECT_EQ(relative.substr(0, root.size() + 1), root + "/");
    return relative.substr(root.size() + 1);
}

// The lines of `err` that tell of a removed file, sorted.
std::vector<std::string> RemovedLines(const std::string& err) {
    std::vector<std::string> lines;
    for (const std::string& line : SplitLines(err)) {
        if (line.find(Say("留下的文件", "left:")) != std::string::npos) lines.push_back(line);
    }
    return Sorted(lines);
}

std::string RemovedLine(const Workspace& workspace, const std::string& relative) {
    return WarningLine(Say("已删除未完成的转换或词典生成留下的文件：",
                           "Removed what an unfinished run or dictionary build left: ") +
                       workspace.Shown(relative));
}

// The files that a run with every step writes under temporary names, as a watched run shows
// them: those it created that are gone once it is done.
std::vector<std::string> TemporariesOfAWholeRun(const Workspace& workspace) {
    FaultyFileSystem watching;
    platform::ScopedFileSystem scope(watching);
    EXPECT_EQ(workspace.Convert("site", {"--keep-styles", "--mdx", "--keys-in-text"}).status, 0);
    std::vector<std::string> temporaries;
    for (const std::u16string& path : watching.Created()) {
        std::string relative = Relative(workspace, path);
        if (!workspace.Exists(relative)) temporaries.push_back(relative);
    }
    std::sort(temporaries.begin(), temporaries.end());
    temporaries.erase(std::unique(temporaries.begin(), temporaries.end()), temporaries.end());
    return temporaries;
}

TEST(LeftoversTest, ARunRemovesWhatDeadRunsAndBuildsLeftAndNothingElse) {
    Workspace workspace;
    workspace.Write(kSite);
    std::vector<std::string> temporaries = TemporariesOfAWholeRun(workspace);
    // The run's source text, a copy in the data folder, the text with its keys, the dictionary.
    for (const char* folder : {"mdxData/txt/", "mdxData/data/", "mdxData/site."}) {
        EXPECT_TRUE(std::any_of(temporaries.begin(), temporaries.end(),
                                [&](const std::string& path) { return path.starts_with(folder); }))
            << "no temporary file in " << folder;
    }
    // Files of the user's whose names are alike: none of them is a name a run or a build gives.
    const Tree own = {
        {"mdxData/txt/coverted.txt.part", "mine"},
        {"mdxData/txt/coverted.txt.1a2b3c4d.partial", "mine"},
        {"mdxData/txt/coverted.txt.1A2B3C4D.part", "mine"},
        {"mdxData/txt/notes.part", "mine"},
        {"mdxData/data/folion-copy.tmp", "mine"},
        {"mdxData/data/.folion-copy.tmp.bak", "mine"},
        {"mdxData/site.mdx.earlier", "mine"},
        {"mdxData/site.mdx.part.bak", "mine"},
        {"mdxData/readme.part", "mine"},
    };
    workspace.Write(own);
    const std::string dictionary = workspace.ReadFile("mdxData/site.mdx");

    for (bool verbose : {true, false}) {
        SCOPED_TRACE(verbose ? "-v" : "without -v");
        for (const std::string& path : temporaries)
            workspace.WriteFile(path, "left by a killed run");

        CommandResult run = workspace.Convert(
            "site", verbose ? std::vector<std::string>{"-v"} : std::vector<std::string>{});

        EXPECT_EQ(run.status, 0);
        for (const std::string& path : temporaries)
            EXPECT_FALSE(workspace.Exists(path)) << path;
        for (const auto& [path, bytes] : own)
            EXPECT_EQ(workspace.ReadFile(path), bytes) << path;
        EXPECT_EQ(workspace.ReadFile("mdxData/site.mdx"), dictionary);
        if (verbose) {
            std::vector<std::string> expected;
            for (const std::string& path : temporaries)
                expected.push_back(RemovedLine(workspace, path));
            EXPECT_EQ(RemovedLines(run.err), Sorted(expected));
        } else {
            EXPECT_EQ(run.err, "");
        }
    }
}

// A file of the tree may have the copies' passing name: its copy in the data folder is its own,
// and a run that died while that file was in the tree made its copies under the next name.
TEST(LeftoversTest, ACopyThatHasThePassingNameAsItsDataNameStays) {
    Workspace workspace;
    workspace.Write({
        {"site/index.html", "<title>Home</title>\r\n"},
        {"site/.folion-copy.tmp", "the user's"},
        {"mdxData/data/.folion-copy.tmp", "an earlier copy"},
        {"mdxData/data/.folion-copy~2.tmp", "left by a killed run"},
    });

    CommandResult run = workspace.Convert("site", {"-v"});

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(workspace.ReadFile("mdxData/data/.folion-copy.tmp"), "the user's");
    EXPECT_FALSE(workspace.Exists("mdxData/data/.folion-copy~2.tmp"));
    EXPECT_EQ(RemovedLines(run.err),
              std::vector<std::string>{RemovedLine(workspace, "mdxData/data/.folion-copy~2.tmp")});
}

// The dictionary is built from the output folder after the run: a second run there meanwhile
// would change what the build reads, and take the build's files for a dead one's.
TEST(LeftoversTest, TheOutputFolderStaysTheRunsWhileItsDictionaryIsBuilt) {
    Workspace workspace;
    workspace.Write(kSite);
    workspace.Write({{"sibling/s.html", "<title>S</title>"}});
    std::thread::id commandThread = std::this_thread::get_id();
    std::vector<CommandResult> during;
    CapturingConsole console;
    // The build asks for stops from its own threads too: the second run starts on this one.
    console.whileRunning = [&] {
        if (!during.empty() || std::this_thread::get_id() != commandThread ||
            !workspace.Exists("mdxData/txt/coverted.txt"))
            return;
        during.push_back(workspace.Convert("sibling"));
    };

    CommandResult first = workspace.Convert("site", {"--mdx"}, console);

    EXPECT_EQ(first.status, 0);
    ASSERT_EQ(during.size(), 1u) << "the build never asked for a stop";
    EXPECT_EQ(during[0].status, 2);
    EXPECT_EQ(during[0].err,
              ErrorLine(Say("另一个转换正在使用输出文件夹 " + workspace.Shown("mdxData") +
                                "，请等它结束后再试。",
                            "Another conversion is using the output folder " +
                                workspace.Shown("mdxData") + "; try again when it has finished.")) +
                  "\n");
    EXPECT_TRUE(workspace.Exists("mdxData/site.mdx"));
    EXPECT_EQ(workspace.Convert("sibling").status, 0)
        << "the lock goes once the dictionary is built";
}

}  // namespace
}  // namespace folion::e2e
