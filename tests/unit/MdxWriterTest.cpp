// The dictionary writer's rules, case by case: MDict's key order, block sizes and ends, the
// header's escaping, the aliases of keys with no-break spaces, and the backtick rule. Whole files
// are read back with the tests' own strict reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "mdx/DictionaryFile.h"
#include "mdx/Header.h"
#include "mdx/RecordText.h"
#include "mdx/SortKey.h"
#include "mdx/SourceText.h"
#include "tests/MdxFileReader.h"
#include "tests/TestText.h"
#include "tests/unit/TempFolder.h"

namespace folion::mdx {
namespace {

using test::MdxFileContents;
using test::ReadMdxFile;
using test::TempFolder;
using test::Utf16Le;
using test::Widened;

TEST(SortKeyTest, MdxKeysFoldCaseAndDropAsciiPunctuation) {
    struct Case {
        std::string key, sortKey;
    } cases[] = {
        {"Apple", "apple"},
        {"co-op", "coop"},
        {"a b.c", "abc"},
        {"ABC_123", "abc123"},
        {"...", ""},
        {"\xC3\x9Cnicode", "\xC3\x9Cnicode"},  // bytes over 0x7F stay as they are
        {"\xE8\x8B\xB9 Apple",
         "\xE8\x8B\xB9"
         "apple"},  // and are not folded
        {"\x7F\x01tab\tend", "tabend"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MdxSortKey(c.key), c.sortKey) << c.key;
}

TEST(SortKeyTest, MddKeysFoldCaseOnlyAndCompareAsLittleEndianPairs) {
    struct Case {
        std::u16string key;
        std::string sortKey;
    } cases[] = {
        {u"\\a.png", std::string("\\\0a\0.\0p\0n\0g\0", 12)},
        {u"\\B-1.png", std::string("\\\0b\0-\0"
                                   "1\0.\0p\0n\0g\0",
                                   16)},
        {u"\u00C9", std::string("\xC9\0", 2)},  // not A-Z: kept
        {u"\u0100", std::string("\0\x01", 2)},  // over 0xFF: kept, low byte first
        {u"\u4E2D", std::string("\x2D\x4E", 2)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MddSortKey(c.key), c.sortKey);
    // U+0100 sorts before "a": its low byte comes first.
    EXPECT_LT(MddSortKey(u"\u0100"), MddSortKey(u"a"));
}

// Keys go in the order of their sort keys, byte by byte, a prefix first; keys of one sort key
// keep the order they came in. Sort keys alike in their first eight bytes, shorter than eight or
// holding NUL bytes (as a .mdd's do), are held against a plain stable sort.
TEST(SortKeysTest, KeysInSortKeyOrderAndEqualOnesAsTheyCame) {
    std::vector<std::string> sortKeys = {"b",
                                         "a",
                                         "os.path.join",
                                         "os.path.isfile",
                                         "os.path",
                                         "b",
                                         "",
                                         std::string("a\0", 2),
                                         std::string("a\0\0", 3),
                                         "a",
                                         "\xC3\xA9t\xC3\xA9",
                                         "zz",
                                         "os.path.joinx",
                                         "os.path.join",
                                         std::string("12345678\0", 9),
                                         "12345678",
                                         "123456789",
                                         "12345678"};
    for (int round = 0; round < 50; ++round) {
        std::vector<KeyEntry> keys;
        for (std::size_t i = 0; i < sortKeys.size(); ++i) {
            const std::string& sortKey = sortKeys[(i * 7 + round) % sortKeys.size()];
            keys.push_back({"key" + std::to_string(i), sortKey, i, i});
        }
        std::vector<KeyEntry> expected = keys;
        std::stable_sort(
            expected.begin(), expected.end(),
            [](const KeyEntry& a, const KeyEntry& b) { return a.sortKey < b.sortKey; });
        SortKeys(keys);
        ASSERT_EQ(keys.size(), expected.size());
        for (std::size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(keys[i].key, expected[i].key) << "round " << round << ", place " << i;
            EXPECT_EQ(keys[i].origin, expected[i].origin);
        }
    }
    // As many keys as a site's keys people type, which are sorted in two halves and merged.
    std::vector<KeyEntry> many;
    for (std::size_t i = 0; i < 40000; ++i) {
        std::string sortKey = sortKeys[(i * 7919) % sortKeys.size()] + std::to_string(i % 97);
        many.push_back({"key" + std::to_string(i), sortKey, i, i});
    }
    std::vector<KeyEntry> expected = many;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const KeyEntry& a, const KeyEntry& b) { return a.sortKey < b.sortKey; });
    SortKeys(many);
    ASSERT_EQ(many.size(), expected.size());
    for (std::size_t i = 0; i < many.size(); ++i)
        ASSERT_EQ(many[i].origin, expected[i].origin) << "place " << i;
}

TEST(SplitIntoBlocksTest, WholeEntriesUpToTheTargetAndBigOnesAlone) {
    struct Case {
        std::vector<std::uint64_t> sizes;
        std::vector<std::size_t> counts;
    } cases[] = {
        {{}, {}},
        {{10}, {1}},
        {{5, 5}, {2}},
        {{5, 6}, {1, 1}},
        {{11, 1}, {1, 1}},
        {{1, 11, 1}, {1, 1, 1}},
        {{3, 3, 3, 3}, {3, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitIntoBlocks(c.sizes, 10), c.counts) << c.sizes.size() << " sizes";
}

TEST(HeaderTest, AttributeValuesAreEscapedAsXml) {
    struct Case {
        std::u16string value, escaped;
    } cases[] = {
        {u"Fruit & more", u"Fruit &amp; more"},
        {u"<b>\"x\"</b>", u"&lt;b&gt;&quot;x&quot;&lt;/b&gt;"},
        {u"it's", u"it's"},
        {u"中文\ttab", u"中文\ttab"},
        {u"bell\u0007 and \uFFFF", u"bell and "},  // not allowed in XML at all
    };
    for (const Case& c : cases)
        EXPECT_EQ(EscapeAttribute(WideText(c.value)).units(), c.escaped);
    WideText text = MdxHeaderText({u"A & B", u"<p>", u"2025-1-31"});
    EXPECT_GE(text.indexOf(u" Title=\"A &amp; B\""), 0);
    EXPECT_GE(text.indexOf(u" Description=\"&lt;p&gt;\""), 0);
    EXPECT_GE(text.indexOf(u" Encoding=\"UTF-8\""), 0);
    EXPECT_LT(MddHeaderText({}).indexOf(u"Encoding"), 0);
}

TEST(AliasKeyTest, NoBreakSpacesBecomePlainSpaces) {
    struct Case {
        std::string key, alias;
    } cases[] = {
        {"a\xC2\xA0"
         "b",
         "a b"},
        {"plain key", ""},
        {"\xC2\xA0"
         "a\xC2\xA0",
         "a"},
        {"\xC2\xA0", ""},
        {"x\xC2\xA0\xC2\xA0y", "x  y"},
        {"\xE4\xB8\xAD\xC2\xA0\xE6\x96\x87", "\xE4\xB8\xAD \xE6\x96\x87"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AliasKey(c.key), c.alias) << c.key;
}

TEST(RecordTextTest, LinesJoinedWithCrLfAndBacktickDigitRunsEscapedOutsideCode) {
    struct Case {
        std::vector<std::string> lines;
        std::string record;
    } cases[] = {
        {{"a", "b"}, "a\r\nb"},
        {{}, ""},
        {{""}, ""},
        {{"x `1` y"}, "x &#96;1&#96; y"},
        {{"`12`34`"}, "&#96;12&#96;34`"},
        {{"`a1` `` ` 1`"}, "`a1` `` ` 1`"},
        {{"`1", "2`"}, "`1\r\n2`"},
        {{"<script>var s = `1`;</script> `2`"}, "<script>var s = `1`;</script> &#96;2&#96;"},
        {{"<SCRIPT type=\"x\">", "`1`", "</Script>", "`2`"},
         "<SCRIPT type=\"x\">\r\n`1`\r\n</Script>\r\n&#96;2&#96;"},
        {{"<style>", "p::after{content:'`3`'}", "</style>`4`"},
         "<style>\r\np::after{content:'`3`'}\r\n</style>&#96;4&#96;"},
        {{"<scripts>`1`"}, "<scripts>&#96;1&#96;"},
        // Where code begins and ends, on lines without a backtick, still rules the lines after.
        {{"<script>", "var a;", "</script>", "`5`"},
         "<script>\r\nvar a;\r\n</script>\r\n&#96;5&#96;"},
        {{"<p>x</p><script>", "var a;", "`5`"}, "<p>x</p><script>\r\nvar a;\r\n`5`"},
        {{"<scr", "ipt>`1`"}, "<scr\r\nipt>&#96;1&#96;"},
        {{"x <script", "`1`"}, "x <script\r\n`1`"},
        {{"<style>a</style", "`1`"}, "<style>a</style\r\n&#96;1&#96;"},
        {{"<style>a</styles>", "b", "`1`"}, "<style>a</styles>\r\nb\r\n`1`"},
        {{"<STYLE>", "", "</Style >", "`7` `8`"},
         "<STYLE>\r\n\r\n</Style >\r\n&#96;7&#96; &#96;8&#96;"},
        {{"<script>`1`</script>", "<style>", "`2`", "</style><script>", "</script>x", "`3`"},
         "<script>`1`</script>\r\n<style>\r\n`2`\r\n</style><script>\r\n</script>x\r\n&#96;3&#96;"},
        {{"<script>a</script><style>", "`1`", "</style>", "`2`"},
         "<script>a</script><style>\r\n`1`\r\n</style>\r\n&#96;2&#96;"},
        {{"<scripts> <stylex>", "`3`"}, "<scripts> <stylex>\r\n&#96;3&#96;"},
    };
    for (const Case& c : cases) {
        std::string out;
        RecordText record;
        record.Begin(out);
        for (const std::string& line : c.lines)
            record.AddLine(line);
        record.Finish();
        EXPECT_EQ(out, c.record + '\0') << (c.lines.empty() ? "" : c.lines.front());
    }
    EXPECT_EQ(LinkRecord("apple"), std::string("@@@LINK=apple\0", 14));
}

// Records held in memory, for writing whole files.
// Records held in memory; with `compressBig`, those big enough for a block of their own come
// compressed already, as a source text's first pass gives them.
class MemoryRecords : public RecordSource {
public:
    explicit MemoryRecords(std::vector<std::string> records, bool compressBig = false)
        : m_records(std::move(records)), m_compressBig(compressBig) {}
    void AddRecord(const KeyEntry& entry, RecordSink& sink) override {
        sink.Add(m_records[entry.origin]);
    }
    bool HasStoredBlock(const KeyEntry& entry) const override {
        std::size_t size = m_records[entry.origin].size();
        return m_compressBig && size >= kRecordBlockTarget && size <= kLargestGroupInMemory;
    }
    std::string StoredBlock(const KeyEntry& entry) override {
        return CompressedBlock(m_records[entry.origin]);
    }

private:
    std::vector<std::string> m_records;
    bool m_compressBig;
};

std::string Numbered(std::size_t i) {
    std::string digits = std::to_string(i);
    std::string key = "k000000";
    key.replace(key.size() - digits.size(), digits.size(), digits);
    return key;
}

// Writes records under keys k000000, k000001... (as .mdd keys when `wide`) into `folder`, the
// record blocks compressed on `threads` threads, and gives the name of the file.
std::u16string WriteNumbered(const TempFolder& folder, const std::vector<std::string>& records,
                             bool wide, unsigned threads, bool compressBig = false) {
    std::vector<KeyEntry> keys;
    for (std::size_t i = 0; i < records.size(); ++i) {
        std::string name = Numbered(i);
        std::string key = wide ? Utf16Le(name) : name;
        std::u16string wideKey = Widened(name);
        keys.push_back({key, wide ? MddSortKey(wideKey) : MdxSortKey(key), records[i].size(), i});
    }
    MemoryRecords source(records, compressBig);
    std::u16string name = (threads == 1 ? u"one" : u"many") +
                          std::u16string(compressBig ? u"-compressed" : u"") +
                          std::u16string(wide ? u".mdd" : u".mdx");
    WideText path(folder.pathOf(name));
    WriteDictionaryFile(
        path, wide ? MddHeaderText({}) : MdxHeaderText({}), keys, wide ? 2 : 1, source, [] {},
        threads);
    return name;
}

// Writes records under keys k000000, k000001... (as .mdd keys when `wide`) and reads the file.
MdxFileContents WriteAndRead(const std::vector<std::string>& records, bool wide) {
    TempFolder folder;
    MdxFileContents contents =
        ReadMdxFile(folder.nativeOf(WriteNumbered(folder, records, wide, 0)));
    EXPECT_TRUE(contents.ok);
    EXPECT_EQ(contents.records.size(), records.size());
    for (std::size_t i = 0; i < records.size() && i < contents.records.size(); ++i) {
        std::string expected = wide ? records[i] : records[i].substr(0, records[i].size() - 1);
        EXPECT_EQ(contents.records[i], expected) << "record " << i;
    }
    return contents;
}

// A text record of `size` bytes, its NUL included.
std::string TextRecord(std::size_t size) {
    std::string record;
    while (record.size() + 1 < size)
        record += "word" + std::to_string(record.size() % 97) + ' ';
    record.resize(size - 1);
    return record + '\0';
}

std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random() & 0xFF);
    return bytes;
}

TEST(DictionaryFileTest, RecordBlocksCloseAtTheTargetWithWholeRecords) {
    const std::size_t k = 64 * 1024;
    struct Case {
        std::vector<std::size_t> records;
        std::vector<std::uint64_t> blocks;
    } cases[] = {
        {{k, 1}, {k, 1}},
        {{k - 1, 1}, {k}},
        {{k / 2, k / 2, 1}, {k, 1}},
        {{k / 2, k / 2 + 1}, {k / 2, k / 2 + 1}},
        {{100000, 10}, {100000, 10}},
        // Ten bytes do not pay for a block's header and zlib's: GoldenDict 1.5.0 could not
        // follow a block end after them.
        {{10, 100000}, {100010}},
        {{1}, {1}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> records;
        for (std::size_t size : c.records)
            records.push_back(TextRecord(size));
        EXPECT_EQ(WriteAndRead(records, false).recordBlockPlainSizes, c.blocks)
            << c.records.size() << " records, the first of " << c.records.front();
    }
}

TEST(DictionaryFileTest, KeyBlocksHoldWholeKeysUpToTheirTarget) {
    // Each entry of a key block takes 8 + 7 + 1 = 16 bytes: 2048 fill 32 KiB exactly.
    std::vector<std::string> records(5000, std::string(1, '\0'));
    MdxFileContents contents = WriteAndRead(records, false);
    EXPECT_EQ(contents.keyBlockCounts, (std::vector<std::uint64_t>{2048, 2048, 904}));
    // .mdd keys are UTF-16: 8 + 14 + 2 = 24 bytes, 1365 to a block.
    std::vector<std::string> files(3000, "x");
    EXPECT_EQ(WriteAndRead(files, true).keyBlockCounts,
              (std::vector<std::uint64_t>{1365, 1365, 270}));
}

// GoldenDict 1.5.0 finds a record's block only while no block ends with more bytes stored so
// far than plain: pictures, which do not compress, keep their block open until text pays.
TEST(DictionaryFileTest, RecordBlocksEndOnlyWhereGoldenDictCanFollow) {
    std::vector<std::string> pictures;
    for (unsigned i = 0; i < 4; ++i)
        pictures.push_back(RandomBytes(40000, i));
    EXPECT_EQ(WriteAndRead(pictures, true).recordBlockPlainSizes,
              (std::vector<std::uint64_t>{160000}));

    std::vector<std::string> mixed{TextRecord(100000)};
    mixed.back().pop_back();
    for (unsigned i = 0; i < 3; ++i)
        mixed.push_back(RandomBytes(40000, i));
    EXPECT_EQ(WriteAndRead(mixed, true).recordBlockPlainSizes,
              (std::vector<std::uint64_t>{99999, 40000, 40000, 40000}));
}

// Keys as a hand-edited source text gives them: spaces and tabs around them go, and a CR that
// does not end the line becomes a space, never part of a key.
TEST(SourceTextTest, KeysAreTrimmedAndHoldNoCr) {
    struct Case {
        std::string line;
        std::string key;
    } cases[] = {
        {" \tkey \t", "key"}, {"two words", "two words"}, {"a\rb", "a b"},
        {"a\r\rb\r", "a  b"}, {"\rlead", "lead"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        WideText path(folder.write(u"source.txt", c.line + "\nbody\r\n</>\n"));
        SourceText text(path, WideText(folder.pathOf(u"records")));
        SourceEntries entries = text.ReadEntries([](const BuildProblem&) {});
        ASSERT_EQ(entries.size(), 1u) << c.line;
        text.ReadKeys(entries,
                      [&c](std::size_t, std::string_view key) { EXPECT_EQ(key, c.key) << c.line; });
    }
}

// The record blocks are compressed on several threads, and big records may come compressed
// already: the file must be the one a single thread writes from plain records, with blocks that
// end in the same places, whatever the mix of text, pictures and records too big to hold in
// memory.
TEST(DictionaryFileTest, SameFileWhateverTheNumberOfThreads) {
    // Bytes that do not compress, with no NUL, which only ends a text record.
    auto picture = [](std::size_t size, unsigned seed) {
        std::string bytes = RandomBytes(size, seed);
        std::replace(bytes.begin(), bytes.end(), '\0', '\1');
        return bytes + '\0';
    };
    // First a picture big enough for a block of its own, which cannot end one.
    std::vector<std::string> records{picture(100000, 9)};
    for (unsigned i = 0; i < 40; ++i)
        records.push_back(TextRecord(3000 + 997 * i));
    for (unsigned i = 0; i < 6; ++i)
        records.push_back(picture(30000, i));
    records.push_back(TextRecord(3 << 20));
    records.push_back(picture(2 << 20, 7));
    for (unsigned i = 0; i < 40; ++i)
        records.push_back(TextRecord(10 + 3001 * i));
    for (bool wide : {false, true}) {
        TempFolder folder;
        std::string one = folder.read(WriteNumbered(folder, records, wide, 1));
        for (unsigned threads : {2u, 5u}) {
            std::string many = folder.read(WriteNumbered(folder, records, wide, threads));
            EXPECT_TRUE(one == many) << threads << " threads, wide " << wide;
        }
        for (unsigned threads : {1u, 2u}) {
            std::string compressed =
                folder.read(WriteNumbered(folder, records, wide, threads, true));
            EXPECT_TRUE(one == compressed)
                << "compressed ahead, " << threads << " threads, wide " << wide;
        }
        MdxFileContents contents = ReadMdxFile(one, wide);
        EXPECT_TRUE(contents.ok);
        EXPECT_EQ(contents.records.size(), records.size());
        EXPECT_GT(contents.recordBlockPlainSizes.size(), 10u);
    }
}

// A data file of several megabytes streams through its block: a stop asked for while it passes
// is heard before its end, not only at the next record.
TEST(DictionaryFileTest, AStopIsHeardWithinARecordThatStreams) {
    TempFolder folder;
    std::vector<std::string> records{TextRecord(kLargestGroupInMemory + (8 << 20))};
    std::vector<KeyEntry> keys{{"big", MdxSortKey("big"), records[0].size(), 0}};
    MemoryRecords source(records);
    struct Stopped {};
    int asked = 0;
    EXPECT_THROW(
        WriteDictionaryFile(WideText(folder.pathOf(u"big.mdx")), MdxHeaderText({}), keys, 1, source,
                            [&asked] {
                                if (++asked == 3) throw Stopped{};
                            }),
        Stopped);
    EXPECT_EQ(asked, 3);
}

}  // namespace
}  // namespace folion::mdx
