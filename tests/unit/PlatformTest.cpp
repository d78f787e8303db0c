/*
 * Runs the platform layer against a real file system and real code pages: listing and identifying
 * files, working out paths, converting between bytes and UTF-16, and copying, renaming, locking
 * and removing. File tests work in a TempFolder, call the layer with a path from it and then look
 * at what is on disk. Paths are UTF-16 with backslashes on POSIX systems too. File operations
 * return 0 on success, and other results go through classifyError, so that one expectation fits
 * the error codes of different systems. Parts that depend on POSIX names, links or pipes are built
 * only outside Windows.
 */
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/unicode.h"
#include "tests/unit/TempFolder.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace folion::platform {
namespace {

namespace fs = std::filesystem;
using test::CurrentFolder;
using test::TempFolder;

// Lets the tables below name their code pages as strings. An unknown name is recorded as a
// failure, but the caller still gets a CodePage and runs on: gtest's ASSERT macros return without
// a value and cannot be used in a function that returns one.
CodePage codePageNamed(const char* name) {
    CodePage codePage;
    EXPECT_TRUE(findCodePage(name, codePage)) << name;
    return codePage;
}

TEST(PlatformTest, ListsEntriesWithTheirDirectoryBit) {
    TempFolder folder;
    folder.write(u"page.htm", "x");
    folder.makeFolder(u"images");
    folder.write(u"images\\inside.png", "x");
    // The leftover entry shows that listFolder replaces the contents of the vector and does not
    // append to them.
    std::vector<FolderEntry> entries{{u"stale", true, FileKind::Special}};
    ASSERT_EQ(listFolder(folder.path(), entries), 0);
    // Sorted here so that the indexes below hold whatever order the listing has; the order has its
    // own test.
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    ASSERT_EQ(entries.size(), 2u);  // no ".", no "..", nothing from below
    EXPECT_EQ(entries[0].name, u"images");
    EXPECT_TRUE(entries[0].isDirectory);
    EXPECT_EQ(entries[0].kind, FileKind::Folder);
    EXPECT_EQ(entries[1].name, u"page.htm");
    EXPECT_FALSE(entries[1].isDirectory);
    EXPECT_EQ(entries[1].kind, FileKind::Regular);
}

TEST(PlatformTest, ListingWhatIsNoFolderFails) {
    TempFolder folder;
    std::vector<FolderEntry> entries;
    EXPECT_EQ(classifyError(listFolder(folder.pathOf(u"missing"), entries)), ErrorKind::NotFound);
    // An existing file is no folder either, but only the failure is fixed here, not its kind.
    EXPECT_NE(listFolder(folder.write(u"page.htm", "x"), entries), 0);
}

#ifndef _WIN32
// Keeps the order of the listing, since the order test compares the result as a sequence.
std::vector<std::u16string> namesOf(const std::vector<FolderEntry>& entries) {
    std::vector<std::u16string> names;
    for (const FolderEntry& entry : entries)
        names.push_back(entry.name);
    return names;
}

// Reads through the platform's own calls and not through a stream, because a listed name may hold
// escaped bytes that only this layer turns back into the name on disk. The loop ends at an error
// or at a successful read of 0 bytes, which is the end of the file. If the file can't be opened,
// the handle stays kNoFile, a failure is recorded and the result is empty.
std::string readAll(std::u16string_view path) {
    FileHandle file = kNoFile;
    EXPECT_EQ(openFile(path, OpenMode::Read, file), 0);
    std::string bytes;
    char buffer[256];
    std::size_t got = 0;
    while (file != kNoFile && readFile(file, buffer, sizeof buffer, got) == 0 && got > 0)
        bytes.append(buffer, got);
    if (file != kNoFile) {
        EXPECT_EQ(closeFile(file), 0);
    }
    return bytes;
}

// Letters compare as capitals: "z" counts as 0x5A and so comes before "[" (0x5B) and "_" (0x5F).
// Names that differ only in case are then ordered by their plain code units, which gives AB, Ab,
// aB, ab. The file system must keep such names apart, or the later file would replace the earlier
// one.
TEST(PlatformTest, ListsInTheSameOrderOnEveryMachine) {
    // Capitals and small letters sort together, so "_" (0x5F) comes after every letter; a
    // character outside the BMP sorts by its first surrogate, before U+FF21.
    const std::vector<std::u16string> expected = {
        u"1",  u"A",  u"a",  u"a.htm",  u"a1",     u"AB",         u"Ab",
        u"aB", u"ab", u"a_", u"B",      u"b",      u"Z",          u"z",
        u"[",  u"_x", u"~",  u"\u00E9", u"\u4E2D", u"\U0001F600", u"\uFF21",
    };
    TempFolder folder;
    // Made in reverse, so that the order of making cannot pass for the order of listing.
    for (auto name = expected.rbegin(); name != expected.rend(); ++name) {
        // One folder among the files shows that folders are not grouped ahead of them.
        if (*name == u"B") {
            folder.makeFolder(*name);
        } else {
            folder.write(*name, "x");
        }
    }
    std::vector<FolderEntry> entries;
    ASSERT_EQ(listFolder(folder.path(), entries), 0);
    EXPECT_EQ(namesOf(entries), expected);
}

TEST(PlatformTest, ListsSpecialFilesAndLinksByWhatTheyLeadTo) {
    struct Expected {
        bool isDirectory;
        FileKind kind;
    };
    TempFolder folder;
    folder.write(u"page.htm", "x");
    folder.makeFolder(u"folder");
    // A pipe is neither a regular file nor a folder. Opening one for reading would wait for a
    // writer, so the listing has to give its kind away beforehand.
    ASSERT_EQ(mkfifo(folder.nativeOf(u"pipe").c_str(), 0600), 0);
    fs::create_directory_symlink(folder.nativeOf(u"folder"), folder.nativeOf(u"to folder"));
    fs::create_symlink(folder.nativeOf(u"page.htm"), folder.nativeOf(u"to page"));
    // The target "gone" is never made; a symbolic link may point to nothing.
    fs::create_symlink(folder.nativeOf(u"gone"), folder.nativeOf(u"dangling"));
    const std::map<std::u16string, std::pair<bool, FileKind>> expected = {
        {u"page.htm", {false, FileKind::Regular}},
        {u"folder", {true, FileKind::Folder}},
        {u"pipe", {false, FileKind::Special}},
        {u"to folder", {true, FileKind::Folder}},
        {u"to page", {false, FileKind::Regular}},
        // Listed as a file; opening it then tells what is wrong.
        {u"dangling", {false, FileKind::Regular}},
    };
    std::vector<FolderEntry> entries;
    ASSERT_EQ(listFolder(folder.path(), entries), 0);
    // A map, because this test is about kinds and not about order.
    std::map<std::u16string, std::pair<bool, FileKind>> listed;
    for (const FolderEntry& entry : entries)
        listed[entry.name] = {entry.isDirectory, entry.kind};
    EXPECT_EQ(listed, expected);
    // A link reports the kind of its target, so isLink is the only sign that tells "to folder"
    // from "folder". The dangling link must carry it as well.
    std::set<std::u16string> links;
    for (const FolderEntry& entry : entries) {
        if (entry.isLink) links.insert(entry.name);
    }
    EXPECT_EQ(links, (std::set<std::u16string>{u"to folder", u"to page", u"dangling"}));

    // Opening follows the link, so the error is about the missing target, although the link itself
    // exists.
    FileHandle file = kNoFile;
    EXPECT_EQ(classifyError(openFile(folder.pathOf(u"dangling"), OpenMode::Read, file)),
              ErrorKind::NotFound);

    // Where a link really leads.
    std::u16string real, expectedReal;
    // The expected path is resolved in the same way and not taken from pathOf, because the way to
    // the temporary folder may itself pass through links.
    ASSERT_EQ(realPath(folder.pathOf(u"folder"), expectedReal), 0);
    EXPECT_EQ(realPath(folder.pathOf(u"to folder"), real), 0);
    EXPECT_EQ(real, expectedReal);
    EXPECT_NE(realPath(folder.pathOf(u"dangling"), real), 0);
}

TEST(PlatformTest, NamesThatAreNotUtf8CanBeOpenedAsListed) {
    // Each file holds its own name's bytes, so that an opened file shows which name reached it.
    // A "\\" is a character of a POSIX name, and so is U+F05C, which stands for it inside the
    // program.
    const std::set<std::string> names = {"caf\xE9.htm",     "bad\xFF\xFE",     "\xC0\xAF",
                                         "\xED\xA0\x80",    "ok-\xE4\xB8\xAD", "back\\slash",
                                         "\xEF\x81\x9C.txt"};
    TempFolder folder;
    // The files are made with the raw bytes of their names, past the platform layer, so that its
    // listing is tested against names it did not write.
    for (const std::string& name : names) {
        std::ofstream(folder.native() / fs::path(name), std::ios::binary) << name;
    }
    std::vector<FolderEntry> entries;
    ASSERT_EQ(listFolder(folder.path(), entries), 0);
    // Two names that were decoded to the same text would still be listed twice; reading each file
    // back below is what shows that they stay distinct.
    ASSERT_EQ(entries.size(), names.size());
    std::set<std::string> reached;
    for (const FolderEntry& entry : entries)
        reached.insert(readAll(folder.pathOf(entry.name)));
    EXPECT_EQ(reached, names);
    // Well-formed UTF-8 is decoded as usual and not escaped: E4 B8 AD becomes U+4E2D.
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [](const FolderEntry& e) { return e.name == u"ok-\u4E2D"; }),
              1);
    // A backslash inside a name is listed as U+F05C, since a plain one would be read as a
    // separator. A name that really holds U+F05C (bytes EF 81 9C) must still reach its own file,
    // which the comparison of the sets covers.
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [](const FolderEntry& e) { return e.name == u"back\uF05Cslash"; }),
              1);

    // The other verbs take the listed names too.
    for (const FolderEntry& entry : entries) {
        // Escaped units must survive being joined with other text. The copies don't disturb the
        // loop, as the listing was taken before they were made.
        std::u16string copy = folder.pathOf(entry.name + u".copy");
        EXPECT_EQ(copyFile(folder.pathOf(entry.name), copy), 0);
        EXPECT_EQ(readAll(copy), readAll(folder.pathOf(entry.name)));
    }
}
#endif

