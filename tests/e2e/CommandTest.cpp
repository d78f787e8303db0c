// The command itself: its options and usage errors, and runs that cannot start or do not
// finish, which must leave the last good dictionary source text as it was.
#include "tests/FaultyFileSystem.h"
#include "tests/e2e/Fixture.h"

namespace folion::e2e {
namespace {

// Runs the command against small trees in a Workspace and compares its exit status, its two output
// streams and the files left behind. The tests of failing runs over an earlier result share a
// pattern: one good conversion, its bytes kept aside, then a run made to stop by a console that
// interrupts or a file system that refuses, and the bytes compared again. Statuses separate the
// cases: 0 for success, 2 for usage errors and output failures, 130 for an interruption. The
// shared tree mixes two pages with two data files, so a run has both kinds to work through.
const Tree kSite = {
    {"site/a.html", "<title>A</title>\r\n<body>\r\n<p>a</p>\r\n"},
    {"site/b.png", "b"},
    {"site/c.html", "<title>C</title>\r\n"},
    {"site/d.css", "d"},
};

// Help wins wherever it stands: the last two argument lists also name a source, before or after
// the option, and the folder listing at the end proves that neither started a conversion.
TEST(CommandTest, HelpAndVersionGoToStandardOutput) {
    Workspace workspace;
    workspace.Write(kSite);

    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--help"}, std::vector<std::string>{"-h"},
          std::vector<std::string>{"--help", workspace.Typed("site")},
          std::vector<std::string>{workspace.Typed("site"), "--help"}}) {
        CommandResult help = RunCommand(arguments);
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.err, "");
        EXPECT_TRUE(help.out.starts_with(Say("用法：folion", "Usage: folion"))) << help.out;
        for (const char* option : {"--encoding", "--utf8", "--keep-styles", "--used-files-only",
                                   "-q", "--quiet", "-v", "--verbose", "--help", "--version",
                                   "--mdx", "--pack", "--name", "--title", "--description"}) {
            EXPECT_NE(help.out.find(option), std::string::npos) << option;
        }
    }

    CommandResult version = RunCommand({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.err, "");
    EXPECT_TRUE(version.out.starts_with("folion ")) << version.out;
    EXPECT_TRUE(version.out.ends_with("\n"));

    EXPECT_EQ(workspace.Names(), std::vector<std::string>{"site"}) << "nothing was converted";
}

TEST(CommandTest, UsageErrorsPointToHelpAndCreateNothing) {
    Workspace workspace;
    workspace.Write(kSite);
    std::string site = workspace.Typed("site");

    // In order: no arguments, an option but no source, an unknown long option, an unknown short
    // one, two sources, and an option whose value is absent.
    for (const std::vector<std::string>& arguments : {
             std::vector<std::string>{},
             std::vector<std::string>{"-q"},
             std::vector<std::string>{"--bogus", site},
             std::vector<std::string>{"-x", site},
             std::vector<std::string>{site, site},
             std::vector<std::string>{site, "--encoding"},
         }) {
        // The empty list has no front(), so it needs a label of its own.
        SCOPED_TRACE(arguments.empty() ? "(none)" : arguments.front());
        CommandResult result = RunCommand(arguments);

        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(result.err.starts_with(ErrorLine(""))) << result.err;
        // Only the opening of the message and the pointer to help are compared, so the wording
        // between them may change freely.
        EXPECT_NE(result.err.find("folion --help"), std::string::npos) << result.err;
        EXPECT_EQ(workspace.Names(), std::vector<std::string>{"site"});
    }
}

