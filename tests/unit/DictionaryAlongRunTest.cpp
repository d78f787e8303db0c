// A dictionary read while its source text is being written: handed over in pieces of any size
// (a UTF-16 unit split between two of them), it must give the very files that a build of the
// finished text gives, fail on the same line, and leave nothing behind when it is dropped.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "mdx/DictionaryBuild.h"
#include "tests/TestText.h"
#include "tests/unit/TempFolder.h"

namespace folion::mdx {
namespace {

using test::TempFolder;
using test::Utf16LeWithMark;

class Problems : public BuildListener {
public:
    void OnProblem(const BuildProblem& problem) override { kinds.push_back(problem.kind); }
    std::vector<BuildProblemKind> kinds;
};

// Entries with a no-break space (an alias), a key over 255 bytes (a warning) and a picture.
std::string SourceText() {
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "word " + std::to_string(i) + "\r\n<p>body of " + std::to_string(i) +
                " <img src=\"a.png\"></p>\r\nsecond line\r\n</>\r\n";
    text +=
        "no\xC2\xA0"
        "break\r\n<p>x</p>\r\n</>\r\n";
    text += std::string(300, 'k') + "\r\n<p>long</p>\r\n</>\r\n";
    return text;
}

DictionaryRequest RequestIn(const TempFolder& folder, const std::u16string& output) {
    folder.makeFolder(output);
    DictionaryRequest request;
    request.sourceText = WideText(folder.pathOf(u"coverted.txt"));
    request.dataFolder = WideText(folder.pathOf(u"data"));
    request.outputFolder = WideText(folder.pathOf(output));
    request.name = u"site";
    request.title = u"Site";
    return request;
}

// Feeds `text` in pieces of `pieceSize` bytes and finishes the build.
DictionaryResult BuildAlong(const TempFolder& folder, const DictionaryRequest& request,
                            const std::string& text, std::size_t pieceSize, Problems& problems) {
    DictionaryAlongRun build(WideText(folder.pathOf(u"scratch.entries")));
    for (std::size_t at = 0; at < text.size(); at += pieceSize)
        build.Add(std::string_view(text).substr(at, pieceSize));
    return build.Finish(request, problems);
}

TEST(DictionaryAlongRunTest, GivesTheFilesOfTheFinishedTextWhateverThePieces) {
    for (bool wide : {true, false}) {
        SCOPED_TRACE(wide ? "UTF-16" : "UTF-8");
        TempFolder folder;
        std::string text = wide ? Utf16LeWithMark(SourceText()) : SourceText();
        folder.write(u"coverted.txt", text);
        folder.makeFolder(u"data");
        folder.write(u"data\\a.png", "picture");
        Problems packProblems;
        DictionaryResult packed = BuildDictionary(RequestIn(folder, u"packed"), packProblems);
        ASSERT_TRUE(packed.built);
        EXPECT_EQ(packed.aliases, 1);
        for (std::size_t pieceSize : {std::size_t{1}, std::size_t{3}, std::size_t{4097}}) {
            SCOPED_TRACE(pieceSize);
            std::u16string output = u"along" + std::u16string(1, u'0' + pieceSize % 10);
            Problems problems;
            DictionaryResult along =
                BuildAlong(folder, RequestIn(folder, output), text, pieceSize, problems);
            ASSERT_TRUE(along.built);
            EXPECT_EQ(along.entries, packed.entries);
            EXPECT_EQ(problems.kinds, packProblems.kinds);
            EXPECT_TRUE(folder.read(output + u"\\site.mdx") == folder.read(u"packed\\site.mdx"));
            EXPECT_TRUE(folder.read(output + u"\\site.mdd") == folder.read(u"packed\\site.mdd"));
        }
        EXPECT_FALSE(std::filesystem::exists(folder.nativeOf(u"scratch.entries")));
    }
}

TEST(DictionaryAlongRunTest, BadTextFailsOnItsLineAndADroppedBuildLeavesNothing) {
    TempFolder folder;
    std::string text = "one\r\nbody\r\n</>\r\ntwo\r\nbody\r\n";
    Problems problems;
    DictionaryResult result = BuildAlong(folder, RequestIn(folder, u"out"), text, 5, problems);
    EXPECT_FALSE(result.built);
    EXPECT_EQ(result.failure.kind, BuildProblemKind::UnterminatedEntry);
    EXPECT_EQ(result.failure.line, 4);
    EXPECT_TRUE(std::filesystem::is_empty(folder.nativeOf(u"out")));

    {
        // The run that wrote the text failed halfway: the build is dropped unfinished.
        DictionaryAlongRun dropped(WideText(folder.pathOf(u"scratch.entries")));
        dropped.Add(SourceText());
    }
    EXPECT_FALSE(std::filesystem::exists(folder.nativeOf(u"scratch.entries")));
}

// The run names the data files it will copy; their blocks are written from the tree meanwhile.
// They are taken only when the data folder ends up holding exactly those files: else the folder
// is packed after the run. Either way the .mdd is that of the data folder.
TEST(DictionaryAlongRunTest, TakesTheDataBlocksOnlyWhenTheDataFolderHoldsWhatWasPlanned) {
    struct Case {
        const char* name;
        bool copyAll;   // the run copies every planned file
        bool dropped;   // the run says one copy failed
        bool inMaking;  // a copy lies in the folder under a name of the run's own for a while
        bool packedAlong;
    } cases[] = {
        {"every file copied", true, false, false, true},
        {"a copy failed and was said to", true, true, false, false},
        {"a file never reached the folder", false, false, false, false},
        {"a copy was in the making meanwhile", true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        folder.write(u"coverted.txt", SourceText());
        folder.makeFolder(u"tree");
        folder.write(u"tree\\a.png", "picture a");
        folder.write(u"tree\\b.css", std::string(200000, 'b'));
        folder.makeFolder(u"data");
        folder.write(u"data\\b.css", "older b");  // an earlier run's copy
        folder.write(u"data\\old.gif", "earlier");

        DictionaryAlongRun build(WideText(folder.pathOf(u"scratch.entries")));
        build.Add(SourceText());
        PlannedData plan{WideText(folder.pathOf(u"data")), {}};
        for (const char16_t* name : {u"a.png", u"b.css"})
            plan.files.push_back({WideText(folder.pathOf(u"tree\\" + std::u16string(name))), name});
        build.PlanData(std::move(plan));
        // What the run does meanwhile.
        if (c.inMaking) folder.write(u"data\\.copy", "half of b");
        folder.write(u"data\\b.css", folder.read(u"tree\\b.css"));
        if (c.copyAll) folder.write(u"data\\a.png", folder.read(u"tree\\a.png"));
        if (c.inMaking) std::filesystem::remove(folder.nativeOf(u"data\\.copy"));
        if (c.dropped) build.DropData();
        Problems problems;
        DictionaryResult along = build.Finish(RequestIn(folder, u"along"), problems);
        ASSERT_TRUE(along.built);
        EXPECT_EQ(along.dataPackedAlong, c.packedAlong);

        Problems packProblems;
        ASSERT_TRUE(BuildDictionary(RequestIn(folder, u"packed"), packProblems).built);
        EXPECT_TRUE(folder.read(u"along\\site.mdd") == folder.read(u"packed\\site.mdd"));
        EXPECT_TRUE(folder.read(u"along\\site.mdx") == folder.read(u"packed\\site.mdx"));
        EXPECT_FALSE(std::filesystem::exists(folder.nativeOf(u"scratch.entries.data")));
    }
}

}  // namespace
}  // namespace folion::mdx