TEST(PlatformTest, FileInfoTellsKindAndIdentity) {
    TempFolder folder;
    folder.makeFolder(u"sub");
    std::u16string page = folder.write(u"page.htm", "x");
    std::u16string other = folder.write(u"other.htm", "x");
    FileInfo pageInfo, samePage, otherInfo, folderInfo;
    ASSERT_EQ(fileInfo(page, pageInfo), 0);
    // The same file by a detour. The folder sub exists, so the path also holds where a system
    // walks it step by step.
    ASSERT_EQ(fileInfo(folder.pathOf(u"sub\\..\\page.htm"), samePage), 0);
    ASSERT_EQ(fileInfo(other, otherInfo), 0);
    ASSERT_EQ(fileInfo(folder.pathOf(u"sub"), folderInfo), 0);
    EXPECT_EQ(pageInfo.kind, FileKind::Regular);
    EXPECT_EQ(folderInfo.kind, FileKind::Folder);
    EXPECT_EQ(pageInfo.identity, samePage.identity);
    // Both files hold the same single byte, so the identity can't come from size or content.
    EXPECT_FALSE(pageInfo.identity == otherInfo.identity);
    FileInfo missing;
    EXPECT_EQ(classifyError(fileInfo(folder.pathOf(u"missing"), missing)), ErrorKind::NotFound);
}