TEST(CommandTest, AnUnknownEncodingStopsBeforeAnythingIsCreated) {
    Workspace workspace;
    workspace.Write(kSite);

    // An empty value after "=" is refused like an unknown name; it does not fall back to a default
    // encoding.
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--encoding", "NO-SUCH-CODE"},
          std::vector<std::string>{"--encoding="}}) {
        CommandResult result = workspace.Convert("site", options);

        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(result.err.starts_with(ErrorLine(""))) << result.err;
        EXPECT_EQ(workspace.Names(), std::vector<std::string>{"site"});
    }
    // The message must repeat the rejected name. This is checked outside the loop because the
    // "--encoding=" case has no name to look for.
    EXPECT_NE(workspace.Convert("site", {"--encoding", "NO-SUCH-CODE"}).err.find("NO-SUCH-CODE"),
              std::string::npos);
}

TEST(CommandTest, OptionsMayComeAfterTheSourceAndDashesEndThem) {
    Workspace workspace;
    workspace.Write(kSite);
    // A source folder whose name is also an option, for the "--" case below.
    workspace.Write({{"-v/x.html", "<title>X</title>"}});

    CommandResult after = RunCommand({workspace.Typed("site"), "-q"});
    EXPECT_EQ(after.status, 0);
    EXPECT_EQ(after.out, "");

    // The argument has to be exactly "-v" to be mistaken for an option, so it must be a relative
    // path, and that resolves only from the workspace root.
    CurrentFolder current(workspace.Root());
    CommandResult dashed = RunCommand({"-q", "--", "-v"});
    EXPECT_EQ(dashed.status, 0);
    EXPECT_EQ(dashed.err, "");
    // Had "-v" been read as an option, the run would have lacked a source and ended with 2. The
    // single entry X also shows that this run replaced the entries A and C of the one before.
    EXPECT_EQ(workspace.Dictionary(), Entry({"X"}));
}

// The dictionary source text is written to a temporary file and put in place only when the
// walk has completed: a run that fails or is interrupted keeps the last good one.
TEST(CommandTest, AnInterruptedRunKeepsTheLastGoodOutput) {
    Workspace workspace;
    workspace.Write(kSite);
    ASSERT_EQ(workspace.Convert("site").status, 0);
    const std::string good = workspace.OutputBytes();
    // A fifth file makes a completed run produce different bytes. Without it, comparing with the
    // good output could not tell an untouched file from a rewritten one.
    workspace.WriteFile("site/e.html", "<title>E</title>");

    // The first question comes while the one folder is listed, the others before each file.
    for (int allowed : {0, 1, 2, 4, 5}) {
        SCOPED_TRACE(allowed);
        CapturingConsole console;
        // With 0 the run stops during the listing; with 1 it stops before the first file; with 5
        // the listing and four files pass and it stops before the fifth. A value of 6 would let
        // the run finish.
        console.interruptAfter = allowed;
        std::vector<std::string> whileRunning;
        console.whileRunning = [&] {
            EXPECT_EQ(workspace.OutputBytes(), good) << "the last good output is never touched";
            // Each call overwrites the list, so what is checked after the run is the folder as the
            // last call saw it.
            whileRunning = workspace.Names("mdxData/txt");
        };

        CommandResult result = workspace.Convert("site", {}, console);

        EXPECT_EQ(result.status, 130);
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(result.err.starts_with(ErrorLine(""))) << result.err;
        EXPECT_NE(result.err.find("coverted.txt"), std::string::npos) << result.err;
        EXPECT_EQ(workspace.OutputBytes(), good);
        // Stopped during the listing, the run has not yet created its temporary file, so
        // coverted.txt is alone.
        EXPECT_EQ(whileRunning.size(), allowed == 0 ? 1u : 2u)
            << "a temporary file beside coverted.txt once the files are converted";
        EXPECT_EQ(workspace.Names("mdxData/txt"), std::vector<std::string>{"coverted.txt"})
            << "the temporary file is removed";
    }

    // The interrupted runs must not hinder a later one: with no interruption, page E finally
    // appears.
    CommandResult finished = workspace.Convert("site");
    EXPECT_EQ(finished.status, 0);
    ExpectEntries(workspace.Dictionary(), {Entry({"A", "<p>a</p>"}), Entry({"C"}), Entry({"E"})});
}

