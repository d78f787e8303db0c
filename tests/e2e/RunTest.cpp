// A whole run on a small site: the exact bytes of the dictionary source text, the flat data
// folder, the summary, and what a second run or a UTF-8 run over the same tree gives.
#include <chrono>

#include "tests/e2e/Fixture.h"

namespace folion::e2e {
namespace {

const Tree kSite = {
    {"site/index.html",
     "<html>\r\n<head>\r\n<title>Home</title>\r\n</head>\r\n<body>\r\n<h1>Welcome</h1>\r\n"
     "<p><a href=\"sub/page.html#part\">Page</a></p>\r\n<img src=\"img/logo.png\">\r\n"
     "</body>\r\n</html>\r\n"},
    {"site/img/logo.png", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)},
    {"site/style.css", "p { color: red }\n"},
    {"site/sub/page.html",
     "<title>A page</title>\n<body>\n<p>中文</p>\n"
     "<link href=\"../style.css\" rel=\"stylesheet\">\n</body>\n"},
};

// Pages without a mark are read in the ANSI code page. The tests run in the C locale, for which
// POSIX takes UTF-8; a Windows machine has its own, so it is named there.
std::vector<std::string> WithPageEncoding(std::vector<std::string> options = {}) {
#ifdef _WIN32
    options.insert(options.begin(), {"--encoding", "UTF-8"});
#endif
    return options;
}

// In the POSIX listing order: img/, index.html, style.css, sub/.
const std::string kDictionary =
    Entry({"Home", "<h1>Welcome</h1>", "<p><a href=\"entry://A page#part\">Page</a></p>",
           "<img src=\"logo.png\">"}) +
    Entry({"A page", "<p>中文</p>", "<link href=\"style.css\" rel=\"stylesheet\">"});

TEST(RunTest, WritesTheDictionaryAndTheDataFolderBesideTheSource) {
    Workspace workspace;
    workspace.Write(kSite);

    CommandResult result = workspace.Convert("site", WithPageEncoding());

    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, Summary(workspace, 2, 2, 2));

    std::string bytes = workspace.OutputBytes();
    // The mark, then UTF-16LE, with CR LF as 0D 00 0A 00.
    EXPECT_EQ(bytes.substr(0, 14), std::string("\xFF\xFEH\0o\0m\0e\0\r\0\n\0", 14));
    EXPECT_NE(bytes.find("\x2D\x4E\x87\x65"), std::string::npos) << "中文 in UTF-16LE";
    ExpectEntries(FromUtf16Le(bytes.substr(2)), SplitEntries(kDictionary));
#ifndef _WIN32
    EXPECT_EQ(bytes, Utf16LeWithMark(kDictionary));
#endif

    EXPECT_EQ(workspace.DataFiles(), (std::map<std::string, std::string>{
                                         {"logo.png", std::string(kSite[1].second)},
                                         {"style.css", "p { color: red }\n"},
                                     }));
    // Nothing but the two output folders, and no temporary file left behind.
    EXPECT_EQ(workspace.Names(), (std::vector<std::string>{"mdxData", "site"}));
    EXPECT_EQ(workspace.Names("mdxData"), (std::vector<std::string>{"data", "txt"}));
    EXPECT_EQ(workspace.Names("mdxData/txt"), std::vector<std::string>{"coverted.txt"});
    EXPECT_FALSE(workspace.Exists("site/mdxData"));
}

// A copy that holds its file's bytes already is left as it is; one that does not, even of the
// same size, is replaced.
TEST(RunTest, ASecondRunGivesTheSameOutputAndReplacesStaleDataFiles) {
    Workspace workspace;
    workspace.Write(kSite);
    ASSERT_EQ(workspace.Convert("site", WithPageEncoding()).status, 0);
    std::string first = workspace.OutputBytes();
    workspace.WriteFile("mdxData/data/style.css", "p { color: tan }\n");
    const fs::file_time_type earlier = fs::file_time_type::clock::now() - std::chrono::hours(24);
    fs::last_write_time(workspace.Native("mdxData/data/logo.png"), earlier);
    fs::last_write_time(workspace.Native("mdxData/data/style.css"), earlier);

    CommandResult second = workspace.Convert("site", WithPageEncoding());

    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.err, "") << "the data folder's own files must not collide with the tree's";
    EXPECT_EQ(second.out, Summary(workspace, 2, 2, 2));
    EXPECT_EQ(workspace.OutputBytes(), first);
    EXPECT_EQ(workspace.ReadFile("mdxData/data/style.css"), "p { color: red }\n");
    // File systems keep times to their own precision: wine's to the second.
    auto isEarlier = [&](std::string_view relative) {
        auto apart = fs::last_write_time(workspace.Native(relative)) - earlier;
        return apart < std::chrono::seconds(2) && apart > -std::chrono::seconds(2);
    };
    EXPECT_FALSE(isEarlier("mdxData/data/style.css"));
    EXPECT_TRUE(isEarlier("mdxData/data/logo.png"));
    EXPECT_EQ(workspace.ReadFile("mdxData/data/logo.png"), kSite[1].second);
    EXPECT_EQ(workspace.Names("mdxData/txt"), std::vector<std::string>{"coverted.txt"});
    EXPECT_EQ(workspace.Names("mdxData/data"), (std::vector<std::string>{"logo.png", "style.css"}));
}

TEST(RunTest, Utf8OutputHasTheSameLinesWithoutAMark) {
    Workspace workspace;
    workspace.Write(kSite);

    CommandResult result = workspace.Convert("site", WithPageEncoding({"--utf8"}));

    EXPECT_EQ(result.status, 0);
    std::string bytes = workspace.OutputBytes();
    EXPECT_EQ(bytes.substr(0, 6), "Home\r\n");
    ExpectEntries(bytes, SplitEntries(kDictionary));
}

TEST(RunTest, QuietRunPrintsNothing) {
    Workspace workspace;
    workspace.Write(kSite);

    for (const char* quiet : {"-q", "--quiet"}) {
        CapturingConsole terminal;
        terminal.terminal = true;
        CommandResult result = workspace.Convert("site", WithPageEncoding({quiet}), terminal);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(workspace.Dictionary().size(), kDictionary.size());
    }
}

TEST(RunTest, ProgressOnATerminalIsOneLineClearedAtTheEnd) {
    Workspace workspace;
    workspace.Write(kSite);
    CapturingConsole terminal;
    terminal.terminal = true;

    CommandResult result = workspace.Convert("site", WithPageEncoding(), terminal);

    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, Summary(workspace, 2, 2, 2));
    ASSERT_FALSE(result.err.empty());
    EXPECT_EQ(result.err.front(), '\r');
    // The tree is listed first, so the line shows the files done of all of them.
    EXPECT_TRUE(result.err.starts_with(Say("\r已处理文件 1/4 个（", "\r1/4 files handled (")))
        << result.err;
    EXPECT_EQ(result.err.back(), '\r') << "the line is blanked before the summary";
    EXPECT_EQ(result.err.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace folion::e2e