TEST(PlatformTest, FullPathOfRelativePaths) {
    TempFolder folder;
    // Declared after the folder, so it is destroyed before the folder is.
    CurrentFolder inside(folder.native());
    const std::u16string here = folder.path();
    const std::u16string parent = here.substr(0, here.rfind(u'\\'));
    // None of the named files or folders exist: the result comes from the current folder and the
    // text of the path. In "a\..\b" the ".." cancels "a", which leaves "b" under the current
    // folder.
    const std::pair<std::u16string_view, std::u16string> cases[] = {
        {u"page.htm", here + u"\\page.htm"},
        {u"site\\page.htm", here + u"\\site\\page.htm"},
        {u".", here},
        {u".\\site", here + u"\\site"},
        {u"..", parent},
        {u"..\\x", parent + u"\\x"},
        {u"a\\..\\b", here + u"\\b"},
        {u"a\\.\\b", here + u"\\a\\b"},
    };
    for (const auto& [typed, expected] : cases) {
        EXPECT_EQ(fullPath(typed), expected) << ::testing::PrintToString(std::u16string(typed));
    }
}

#ifndef _WIN32
TEST(PlatformTest, FullPathResolvesStepsWithoutLeavingTheRoot) {
    TempFolder folder;
    CurrentFolder inside(folder.native());
    // Repeated separators count as one, a trailing one is dropped, and ".." at the root stays
    // there. In "\a\..\..\b" the first ".." removes "a", the second has nothing left to remove,
    // and the result is "\b". The empty path means the current folder.
    const std::pair<std::u16string_view, std::u16string> cases[] = {
        {u"", folder.path()},
        {u"a\\\\b", folder.path() + u"\\a\\b"},
        {u"a\\b\\", folder.path() + u"\\a\\b"},
        {u"\\", u"\\"},
        {u"\\\\a\\\\\\b", u"\\a\\b"},
        {u"\\..", u"\\"},
        {u"\\..\\..\\x", u"\\x"},
        {u"\\a\\..\\..\\b", u"\\b"},
        {u"\\a\\.\\b\\.", u"\\a\\b"},
    };
    for (const auto& [typed, expected] : cases) {
        EXPECT_EQ(fullPath(typed), expected) << ::testing::PrintToString(std::u16string(typed));
    }
}