TEST(CommandTest, AnInterruptedFirstRunLeavesNoDictionary) {
    Workspace workspace;
    workspace.Write(kSite);
    CapturingConsole console;
    // The listing and one file pass, so the run stops with work already done, and still no partial
    // dictionary may appear.
    console.interruptAfter = 2;

    CommandResult result = workspace.Convert("site", {}, console);

    EXPECT_EQ(result.status, 130);
    EXPECT_EQ(workspace.Names("mdxData/txt"), std::vector<std::string>{});
}

TEST(CommandTest, AnOutputThatCannotBeCreatedKeepsTheLastGoodOne) {
    Workspace workspace;
    workspace.Write(kSite);
    ASSERT_EQ(workspace.Convert("site").status, 0);
    const std::string good = workspace.OutputBytes();
    test::FaultyFileSystem faulty;
    // The fault matches the temporary file by its ".part" name. It is installed only after the
    // good run, which needs the real file system.
    faulty.FailOpen(u".part", test::OsErrors::kAccessDenied);
    // Declared after the faulty file system so that it is destroyed first, while the object it
    // refers to still exists.
    platform::ScopedFileSystem scope(faulty);

    CommandResult result = workspace.Convert("site");

    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(
        result.err.starts_with(ErrorLine(Say("创建文件失败！", "Could not create the file!"))))
        << result.err;
    EXPECT_NE(result.err.find(Say("（拒绝访问）", " (access denied)")), std::string::npos)
        << result.err;
    // The first line break is also the last character, so the message has no second line.
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line";
    EXPECT_EQ(workspace.OutputBytes(), good);
}

TEST(CommandTest, AnOutputFolderThatIsAFileGivesTheCreateMessage) {
    Workspace workspace;
    workspace.Write(kSite);
    // A plain file stands where the output folder belongs, so creation fails without any simulated
    // fault.
    workspace.WriteFile("mdxData/txt", "in the way");

    CommandResult result = workspace.Convert("site");

    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(
        result.err.starts_with(ErrorLine(Say("创建文件失败！", "Could not create the file!"))))
        << result.err;
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line";
    EXPECT_EQ(workspace.ReadFile("mdxData/txt"), "in the way");
}

// A write error in the middle of a run: the disk fills up at a chosen byte of the temporary file.
TEST(CommandTest, AWriteErrorStopsTheRunAndKeepsTheLastGoodOutput) {
    Workspace workspace;
    workspace.Write(kSite);
    ASSERT_EQ(workspace.Convert("site").status, 0);
    const std::string good = workspace.OutputBytes();
    workspace.WriteFile("site/e.html", "<title>E</title>");
    test::FaultyFileSystem faulty;
    faulty.FailWriteAfter(u".part", 7, test::OsErrors::kDiskFull);
    platform::ScopedFileSystem scope(faulty);

    CommandResult result = workspace.Convert("site");

    // The temporary name is not known beforehand, so it is taken from the record of created files.
    // The assertion also protects front() from an empty list.
    ASSERT_EQ(faulty.Created().size(), 1u);
    std::string temporary = Utf8(faulty.Created().front());
#ifndef _WIN32
    // The recorded path has backslashes, while the message shows the path with slashes on this
    // platform.
    std::replace(temporary.begin(), temporary.end(), '\\', '/');
#endif
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    // The whole text is compared here, because it must name the file, give the cause and say that
    // the earlier output remains.
    EXPECT_EQ(result.err,
              ErrorLine(Say("写入文件失败：" + temporary +
                                "（磁盘空间不足）。转换未完成，原有的 coverted.txt 保持不变。",
                            "Cannot write the file " + temporary +
                                " (disk full). The conversion did not finish; the earlier "
                                "coverted.txt is kept as it was.")) +
                  "\n");
    EXPECT_EQ(workspace.OutputBytes(), good);
    EXPECT_EQ(workspace.Names("mdxData/txt"), std::vector<std::string>{"coverted.txt"});
}

}  // namespace
}  // namespace folion::e2e
