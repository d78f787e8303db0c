// Faults met while the dictionary is built, injected through the file system seam: what the
// README promises of a build that fails (the earlier dictionary as it was, byte for byte) and of
// data files that cannot be read or change while the run goes on (the .mdd is the data folder).
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <thread>

#include "platform/FileSystem.h"
#include "tests/FaultyFileSystem.h"
#include "tests/MdxFileReader.h"
#include "tests/e2e/Fixture.h"

namespace folion::e2e {
namespace {

using test::FaultyFileSystem;
using test::OsErrors;

// Pictures big enough that the .mdd is written in more than one piece, and that no compression
// makes small: bytes of a simple generator, started from `seed`.
std::string Picture(char seed) {
    std::string bytes(300000, '\0');
    std::uint32_t state = static_cast<unsigned char>(seed) * 2654435761u + 1;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

Tree Site() {
    return {
        {"site/index.html", "<title>Words</title>\r\n<body>\r\n<p><img src=\"a.png\"></p>\r\n"},
        {"site/b.html", "<title>B</title>\r\n<body>\r\n<h2 id=\"x\">Term</h2><p>b</p>\r\n"},
        {"site/a.png", Picture('a')},
        {"site/c.png", Picture('c')},
    };
}

// The files of the .mdd, by key.
std::map<std::string, std::string> PackedFiles(const Workspace& workspace) {
    test::MdxFileContents mdd = test::ReadMdxFile(workspace.Native("mdxData/site.mdd"));
    std::map<std::string, std::string> files;
    for (std::size_t i = 0; i < mdd.keys.size(); ++i)
        files[FromUtf16Le(mdd.keys[i])] = mdd.records[i];
    return files;
}

// The build's own files that a failed build must not leave behind.
bool LeavesNoScratch(const Workspace& workspace) {
    for (const std::string& name : workspace.Names("mdxData")) {
        if (name.ends_with(".part") || name.ends_with(".earlier") || name.ends_with(".keys") ||
            name.ends_with(".entries"))
            return false;
    }
    for (const std::string& name : workspace.Names("mdxData/txt")) {
        if (name != "coverted.txt") return false;
    }
    return true;
}

// A build that cannot finish keeps the earlier dictionary, says why, and ends with status 2.
TEST(DictionaryFaultTest, AFailedBuildKeepsTheEarlierDictionaryByteForByte) {
    struct Case {
        const char* name;
        std::function<void(FaultyFileSystem&)> fault;
        std::string message;
    } cases[] = {
        {"disk full in the .mdx",
         [](FaultyFileSystem& f) { f.FailWriteAfter(u"site.mdx.part", 100, OsErrors::kDiskFull); },
         Say("磁盘空间不足", "disk full")},
        {"disk full in the .mdd",
         [](FaultyFileSystem& f) {
             f.FailWriteAfter(u"site.mdd.part", 200000, OsErrors::kDiskFull);
         },
         Say("磁盘空间不足", "disk full")},
        {"a data file fails to read half way",
         [](FaultyFileSystem& f) { f.FailReadAfter(u"c.png", 1000, OsErrors::kInputOutput); },
         Say("输入/输出错误", "input/output error")},
        {"the .mdx cannot take its place",
         [](FaultyFileSystem& f) { f.FailRename(u"\\site.mdx", OsErrors::kAccessDenied, 1); },
         Say("拒绝访问", "access denied")},
        {"the .mdd cannot take its place, after the .mdx has",
         [](FaultyFileSystem& f) { f.FailRename(u"\\site.mdd", OsErrors::kAccessDenied, 1); },
         Say("拒绝访问", "access denied")},
        {"the earlier .mdd cannot step aside",
         [](FaultyFileSystem& f) { f.FailRename(u"\\site.mdd.earlier", OsErrors::kAccessDenied); },
         Say("拒绝访问", "access denied")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace workspace;
        workspace.Write(Site());
        ASSERT_EQ(workspace.Convert("site", {"--mdx", "-q"}).status, 0);
        std::string mdx = workspace.ReadFile("mdxData/site.mdx");
        std::string mdd = workspace.ReadFile("mdxData/site.mdd");
        // The next build would differ: another page and another picture.
        workspace.WriteFile("site/d.html", "<title>D</title>\r\n<body>\r\n<p>new</p>\r\n");
        workspace.WriteFile("site/e.png", Picture('e'));

        FaultyFileSystem faulty;
        c.fault(faulty);
        CommandResult result;
        {
            platform::ScopedFileSystem scoped(faulty);
            result = workspace.Convert("site", {"--mdx", "-q"});
        }
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(Say("词典未生成，原有的词典文件保持不变",
                                      "The dictionary was not built; the earlier dictionary")),
                  std::string::npos)
            << result.err;
        EXPECT_EQ(workspace.ReadFile("mdxData/site.mdx"), mdx);
        EXPECT_EQ(workspace.ReadFile("mdxData/site.mdd"), mdd);
        EXPECT_TRUE(LeavesNoScratch(workspace));
    }
}

// A data file that cannot be opened is missing from the dictionary, which is built all the same:
// status 1 and a line that names it, whether the build packs along the run or after it. (One
// that fails half way through stops the build: its place in the .mdd is taken already.)
TEST(DictionaryFaultTest, ADataFileThatCannotBeOpenedIsLeftOutAndNamed) {
    for (bool pack : {false, true}) {
        SCOPED_TRACE(pack ? "--pack" : "--mdx");
        Workspace workspace;
        workspace.Write(Site());
        ASSERT_EQ(workspace.Convert("site", {"-q"}).status, 0);
        FaultyFileSystem faulty;
        faulty.FailOpen(u"c.png", OsErrors::kAccessDenied);
        CommandResult result;
        {
            platform::ScopedFileSystem scoped(faulty);
            result = pack ? RunCommand({"--pack", workspace.Typed("mdxData"), "--name", "site"})
                          : workspace.Convert("site", {"--mdx"});
        }
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_NE(result.err.find("c.png"), std::string::npos) << result.err;
        std::map<std::string, std::string> packed = PackedFiles(workspace);
        EXPECT_EQ(packed.count("\\c.png"), 0u);
        EXPECT_EQ(packed["\\a.png"], Picture('a'));
    }
}

// A file of the tree written to while the run goes on, even at the same size, is in the .mdd as
// the data folder holds it: the blocks packed from the tree before it changed are not used.
TEST(DictionaryFaultTest, ADataFileChangedDuringTheRunIsPackedAsTheDataFolderHoldsIt) {
    for (char changed : {'z', 'y'}) {  // 'y': the size changes too
        SCOPED_TRACE(changed);
        Workspace workspace;
        workspace.Write(Site());
        // The run copies the picture after the dictionary has packed it: write it then.
        struct ChangingFileSystem : platform::FileSystem {
            std::function<void()> beforeCopy;
            platform::OsError copyFile(std::u16string_view from, std::u16string_view to) override {
                if (from.ends_with(u"c.png") && beforeCopy) {
                    beforeCopy();
                    beforeCopy = nullptr;
                }
                return FileSystem::copyFile(from, to);
            }
        } changing;
        std::string bytes = changed == 'z' ? Picture('z') : Picture('y') + "longer";
        changing.beforeCopy = [&] {
            // Long enough after the packing that even a coarse clock tells the times apart.
            std::this_thread::sleep_for(std::chrono::milliseconds(1100));
            workspace.WriteFile("site/c.png", bytes);
        };
        CommandResult result;
        {
            platform::ScopedFileSystem scoped(changing);
            result = workspace.Convert("site", {"--mdx", "-q"});
        }
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(workspace.ReadFile("mdxData/data/c.png"), bytes);
        EXPECT_EQ(PackedFiles(workspace)["\\c.png"], bytes);
    }
}

}  // namespace
}  // namespace folion::e2e
