// The source folder as the user types it: relative or absolute, with either slash, with a
// trailing separator or ".." steps, the output always lands in the parent of the folder meant;
// an empty or a missing path creates nothing.
#include "tests/e2e/Fixture.h"

namespace folion::e2e {
namespace {

// Each test builds its own workspace from this tree, runs the converter on one or more typed
// paths, then lists the folders to find output in a wrong place. Tests that call RunCommand with
// relative paths set the current folder first. The tree holds one page and one other file, so a
// good run on "site" gives one entry and one copied file, "note.txt", without its "sub" folder.
const Tree kSite = {
    {"site/index.html", "<title>Index</title>\n<body>\n<p>hello</p>\n</body>\n"},
    {"site/sub/note.txt", "note"},
};
const std::string kDictionary = Entry({"Index", "<p>hello</p>"});

// A mistaken path puts "mdxData" at the root of the drive: it must not appear there.
class DriveRootWatch {
public:
    // Whether the folder exists is noted before any run, so one that was already there is neither
    // reported nor deleted.
    explicit DriveRootWatch(const Workspace& workspace)
        : m_path(workspace.Root().root_path() / "mdxData"), m_existed(fs::exists(m_path)) {}
    // The check runs when the test's scope ends, after all its runs. The error code keeps a failed
    // removal from throwing out of the destructor.
    ~DriveRootWatch() {
        if (m_existed || !fs::exists(m_path)) return;
        ADD_FAILURE() << "a run created " << m_path.string();
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }

private:
    // Must stay declared before m_existed, whose initializer reads it.
    fs::path m_path;
    bool m_existed;
};

TEST(TypedPathTest, EveryFormOfTheSamePathGivesTheSameOutputBesideIt) {
    Workspace workspace;
    workspace.Write(kSite);
    // POSIX resolves "other/.." only when "other" exists, so the forms that step through it need a
    // real folder.
    workspace.MakeFolder("other");
    DriveRootWatch driveRoot(workspace);
    CurrentFolder current(workspace.Root());

    std::string absolute = workspace.Typed("site");
    // The eighth form climbs above the workspace and comes back by name: "other", up to the root,
    // up to the root's parent, then down through the root's own name to "site".
    std::vector<std::string> forms = {
        "site",
        "./site",
        "site/",
        "site//",
        "site\\",
        "other/../site",
        "./other/.././site/.",
        "other/../../" + Utf8(workspace.Root().filename().u16string()) + "/site/",
        absolute,
        absolute + "/",
        absolute + "\\",
        absolute + "/./../site",
    };
#ifndef _WIN32
    // Typed on POSIX with backslashes, as the program takes every path.
    std::string backslashed = absolute;
    // For example, "/tmp/w/site" becomes "\tmp\w\site".
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    forms.push_back(backslashed);
#endif
    for (const std::string& typed : forms) {
        SCOPED_TRACE(typed);
        // The output of the previous form is removed, or a run that wrote elsewhere would pass on
        // what was left behind.
        fs::remove_all(workspace.Native("mdxData"));

        CommandResult result = RunCommand({typed});

        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, Summary(workspace, 1, 1, 1, "", 1)) << "the paths shown are prepared";
        // Output placed beside the wrong folder would show up as an extra name here, or inside the
        // source in the next check.
        EXPECT_EQ(workspace.Names(), (std::vector<std::string>{"mdxData", "other", "site"}));
        EXPECT_EQ(workspace.Names("site"), (std::vector<std::string>{"index.html", "sub"}));
        if (workspace.Exists("mdxData/txt/coverted.txt")) {
            EXPECT_EQ(workspace.Dictionary(), kDictionary);
        }
        EXPECT_EQ(workspace.DataFiles(),
                  (std::map<std::string, std::string>{{"note.txt", "note"}}));
    }
}

TEST(TypedPathTest, ASubfolderGetsItsOutputInItsParentFolder) {
    Workspace workspace;
    workspace.Write(kSite);

    CommandResult result = workspace.Convert("site/sub/");

    EXPECT_EQ(result.status, 0);
    // The source is "site/sub", so its parent "site" receives the output, not the workspace root.
    EXPECT_EQ(workspace.Names("site"), (std::vector<std::string>{"index.html", "mdxData", "sub"}));
    EXPECT_EQ(workspace.OutputBytes("site"), "") << "no page, no line";
    EXPECT_EQ(workspace.DataFiles("site"),
              (std::map<std::string, std::string>{{"note.txt", "note"}}));
}

TEST(TypedPathTest, AnEmptyPathAsksForOneAndCreatesNothing) {
    Workspace workspace;
    workspace.Write(kSite);
    DriveRootWatch driveRoot(workspace);
    // Standing inside "site" makes a wrong reading visible: were "" taken as ".", "mdxData" would
    // appear beside "site" and fail the check of the root's names.
    CurrentFolder current(workspace.Native("site"));

    CommandResult result = RunCommand({""});

    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, ErrorLine(Say("请输入源文件夹的路径。",
                                        "Please type the path of the source folder.")) +
                              "\n");
    EXPECT_EQ(workspace.Names(), std::vector<std::string>{"site"});
    EXPECT_EQ(workspace.Names("site"), (std::vector<std::string>{"index.html", "sub"}));
}

TEST(TypedPathTest, APathThatIsNoFolderIsNamedAsTypedAndNothingIsCreated) {
    Workspace workspace;
    workspace.Write(kSite);
    DriveRootWatch driveRoot(workspace);
    CurrentFolder current(workspace.Root());
    // The typed text is appended unchanged, so "site/../missing" must come back with its ".." and
    // not as "missing".
    auto missing = [](const std::string& typed) {
        return Say("找不到源文件夹：", "Source folder not found: ") + typed;
    };
    auto notAFolder = [](const std::string& typed) {
        return Say("源路径不是文件夹：", "The source is not a folder: ") + typed;
    };

    for (const auto& [typed, message] : std::vector<std::pair<std::string, std::string>>{
             {"missing", missing("missing")},
             {"site/missing/", missing("site/missing/")},
             {"site/../missing", missing("site/../missing")},
             {workspace.Typed("missing") + "/", missing(workspace.Typed("missing") + "/")},
             {"site/index.html/x", missing("site/index.html/x")},
             // A file is there, but it is not a folder: said so, not "not found".
             {"./site/index.html", notAFolder("./site/index.html")},
             {workspace.Typed("site/sub/note.txt"),
              notAFolder(workspace.Typed("site/sub/note.txt"))},
         }) {
        SCOPED_TRACE(typed);
        CommandResult result = RunCommand({typed});

        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, ErrorLine(message) + "\n");
        // Checked after every path, so the trace names the first one that left something behind.
        EXPECT_EQ(workspace.Names(), std::vector<std::string>{"site"});
        EXPECT_EQ(workspace.Names("site"), (std::vector<std::string>{"index.html", "sub"}));
    }
}

}  // namespace
}  // namespace folion::e2e