TEST(PlatformTest, PlainCLocaleReadsAsUtf8) {
    // The tests never call setlocale, so they run in the plain C locale.
    EXPECT_EQ(ansiCodePage(), utf8CodePage());
}
#endif

TEST(PlatformTest, FindsCodePagesByTheNamesUsersType) {
    struct Case {
        const char* name;
        bool found;
        std::string_view bytes;
        std::u16string_view text;
    };
    // A page is found by its name, its bare number or the number after "cp", in capitals or small
    // letters, and utf8 with or without the hyphen. Decoding sample bytes proves that the right
    // page was found and not just some page.
    const Case cases[] = {
        {"GBK", true, "\xD6\xD0\xCE\xC4", u"\u4E2D\u6587"},
        {"gbk", true, "\xD6\xD0\xCE\xC4", u"\u4E2D\u6587"},
        {"936", true, "\xD6\xD0\xCE\xC4", u"\u4E2D\u6587"},
        {"cp936", true, "\xD6\xD0\xCE\xC4", u"\u4E2D\u6587"},
        {"CP936", true, "\xD6\xD0\xCE\xC4", u"\u4E2D\u6587"},
        {"utf8", true, "\xE4\xB8\xAD", u"\u4E2D"},
        {"UTF-8", true, "\xE4\xB8\xAD", u"\u4E2D"},
        {"windows-1252", true, "\x80\xE9", u"\u20AC\u00E9"},
        {"1252", true, "\x80\xE9", u"\u20AC\u00E9"},
        {"nonsense", false, "", u""},
        {"", false, "", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CodePage codePage;
        ASSERT_EQ(findCodePage(c.name, codePage), c.found);
        // There is no page to decode with when the name is unknown.
        if (!c.found) continue;
        std::u16string text;
        decode(codePage, c.bytes, text);
        EXPECT_EQ(text, c.text);
    }
}

// The views point into string literals, so the struct owns nothing. A view made from a plain
// literal ends at its first zero byte, so a case with a zero inside would need an explicit length.
struct DecodeCase {
    const char* codePage;
    std::string_view bytes;
    std::u16string_view text;
};

TEST(PlatformTest, DecodingNeverFails) {
    // Some literals are split, as in "a\xFF" "b", because a hex escape swallows each hex digit
    // that follows, and "b" is one. For the maximal sequences: F1 82 is a proper beginning and
    // gives one U+FFFD, while 80 can't follow E0, so E0 80 gives two. In 936, D6 before "<" is
    // replaced alone and "<" survives, but D6 FF is replaced as one.
    const DecodeCase cases[] = {
        {"utf8", "", u""},
        {"utf8",
         "a\xFF"
         "b",
         u"a\uFFFDb"},
        {"utf8", "a\xC3", u"a\uFFFD"},
        {"utf8", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"utf8", "\xE4\xB8\xAD\xF0\x9F\x98\x80", u"\u4E2D\U0001F600"},
        {"936", "abc", u"abc"},
        {"936", "a\xD6\xD0", u"a\u4E2D"},
        {"936", "a\xD6", u"a\uFFFD"},
        {"1252", "\x80\xE9", u"\u20AC\u00E9"},
        // One U+FFFD for each maximal invalid sequence, as browsers read them.
        {"utf8",
         "\xF1\x82"
         "A",
         u"\uFFFDA"},
        {"utf8", "\xE0\x80", u"\uFFFD\uFFFD"},
        {"utf8", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"utf8",
         "\xF0\x9F\x98"
         "a\xF4\x8F\xBF",
         u"\uFFFDa\uFFFD"},
        {"utf8", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        // A lead byte takes a bad trail byte with it, unless that one is ASCII.
        {"936", "\xD6<\xD6\xFF\xD6\xD0", u"\uFFFD<\uFFFD\u4E2D"},
        {"932", "\x81 \x93\xFA", u"\uFFFD \u65E5"},
    };
    for (const DecodeCase& c : cases) {
        // Filled beforehand to show that decode replaces the old text, even when the input is
        // empty.
        std::u16string text = u"stale";
        decode(codePageNamed(c.codePage), c.bytes, text);
        EXPECT_EQ(text, c.text) << c.codePage << " "
                                << ::testing::PrintToString(std::string(c.bytes));
    }
}

TEST(PlatformTest, EncodingReplacesWhatTheCodePageCannotHold) {
    struct Case {
        const char* codePage;
        std::u16string_view text;
        std::string_view bytes;
    };
    // What can't be held depends on the page: UTF-8 lacks only lone surrogates and writes EF BF BD
    // for them, while the others write "?", as for U+0E01 in 936 and U+4E2D in 1252.
    const Case cases[] = {
        {"utf8", u"", ""},
        {"utf8", u"\u4E2D\U0001F600", "\xE4\xB8\xAD\xF0\x9F\x98\x80"},
        {"utf8", u"a\xD800", "a\xEF\xBF\xBD"},
        {"936", u"\u4E2D\u6587", "\xD6\xD0\xCE\xC4"},
        {"936", u"a\u0E01b", "a?b"},
        {"1252", u"\u20AC\u00E9\u4E2D", "\x80\xE9?"},
    };
    for (const Case& c : cases) {
        std::string bytes = "stale";
        encode(codePageNamed(c.codePage), c.text, bytes);
        EXPECT_EQ(bytes, c.bytes) << c.codePage << " "
                                  << ::testing::PrintToString(std::u16string(c.text));
    }
}

TEST(PlatformTest, Utf8DecoderTakesOnlyWellFormedSequences) {
    // The accepted cases sit at the edges of the ranges: 7F, then 80 and 7FF for two bytes, 800
    // and FFFF for three, 10000 and 10FFFF for four, and D7FF just below the surrogates. Their
    // neighbours on the wrong side must fail, and so must the five-byte form that starts with F8.
    const std::pair<std::string_view, std::u16string_view> cases[] = {
        {"\x7F", u"\x7F"},
        {"\xC2\x80", u"\u0080"},
        {"\xC1\xBF", u"\uFFFD\uFFFD"},  // overlong
        {"\xDF\xBF", u"\u07FF"},
        {"\xE0\x9F\xBF", u"\uFFFD\uFFFD\uFFFD"},  // overlong
        {"\xE0\xA0\x80", u"\u0800"},
        {"\xED\x9F\xBF", u"\uD7FF"},
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // a surrogate
        {"\xEF\xBF\xBF", u"\uFFFF"},
        {"\xF0\x90\x80\x80", u"\U00010000"},
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
        {"\xF8\x88\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\xE4\xB8", u"\uFFFD\uFFFD"},
        {"\xE4\xB8"
         "a",
         u"\uFFFD\uFFFDa"},
        {"\x80", u"\uFFFD"},
    };
    for (const auto& [bytes, expected] : cases) {
        std::u16string text;
        // The handler gets the bad bytes one at a time and decides what to write for them. That is
        // why the cut-off E4 B8 gives two U+FFFD here, while decode gives one for a whole cut-off
        // sequence.
        unicode::decodeUtf8(
            bytes, text, [](unsigned char, std::u16string& out) { out += unicode::kReplacement; });
        EXPECT_EQ(text, expected) << ::testing::PrintToString(std::string(bytes));
    }
}

// A name as text never holds a lone surrogate: the escaped bytes of a name that is not UTF-8
// are read in the fallback code page when it reads them all, else each becomes U+FFFD.
TEST(PlatformTest, NamesAsText) {
    struct Case {
        std::u16string name;
        const char* fallback;
        std::u16string text;
    };
#ifdef _WIN32
    // There are no escaped bytes on Windows: 0xDCB0 is just a lone surrogate and becomes U+FFFD,
    // even where 936 is the fallback.
    const Case cases[] = {
        {u"plain.png", "UTF-8", u"plain.png"},
        {u"\U00010080.png", "936", u"\U00010080.png"},
        {std::u16string{u'a', 0xDCB0, u'b', 0xD800}, "936", u"a\uFFFDb\uFFFD"},
    };
#else
    const Case cases[] = {
        {u"plain.png", "UTF-8", u"plain.png"},
        {u"a\uF05Cb.png", "GBK", u"a\uF05Cb.png"},
        // U+10080 is a pair whose second half looks like an escaped byte.
        {u"\U00010080.png", "GBK", u"\U00010080.png"},
        {u"\xDCB0\xDCA1.png", "GBK", u"\u554A.png"},
        {u"\xDCB0\xDCA1.png", "UTF-8", u"\uFFFD\uFFFD.png"},
        {u"\xDCB0\xDCA1.png", "windows-1252", u"\u00B0\u00A1.png"},
        {u"caf\xDCE9.png", "GBK", u"caf\uFFFD.png"},
        {u"a\uF05C\xDCB0\xDCA1", "GBK", u"a\uF05C\u554A"},
        {u"\U00010080\xDCFF", "UTF-8", u"\U00010080\uFFFD"},
    };
#endif
    for (const Case& test : cases) {
        SCOPED_TRACE(test.fallback);
        EXPECT_EQ(nameAsText(test.name, codePageNamed(test.fallback)), test.text);
    }
}

TEST(PlatformTest, Utf8EncoderReplacesLoneSurrogates) {
    // The first case crosses the borders between one, two and three bytes. Surrogates in the wrong
    // order are two lone ones and give two replacements, and the "x" after a lone first half must
    // not be swallowed with it.
    const std::pair<std::u16string_view, std::string_view> cases[] = {
        {u"\u007F\u0080\u07FF\u0800\uFFFF", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
        {u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        {u"\xD83D", "\xEF\xBF\xBD"},
        {u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {u"\xD83Dx", "\xEF\xBF\xBDx"},
    };
    for (const auto& [text, expected] : cases) {
        std::string bytes;
        // A pair takes two units of text but must give its four bytes once, so the loop's own
        // counter is handed over for appendUtf8 to move past the second half.
        for (std::size_t i = 0; i < text.size(); ++i)
            unicode::appendUtf8(text, i, bytes);
        EXPECT_EQ(bytes, expected) << ::testing::PrintToString(std::u16string(text));
    }
}

TEST(PlatformTest, CopyFileReplacesTheTarget) {
    TempFolder folder;
    std::u16string source = folder.write(u"source.png", "new");
    // Longer than the source, so that leftover bytes would show if the target were not cut to the
    // new length.
    std::u16string target = folder.write(u"target.png", "old and longer");
    ASSERT_EQ(copyFile(source, target), 0);
    EXPECT_EQ(folder.read(u"target.png"), "new");
    EXPECT_EQ(folder.read(u"source.png"), "new");

    // A file larger than one buffer, and an empty one.
    std::string large(600000, '\0');
    // The pattern repeats every 251 bytes, a prime number, so a block of a round size such as 4096
    // that was lost or written twice would shift it and show up.
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>(i * 7 % 251);
    ASSERT_EQ(copyFile(folder.write(u"large.bin", large), target), 0);
    EXPECT_EQ(folder.read(u"target.png"), large);
    // Even with nothing to write, the 600000 bytes already in the target must go.
    ASSERT_EQ(copyFile(folder.write(u"empty.bin", ""), target), 0);
    EXPECT_EQ(folder.read(u"target.png"), "");
}

TEST(PlatformTest, CopyFileOfAMissingSourceLeavesTheTarget) {
    TempFolder folder;
    std::u16string target = folder.write(u"target.png", "old");
    // The source has to prove readable before the target is touched, or the old contents would be
    // lost.
    EXPECT_EQ(classifyError(copyFile(folder.pathOf(u"missing.png"), target)), ErrorKind::NotFound);
    EXPECT_EQ(folder.read(u"target.png"), "old");
    // A missing target folder is reported and not created on the way.
    EXPECT_EQ(classifyError(copyFile(target, folder.pathOf(u"missing\\target.png"))),
              ErrorKind::NotFound);
}

TEST(PlatformTest, RenameFileReplacesTheTarget) {
    TempFolder folder;
    std::u16string from = folder.write(u"coverted.tmp", "new");
    std::u16string to = folder.write(u"coverted.txt", "old");
    ASSERT_EQ(renameFile(from, to), 0);
    EXPECT_EQ(folder.read(u"coverted.txt"), "new");
    EXPECT_FALSE(fs::exists(folder.nativeOf(u"coverted.tmp")));
    // The first rename took the source name away, so repeating the call finds nothing to move.
    EXPECT_EQ(classifyError(renameFile(from, to)), ErrorKind::NotFound);
}

TEST(PlatformTest, CreateAndRemove) {
    TempFolder folder;
    std::u16string data = folder.pathOf(u"mdxData");
    EXPECT_EQ(createFolder(data), 0);
    EXPECT_TRUE(fs::is_directory(folder.nativeOf(u"mdxData")));
    // This kind is separate from other failures, so a caller can tell a folder that is already
    // there from one that can't be made.
    EXPECT_EQ(classifyError(createFolder(data)), ErrorKind::AlreadyExists);
    // One level at a time: "a" does not exist, and createFolder does not make parents.
    EXPECT_EQ(classifyError(createFolder(folder.pathOf(u"a\\b"))), ErrorKind::NotFound);

    std::u16string file = folder.write(u"mdxData\\x.txt", "x");
    EXPECT_EQ(removeFile(file), 0);
    EXPECT_FALSE(fs::exists(folder.nativeOf(u"mdxData\\x.txt")));
    EXPECT_EQ(classifyError(removeFile(file)), ErrorKind::NotFound);
}

// One run at a time per output folder: a second lock, even from the same process, is refused at
// once, and the folder is free again once the first lets go.
TEST(PlatformTest, AFolderLockIsHeldByOneAtATime) {
    TempFolder folder;
    std::u16string output = folder.makeFolder(u"mdxData");
    FolderLock first = kNoLock, second = kNoLock;

    ASSERT_EQ(lockFolder(output, first), 0);
    EXPECT_EQ(classifyError(lockFolder(output, second)), ErrorKind::Busy);
    // A refused lock must leave the handle at kNoLock, so that it can't be mistaken for one that
    // needs unlocking.
    EXPECT_EQ(second, kNoLock);
    unlockFolder(first);
    ASSERT_EQ(lockFolder(output, second), 0);
    unlockFolder(second);

    // The lock needs an existing folder and does not make one. The variable was used and released
    // above, and a failed call must leave it without a lock.
    EXPECT_NE(lockFolder(folder.pathOf(u"missing"), first), 0);
    EXPECT_EQ(first, kNoLock);
    std::vector<FolderEntry> entries;
    // Listed after both locks are released, so a lock file left behind would be found here.
    ASSERT_EQ(listFolder(output, entries), 0);
    EXPECT_TRUE(entries.empty()) << "the lock leaves nothing behind";
}

// A file created new never takes over one that is there already.
TEST(PlatformTest, CreateNewRefusesAnExistingName) {
    TempFolder folder;
    std::u16string taken = folder.write(u"taken.part", "someone else's");
    FileHandle file = kNoFile;

    EXPECT_EQ(classifyError(openFile(taken, OpenMode::CreateNew, file)), ErrorKind::AlreadyExists);
    // The refusal must come before anything is cut or written; a mode that emptied the file first
    // would fail here.
    EXPECT_EQ(folder.read(u"taken.part"), "someone else's");
    ASSERT_EQ(openFile(folder.pathOf(u"new.part"), OpenMode::CreateNew, file), 0);
    EXPECT_EQ(writeFile(file, "x", 1), 0);
    EXPECT_EQ(closeFile(file), 0);
    // Read back only after closeFile, when the byte must have reached the file.
    EXPECT_EQ(folder.read(u"new.part"), "x");
}

}  // namespace
}  // namespace folion::platform
