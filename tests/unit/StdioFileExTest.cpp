/*
 * Checks how CStdioFileEx opens, reads and writes narrow and UTF-16LE text. Most tests write
 * chosen bytes to a temporary file, open it with flags that pick binary, text or wide handling,
 * and compare each ReadString text and answer with hand-written lines; output tests go the other
 * way and compare the bytes left on disk. Others cover file positions, probing, open descriptors
 * and the exceptions raised by failing reads and writes. The last group computes its expectations
 * with ChunkedLines instead, so that long and random pages can be held to the same rules about
 * chunks and zero units.
 */
#include "text/StdioFileEx.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/platform.h"
#include "tests/ChunkedLines.h"
#include "tests/TestText.h"
#include "tests/TricklingFileSystem.h"
#include "tests/unit/TempFolder.h"
#include "text/Exceptions.h"

namespace folion {
namespace {

using test::CurrentFolder;
using test::LittleEndian;
using test::TempFolder;
// The expectations below are ASCII, and Latin-1 where a code page such as 1252 maps bytes one
// to one.
using test::Widened;

// Reading with typeText looks for FF FE at the start of the file: with the mark the file is read
// wide, without it as narrow text with line end translation.
constexpr unsigned kProbed = CFile::typeText;
// Output is not probed, so a wide output has to be asked for with typeWideText.
constexpr unsigned kWideOutput = CStdioFileEx::typeWideText | CFile::modeCreate | CFile::modeWrite;
// Binary output leaves line ends as given, so the expected bytes hold on every platform.
constexpr unsigned kNarrowOutput = CFile::typeBinary | CFile::modeCreate | CFile::modeWrite;

const std::string kMark(test::kUtf16LeMark);
// Kept in a string of its own because a hex escape takes every hex digit that follows: "\x1A"
// written directly before a c would be read as \x1AC.
const std::string kTextEnd = "\x1A";

std::string wideFile(std::string_view ascii) { return kMark + LittleEndian(Widened(ascii)); }

// Taking a list of values lets zero bytes into the middle of the expected contents, where a plain
// string literal would end the std::string at the first one.
std::string bytesOf(std::initializer_list<unsigned char> values) {
    return std::string(values.begin(), values.end());
}

// std::string("\0") would be empty, since that constructor stops at the first zero; the count of 1
// keeps the byte.
std::string zeroByte() { return std::string(1, '\0'); }
std::string run(std::size_t n, char c = 'a') { return std::string(n, c); }

// An unknown name is reported as a failure but does not stop the test, which goes on with the
// default-constructed code page.
platform::CodePage codePageNamed(const char* name) {
    platform::CodePage codePage;
    EXPECT_TRUE(platform::findCodePage(name, codePage)) << name;
    return codePage;
}

// One expected ReadString call: the text left in the line and the value returned. The two are kept
// apart because an empty line may answer true or false in a caller's table, though the reader
// gives false for it.
struct Line {
    std::u16string text;
    bool result;
};
using Lines = std::vector<Line>;

Line ascii(std::string_view text, bool result = true) { return {Widened(text), result}; }
// The end of the file and an empty CR LF line look the same to a caller: empty text and false.
// Only a further read tells them apart.
const Line kEnd{u"", false};

// Opens the bytes with `flags` and reads one line per expected line, then once more: the end of
// the file must keep answering with an empty line and false.
void expectLines(const TempFolder& folder, const std::string& what, const std::string& bytes,
                 unsigned flags, const Lines& expected,
                 const platform::CodePage& codePage = platform::utf8CodePage()) {
    SCOPED_TRACE(what);
    std::u16string path = folder.write(u"page.htm", bytes);
    CStdioFileEx file;
    // Set before Open, because opening with typeByteOrderMark may replace this code page by UTF-8
    // when the file carries that mark.
    file.SetCodePage(codePage);
    // A failed ASSERT leaves just this helper; the calling test goes on with its next case.
    ASSERT_TRUE(file.Open(WideText(path), flags));
    // A line is replaced, never added to.
    WideText line(u"stale");
    for (std::size_t i = 0; i < expected.size(); ++i) {
        bool result = file.ReadString(line);
        EXPECT_EQ(line.units(), expected[i].text) << "call " << i + 1;
        EXPECT_EQ(result, expected[i].result) << "call " << i + 1;
    }
    // The expected lists mostly finish with kEnd already, so this is a second read at the end and
    // shows that the answer is stable.
    EXPECT_FALSE(file.ReadString(line)) << "past the end";
    EXPECT_TRUE(line.isEmpty()) << "past the end";
}

// The same lines of ASCII, read as a page (narrow, binary), as a linked page after the probe
// (narrow, text mode) and as a wide file found by the probe.
struct ModeCase {
    // The content is narrow ASCII without a mark. The three lists hold what the same content gives
    // under each way of opening, since line ends and 0x1A are treated differently.
    std::string name;
    std::string content;
    Lines binary;
    Lines text;
    Lines wide;
};

void expectLinesInEveryMode(const std::vector<ModeCase>& cases) {
    TempFolder folder;
    for (const ModeCase& c : cases) {
        expectLines(folder, c.name + ", binary", c.content, CFile::typeBinary, c.binary);
        expectLines(folder, c.name + ", text", c.content, kProbed, c.text);
        // Same flags as the text run above; the mark that wideFile puts in front is all that makes
        // the probe choose wide reading.
        expectLines(folder, c.name + ", wide", wideFile(c.content), kProbed, c.wide);
    }
}

// Binary and wide reading drop a CR LF pair but keep a lone LF as part of the line. Text mode has
// already turned CR LF into LF, so there the LF always stays: "a\r\nb\r\n" gives "a", "b" in
// binary and "a\n", "b\n" in text mode. 0x1A ends the file in text mode and is an ordinary
// character otherwise. A zero unit cuts the text, and what follows it in the same chunk is lost:
// "ab", zero, "cd\r\n" reads as "ab", and the next call starts at "ef".
TEST(StdioFileExTest, LineEndsDependOnHowTheFileIsOpened) {
    const std::string nul = zeroByte();
    expectLinesInEveryMode({
        {"CR LF",
         "a\r\nb\r\n",
         {ascii("a"), ascii("b"), kEnd},
         {ascii("a\n"), ascii("b\n"), kEnd},
         {ascii("a"), ascii("b"), kEnd}},
        {"LF",
         "a\nb\n",
         {ascii("a\n"), ascii("b\n"), kEnd},
         {ascii("a\n"), ascii("b\n"), kEnd},
         {ascii("a\n"), ascii("b\n"), kEnd}},
        // An empty CR LF line answers false although the file goes on.
        {"empty CR LF line",
         "a\r\n\r\nb\r\n",
         {ascii("a"), ascii("", false), ascii("b"), kEnd},
         {ascii("a\n"), ascii("\n"), ascii("b\n"), kEnd},
         {ascii("a"), ascii("", false), ascii("b"), kEnd}},
        {"empty LF line",
         "a\n\nb",
         {ascii("a\n"), ascii("\n"), ascii("b"), kEnd},
         {ascii("a\n"), ascii("\n"), ascii("b"), kEnd},
         {ascii("a\n"), ascii("\n"), ascii("b"), kEnd}},
        {"lone CR",
         "a\rb\r\nc\r",
         {ascii("a\rb"), ascii("c\r"), kEnd},
         {ascii("a\rb\n"), ascii("c\r"), kEnd},
         {ascii("a\rb"), ascii("c\r"), kEnd}},
        // Text mode turns CR CR LF into CR LF, which then goes as a whole.
        {"CR CR LF",
         "a\r\r\nb",
         {ascii("a\r"), ascii("b"), kEnd},
         {ascii("a"), ascii("b"), kEnd},
         {ascii("a\r"), ascii("b"), kEnd}},
        {"no line end at the end",
         "last",
         {ascii("last"), kEnd},
         {ascii("last"), kEnd},
         {ascii("last"), kEnd}},
        {"empty file", "", {kEnd}, {kEnd}, {kEnd}},
        {"0x1A",
         "a\r\nb" + kTextEnd + "c\r\n",
         {ascii("a"), ascii("b" + kTextEnd + "c"), kEnd},
         {ascii("a\n"), ascii("b"), kEnd},
         {ascii("a"), ascii("b" + kTextEnd + "c"), kEnd}},
        {"zero unit inside a line",
         "ab" + nul + "cd\r\nef\r\n",
         {ascii("ab"), ascii("ef"), kEnd},
         {ascii("ab"), ascii("ef\n"), kEnd},
         {ascii("ab"), ascii("ef"), kEnd}},
        {"zero unit first",
         nul + "bc\r\nd",
         {ascii("", false), ascii("d"), kEnd},
         {ascii("", false), ascii("d"), kEnd},
         {ascii("", false), ascii("d"), kEnd}},
    });
}

TEST(StdioFileExTest, LinesAreReadInChunksOf128Units) {
    const std::string nul = zeroByte();
    // For lines without a zero unit the chunks do not show: a line comes back whole. With 127
    // units the CR ends the first chunk and the LF comes alone in the next; the pair still goes.
    std::vector<ModeCase> cases;
    // The lengths lie on both sides of one chunk, and 400 needs four: three full ones make 384
    // units, and the fourth brings the last 16 with the line end.
    for (std::size_t n : {127, 128, 129, 400}) {
        std::string name = std::to_string(n) + " units";
        Lines lf = {ascii(run(n) + "\n"), ascii("z"), kEnd};
        cases.push_back({name + " + LF", run(n) + "\nz", lf, lf, lf});
        Lines crLf = {ascii(run(n)), ascii("z"), kEnd};
        // The middle list is the LF one because text mode keeps the translated line end, while
        // binary and wide reading strip the pair.
        cases.push_back({name + " + CR LF", run(n) + "\r\nz", crLf, lf, crLf});
    }
    expectLinesInEveryMode(cases);

    // A zero unit drops the rest of its chunk, and the next call begins with the next chunk:
    // that is where the chunks show.
    Lines at126 = {ascii(run(126)), ascii("CD\n"), ascii("z"), kEnd};
    // With 126 letters the first chunk is the letters, the zero and B, so B is lost and the next
    // call starts at C. With 127 letters the zero is the last unit of the chunk, nothing is lost,
    // and the next call again starts at C.
    Lines at127 = {ascii(run(127)), ascii("CD\n"), ascii("z"), kEnd};
    // The first chunk is 128 letters with no zero, so reading goes on. The second is zero, x, LF:
    // it adds nothing and takes the line end with it, so the next call gives z.
    Lines at128 = {ascii(run(128)), ascii("z"), kEnd};
    // Two full chunks give 256 letters and the third gives 44 before its zero. The 20 x and the LF
    // lie in that third chunk and are dropped.
    Lines at300 = {ascii(run(300)), ascii("z"), kEnd};
    // Bytes 11..127 go with the zero's chunk; the line goes on from byte 128.
    Lines midLine = {ascii(run(10)), ascii(run(83) + "\n"), ascii("z"), kEnd};
    // The same lists serve all three modes wherever the content has LF alone; the last case has CR
    // LF and needs lists of its own. In "zero far from the line end" the LF is at byte 211, so the
    // part from byte 128 holds 83 letters.
    expectLinesInEveryMode({
        {"zero at 126", run(126) + nul + "BCD\nz", at126, at126, at126},
        {"zero at 127", run(127) + nul + "CD\nz", at127, at127, at127},
        {"zero at 128", run(128) + nul + "x\nz", at128, at128, at128},
        {"zero in the third chunk", run(300) + nul + run(20, 'x') + "\nz", at300, at300, at300},
        {"zero far from the line end", run(10) + nul + run(200) + "\nz", midLine, midLine, midLine},
        // The chunk ends before the CR LF, so in binary the line end comes alone, as an empty
        // line; text mode has made it an LF already.
        {"zero, then CR LF in the next chunk",
         "a" + nul + run(126, 'b') + "\r\nnext\r\n",
         {ascii("a"), ascii("", false), ascii("next"), kEnd},
         {ascii("a"), ascii("\n"), ascii("next\n"), kEnd},
         {ascii("a"), ascii("", false), ascii("next"), kEnd}},
    });
}

TEST(StdioFileExTest, WideLinesKeepEveryUnit) {
    TempFolder folder;
    // Units that a careless reader could alter: a surrogate pair, a low surrogate on its own,
    // 0xFFFF, which resembles an end-of-file value, and 0xFEFF, which is a mark only at the start
    // of the file.
    const std::u16string units = u"\u4E2D\u6587 \U0001F600 \xDC00\u00E9\r\n\xFFFF\xFEFF";
    expectLines(folder, "wide", kMark + LittleEndian(units), kProbed,
                {{u"\u4E2D\u6587 \U0001F600 \xDC00\u00E9", true}, {u"\xFFFF\xFEFF", true}});
}

TEST(StdioFileExTest, NarrowLinesAreDecodedWithTheCodePage) {
    TempFolder folder;
    // D6 D0 and CE C4 are one character each in GBK, so four bytes have to come back as two units;
    // byte-by-byte widening would give four.
    expectLines(folder, "GBK", "\xD6\xD0\xCE\xC4\r\nabc", CFile::typeBinary,
                {{u"\u4E2D\u6587", true}, {u"abc", true}}, codePageNamed("936"));
    expectLines(folder, "1252", "caf\xE9\x80", CFile::typeBinary, {{u"caf\u00E9\u20AC", true}},
                codePageNamed("1252"));
}

// What the two static probes, the opened file and its first line must all agree on for one set of
// leading bytes.
struct ProbeCase {
    const char* name;
    std::string bytes;
    bool wide;
    CStdioFileEx::TextKind kind;
    Line firstLine;  // read after the probe, narrow files in code page 1252
};

// A single FF is too short to be a mark and stays text. FE FF is not recognised either: the bytes
// FE FF 68 00 69 00 are read as narrow text, and the zero after h ends the line, which leaves the
// two mark characters and h. The UTF-8 mark has a kind of its own but does not make the file wide.
TEST(StdioFileExTest, ProbeFindsOnlyTheLittleEndianMark) {
    using Kind = CStdioFileEx::TextKind;
    const ProbeCase cases[] = {
        {"empty", "", false, Kind::Other, {u"", false}},
        {"FF", "\xFF", false, Kind::Other, {u"\u00FF", true}},
        {"FF FE", kMark, true, Kind::Utf16LeWithMark, {u"", false}},
        {"FF FE text", kMark + LittleEndian(u"hi\r\n"), true, Kind::Utf16LeWithMark, {u"hi", true}},
        {"FE FF", "\xFE\xFF" + LittleEndian(u"hi"), false, Kind::Other, {u"\u00FE\u00FFh", true}},
        // Without typeByteOrderMark the UTF-8 mark is just three bytes of the code page.
        {"EF BB BF", "\xEF\xBB\xBFhi", false, Kind::Utf8WithMark, {u"\u00EF\u00BB\u00BFhi", true}},
        {"EF BB", "\xEF\xBB", false, Kind::Other, {u"\u00EF\u00BB", true}},
    };
    TempFolder folder;
    for (const ProbeCase& c : cases) {
        SCOPED_TRACE(c.name);
        WideText path(folder.write(u"page.htm", c.bytes));
        EXPECT_EQ(CStdioFileEx::IsWideTextFile(path), c.wide);
        EXPECT_EQ(CStdioFileEx::ProbeTextKind(path), c.kind);

        CStdioFileEx file;
        // Code page 1252 turns each of the mark bytes into a visible character, so a mark that is
        // not skipped shows up in the line.
        file.SetCodePage(codePageNamed("1252"));
        ASSERT_TRUE(file.Open(path, kProbed));
        EXPECT_EQ(file.IsWideText(), c.wide);
        WideText line;
        EXPECT_EQ(file.ReadString(line), c.firstLine.result);
        EXPECT_EQ(line.units(), c.firstLine.text);
    }
}

// The probe does not report that the file is missing; it gives the answer for a file without a
// mark. The caller learns of the missing file from Open.
TEST(StdioFileExTest, ProbeOfAMissingFileIsNarrow) {
    TempFolder folder;
    WideText missing(folder.pathOf(u"missing.htm"));
    EXPECT_FALSE(CStdioFileEx::IsWideTextFile(missing));
    EXPECT_EQ(CStdioFileEx::ProbeTextKind(missing), CStdioFileEx::TextKind::Other);
}

// The contents start with FF FE in each case, so the answer depends on the flags alone: plain
// typeBinary ignores the mark, typeByteOrderMark looks for it even in binary, and typeWideText
// makes the file wide without needing it.
TEST(StdioFileExTest, OpenFlagsDecideWhetherTheFileIsWide) {
    struct Case {
        const char* name;
        unsigned flags;
        bool wide;
    };
    const Case cases[] = {
        {"typeText", CFile::typeText, true},
        // The probe looks at the modeWrite bit alone.
        {"typeText + modeReadWrite", CFile::typeText | CFile::modeReadWrite, true},
        {"typeText + modeWrite", CFile::typeText | CFile::modeWrite, false},
        {"typeText + modeCreate", CFile::typeText | CFile::modeCreate | CFile::modeReadWrite,
         false},
        {"typeBinary", CFile::typeBinary, false},
        {"typeWideText", CStdioFileEx::typeWideText, true},
        {"typeWideText output", kWideOutput, true},
        {"typeBinary + typeByteOrderMark", CFile::typeBinary | CStdioFileEx::typeByteOrderMark,
         true},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        // Written anew for each case, because the cases with modeCreate empty the file and the
        // next one would find no mark.
        WideText path(folder.write(u"page.htm", kMark + LittleEndian(u"a")));
        CStdioFileEx file;
        ASSERT_TRUE(file.Open(path, c.flags)) << c.name;
        EXPECT_EQ(file.IsWideText(), c.wide) << c.name;
    }
}

// With typeByteOrderMark a UTF-8 mark makes the file narrow UTF-8, FF FE makes it wide, and
// without either the code page set by the caller stays. The mark itself never appears in a line.
// The text or binary flag still decides about line ends, so the UTF-8 page gives its first line
// with LF in text mode and without it in binary.
TEST(StdioFileExTest, ByteOrderMarkFlagLetsTheFileDecide) {
    using Kind = CStdioFileEx::TextKind;
    struct Case {
        const char* name;
        std::string bytes;
        unsigned flags;
        Kind kind;
        bool wide;
        bool utf8;
        // Without the final kEnd, which the loop below adds; an empty list therefore stands for a
        // file with a mark and no text.
        Lines lines;
    };
    constexpr unsigned kMarkText = CFile::typeText | CStdioFileEx::typeByteOrderMark;
    constexpr unsigned kMarkBinary = CFile::typeBinary | CStdioFileEx::typeByteOrderMark;
    const std::string utf8 = "\xE4\xB8\xAD\xE6\x96\x87";  // 中文
    const Case cases[] = {
        {"UTF-8 with mark",
         "\xEF\xBB\xBF" + utf8 + "\r\nx",
         kMarkText,
         Kind::Utf8WithMark,
         false,
         true,
         {{u"\u4E2D\u6587\n", true}, {u"x", true}}},
        {"UTF-8 with mark, binary",
         "\xEF\xBB\xBF" + utf8 + "\r\nx",
         kMarkBinary,
         Kind::Utf8WithMark,
         false,
         true,
         {{u"\u4E2D\u6587", true}, {u"x", true}}},
        {"UTF-8 mark alone", "\xEF\xBB\xBF", kMarkText, Kind::Utf8WithMark, false, true, {}},
        {"UTF-16 with mark",
         kMark + LittleEndian(u"\u4E2D\u6587\r\nx"),
         kMarkText,
         Kind::Utf16LeWithMark,
         true,
         false,
         {{u"\u4E2D\u6587", true}, {u"x", true}}},
        {"code page",
         "\xD6\xD0\xCE\xC4\r\nx",
         kMarkText,
         Kind::Other,
         false,
         false,
         {{u"\u4E2D\u6587\n", true}, {u"x", true}}},
    };
    // GBK would make mojibake of UTF-8, so a right line proves that the mark decided.
    const platform::CodePage gbk = codePageNamed("936");
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::u16string path = folder.write(u"page.htm", c.bytes);
        {
            // The inner block closes this file before expectLines writes the same page.htm again.
            CStdioFileEx file;
            file.SetCodePage(gbk);
            ASSERT_TRUE(file.Open(WideText(path), c.flags));
            EXPECT_EQ(file.GetTextKind(), c.kind);
            EXPECT_EQ(file.IsWideText(), c.wide);
            // Wide units are not decoded, so the code page is of interest for narrow files only.
            if (!c.wide) {
                EXPECT_EQ(file.CodePage(), c.utf8 ? platform::utf8CodePage() : gbk);
            }
        }
        Lines lines = c.lines;
        lines.push_back(kEnd);
        expectLines(folder, c.name, c.bytes, c.flags, lines, gbk);
    }
}

// Positions count bytes in the file, not characters handed out: "ab\r\ncd" in text mode gives
// three characters, "ab\n", but the position is 4 because the CR was read too. The chunk reader's
// buffering must not show in them.
TEST(StdioFileExTest, PositionAndLengthWhileReading) {
    struct Step {
        Line line;
        std::uint64_t position;
    };
    struct Case {
        const char* name;
        std::string bytes;
        unsigned flags;
        // 0 for wide files, whose mark is passed by the first read, but 3 after a UTF-8 mark,
        // which is skipped while opening. In the odd-length case the first line then ends at 6:
        // two bytes of mark and two units.
        std::uint64_t positionAfterOpen;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"binary",
         "ab\r\ncd",
         CFile::typeBinary,
         0,
         {{ascii("ab"), 4}, {ascii("cd"), 6}, {kEnd, 6}, {kEnd, 6}}},
        {"text", "ab\r\ncd", CFile::typeText, 0, {{ascii("ab\n"), 4}, {ascii("cd"), 6}, {kEnd, 6}}},
        // The last odd byte cannot make a unit: the file ends there.
        {"wide, odd length",
         kMark + "a" + zeroByte() + "\n" + zeroByte() + "b",
         kProbed,
         0,
         {{ascii("a\n"), 6}, {kEnd, 7}, {kEnd, 7}}},
        {"wide, one byte after the mark", kMark + "b", kProbed, 0, {{kEnd, 3}}},
        // typeWideText drops the first two bytes unread, whatever they are.
        {"typeWideText",
         "XY" + LittleEndian(u"a"),
         CStdioFileEx::typeWideText,
         0,
         {{ascii("a"), 4}, {kEnd, 4}}},
        {"UTF-8 mark skipped",
         "\xEF\xBB\xBF"
         "a",
         CFile::typeText | CStdioFileEx::typeByteOrderMark,
         3,
         {{ascii("a"), 4}, {kEnd, 4}}},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStdioFileEx file;
        ASSERT_TRUE(file.Open(WideText(folder.write(u"page.htm", c.bytes)), c.flags));
        EXPECT_EQ(file.GetPosition(), c.positionAfterOpen);
        for (const Step& step : c.steps) {
            // Asked before every read, because finding the length must not move the position from
            // which the next line is read.
            EXPECT_EQ(file.GetLength(), c.bytes.size());
            WideText line;
            EXPECT_EQ(file.ReadString(line), step.line.result);
            EXPECT_EQ(line.units(), step.line.text);
            EXPECT_EQ(file.GetPosition(), step.position);
        }
    }
}

TEST(StdioFileExTest, WideOutputHasOneMarkAndLittleEndianUnits) {
    TempFolder folder;
    WideText path(folder.pathOf(u"coverted.txt"));
    CStdioFileEx output;
    ASSERT_TRUE(output.Open(path, kWideOutput));
    // An empty string is enough to bring out the mark.
    output.WriteString(WideText());
    // The mark goes to the file at once, past the stream's buffer.
    EXPECT_EQ(folder.read(u"coverted.txt"), kMark);
    EXPECT_EQ(output.GetPosition(), 2u);

    output.WriteString(WideText(u"a\r\n"));
    output.WriteString(WideText());
    output.WriteString(WideText(u"\u4E2D\U0001F600\xDC00"));
    // Two bytes of mark, three units for "a\r\n" and four for the second text, where the character
    // outside the BMP takes two: 2 + 6 + 8 = 16. The empty string between them adds no second
    // mark.
    EXPECT_EQ(output.GetPosition(), 16u);
    EXPECT_EQ(output.GetLength(), 16u);
    output.Close();
    // The pair D83D DE00 and the lone DC00 are written low byte first and as they are; nothing
    // replaces the unpaired one.
    EXPECT_EQ(folder.read(u"coverted.txt"), bytesOf({0xFF, 0xFE, 'a', 0, '\r', 0, '\n', 0, 0x2D,
                                                     0x4E, 0x3D, 0xD8, 0x00, 0xDE, 0x00, 0xDC}));
}

// One object is opened three times. Whether the mark has been written, and whether the file is
// wide, must be forgotten at each Open, or the second file would lack its mark and the third would
// hold UTF-16.
TEST(StdioFileExTest, EveryOpenStartsAFreshFile) {
    TempFolder folder;
    CStdioFileEx output;
    ASSERT_TRUE(output.Open(WideText(folder.write(u"out.txt", "old contents")), kWideOutput));
    output.WriteString(WideText(u"a"));
    output.Close();
    EXPECT_EQ(folder.read(u"out.txt"), bytesOf({0xFF, 0xFE, 'a', 0}));

    // Reopened wide: its own mark. Reopened narrow: no mark at all.
    ASSERT_TRUE(output.Open(WideText(folder.pathOf(u"second.txt")), kWideOutput));
    output.WriteString(WideText(u"b"));
    output.Close();
    EXPECT_EQ(folder.read(u"second.txt"), bytesOf({0xFF, 0xFE, 'b', 0}));
    // This file already holds four bytes, so the single "c" at the end also shows that the earlier
    // contents were cut off.
    ASSERT_TRUE(output.Open(WideText(folder.pathOf(u"out.txt")), kNarrowOutput));
    EXPECT_FALSE(output.IsWideText());
    output.WriteString(WideText(u"c"));
    output.Close();
    EXPECT_EQ(folder.read(u"out.txt"), "c");
}

TEST(StdioFileExTest, WideOutputReadsBackLineForLine) {
    TempFolder folder;
    WideText path(folder.pathOf(u"out.txt"));
    {
        CStdioFileEx output;
        ASSERT_TRUE(output.Open(path, kWideOutput));
        for (const char16_t* line : {u"\u4E2D\u6587\r\n", u"<a href=\"x\">x</a>\r\n", u"</>\r\n"})
            output.WriteString(WideText(line));
        output.Close();
    }
    // The output's bytes are copied to page.htm and opened with the probe, so they pass only if
    // the writer's mark is one that the reader finds.
    expectLines(folder, "read back", folder.read(u"out.txt"), kProbed,
                {{u"\u4E2D\u6587", true}, {u"<a href=\"x\">x</a>", true}, {u"</>", true}});
}

TEST(StdioFileExTest, NarrowOutputGoesThroughTheCodePage) {
    TempFolder folder;
    CStdioFileEx output;
    output.SetCodePage(codePageNamed("936"));
    ASSERT_TRUE(output.Open(WideText(folder.pathOf(u"out.txt")), kNarrowOutput));
    output.WriteString(WideText(u"\u4E2D\u6587\r\n"));
    // Thai is not in GBK: replaced without a fuss.
    output.WriteString(WideText(u"a\u0E01b"));
    // Bytes after encoding: four for the two Chinese characters, two for CR LF and three for
    // "a?b".
    EXPECT_EQ(output.GetPosition(), 9u);
    output.Close();
    EXPECT_EQ(folder.read(u"out.txt"), "\xD6\xD0\xCE\xC4\r\na?b");
}

// Neither file is closed by hand. The bytes are still in the stream when the block ends, so the
// destructor has to write them out before closing.
TEST(StdioFileExTest, DestructionClosesAndKeepsWhatWasWritten) {
    TempFolder folder;
    {
        CStdioFileEx output;
        ASSERT_TRUE(output.Open(WideText(folder.pathOf(u"wide.txt")), kWideOutput));
        output.WriteString(WideText(u"a"));
        CStdioFileEx narrow;
        ASSERT_TRUE(narrow.Open(WideText(folder.pathOf(u"narrow.txt")), kNarrowOutput));
        narrow.WriteString(WideText(u"b"));
    }
    EXPECT_EQ(folder.read(u"wide.txt"), bytesOf({0xFF, 0xFE, 'a', 0}));
    EXPECT_EQ(folder.read(u"narrow.txt"), "b");
    // A closed file can be removed everywhere, Windows included.
    EXPECT_TRUE(std::filesystem::remove(folder.nativeOf(u"wide.txt")));
}

#ifdef __linux__
// The directory iterator holds a descriptor of its own while it counts. It is part of every count
// alike, so only differences between two counts mean anything.
std::size_t openDescriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

TEST(StdioFileExTest, NoFileStaysOpen) {
    TempFolder folder;
    WideText page(folder.write(u"page.htm", kMark + LittleEndian(u"a")));
    WideText folderPath(folder.makeFolder(u"sub"));
    // Taken after the files are made, so that nothing the set-up does is counted.
    const std::size_t before = openDescriptors();
    {
        CStdioFileEx reader;
        ASSERT_TRUE(reader.Open(page, kProbed));
        // The probe has closed its own file: only the reader's is open.
        EXPECT_EQ(openDescriptors(), before + 1);
        CStdioFileEx failed;
        // The probe opens the folder and then fails to read it. The count is taken while the
        // object still exists, so the descriptor must be released by the failing Open and not by
        // the destructor.
        EXPECT_THROW(failed.Open(folderPath, kProbed), CFileException);
        EXPECT_EQ(openDescriptors(), before + 1);
        EXPECT_TRUE(CStdioFileEx::IsWideTextFile(page));
        EXPECT_EQ(openDescriptors(), before + 1);
    }
    EXPECT_EQ(openDescriptors(), before);
}
#endif

TEST(StdioFileExTest, OpenOfAMissingFileAnswersFalse) {
    const unsigned flagSets[] = {
        CFile::typeBinary,          kProbed,     kProbed | CStdioFileEx::typeByteOrderMark,
        CStdioFileEx::typeWideText, kWideOutput,
    };
    TempFolder folder;
    // The parent folder is missing as well, so that even the output flags, which would create a
    // missing file, cannot succeed.
    WideText missing(folder.pathOf(u"no such folder\\page.htm"));
    for (unsigned flags : flagSets) {
        CStdioFileEx file;
        EXPECT_FALSE(file.Open(missing, flags)) << std::hex << flags;
        EXPECT_FALSE(file.IsOpen());
        // A missing file is an answer, not an exception: Open gives false and leaves the system
        // error in OpenError. It is compared by its kind because the numbers differ between
        // systems.
        EXPECT_EQ(platform::classifyError(file.OpenError()), platform::ErrorKind::NotFound);
    }
}

// Runs the action and expects a CFileException with this cause and file name. An osError of 0
// means that the number is not fixed, and then it must merely be nonzero. Other exception types
// are not caught here and fail the test by themselves.
void expectFileException(const std::function<void()>& action, int cause,
                         const std::u16string& fullPath, platform::OsError osError = 0) {
    try {
        action();
        ADD_FAILURE() << "no file exception";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, cause);
        EXPECT_EQ(e.m_strFileName.units(), fullPath);
        if (osError != 0) {
            EXPECT_EQ(e.m_lOsError, osError);
        } else {
            EXPECT_NE(e.m_lOsError, 0);
        }
    }
}

TEST(StdioFileExTest, ReadFailureIsCauseOneWithTheFullPath) {
    TempFolder folder;
    folder.makeFolder(u"sub");
    CurrentFolder inside(folder.native());
    // A file opened for writing only cannot be read, on every OS.
    CStdioFileEx file;
    // The relative path with its detour through sub must come back in the exception as a full path
    // with the detour removed, which is why the current folder is changed first.
    ASSERT_TRUE(file.Open(WideText(u"sub\\..\\out.txt"), kNarrowOutput));
    WideText line;
    expectFileException([&] { file.ReadString(line); }, CFileException::genericException,
                        folder.pathOf(u"out.txt"));
}

#ifndef _WIN32
// POSIX lets a folder be opened for reading and refuses with EISDIR only at the read. The
// exception therefore comes from whichever call reads first: Open when typeText probes, otherwise
// ReadString. With typeByteOrderMark the failure also shows at ReadString and not at Open.
TEST(StdioFileExTest, ReadingAFolderFailsWithCauseOne) {
    struct Case {
        const char* name;
        unsigned flags;
        bool failsAtOpen;  // the probe reads the file while opening it
    };
    const Case cases[] = {
        {"binary", CFile::typeBinary, false},
        {"probed", kProbed, true},
        {"by its mark", kProbed | CStdioFileEx::typeByteOrderMark, false},
        {"wide", CStdioFileEx::typeWideText, false},
    };
    TempFolder folder;
    folder.makeFolder(u"site\\folder.htm");
    CurrentFolder inside(folder.native());
    const WideText relative(u"site\\.\\folder.htm");
    const std::u16string full = folder.pathOf(u"site\\folder.htm");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStdioFileEx file;
        WideText line;
        if (c.failsAtOpen) {
            expectFileException([&] { file.Open(relative, c.flags); }, 1, full, EISDIR);
        } else {
            ASSERT_TRUE(file.Open(relative, c.flags));
            expectFileException([&] { file.ReadString(line); }, 1, full, EISDIR);
        }
    }
}

// /dev/full accepts an open and answers every write with ENOSPC, so the cases show when bytes
// really leave the stream. The mark of a wide file is written directly and fails in WriteString. A
// short narrow text is only buffered, so it fails at Flush or Close, while a text one byte larger
// than the buffer fails in WriteString.
TEST(StdioFileExTest, WriteFailureIsCauseThirteen) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    struct Case {
        const char* name;
        unsigned flags;
        std::function<void(CStdioFileEx&)> action;
    };
    const Case cases[] = {
        {"the mark of a wide file", kWideOutput,
         [](CStdioFileEx& f) { f.WriteString(WideText(u"a")); }},
        {"more than the stream buffers", kNarrowOutput,
         [](CStdioFileEx& f) {
             f.WriteString(WideText(std::u16string(BufferedStream::kWriteBufferSize + 1, u'a')));
         }},
        {"flush", kNarrowOutput,
         [](CStdioFileEx& f) {
             f.WriteString(WideText(u"a"));
             f.Flush();
         }},
        {"close", kNarrowOutput,
         [](CStdioFileEx& f) {
             f.WriteString(WideText(u"a"));
             f.Close();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStdioFileEx file;
        ASSERT_TRUE(file.Open(WideText(u"\\dev\\full"), c.flags));
        expectFileException([&] { c.action(file); }, CFileException::diskFull, u"\\dev\\full",
                            ENOSPC);
    }
}

// The buffered "a" cannot be written, so Close throws, yet the handle must be given up all the
// same. The second Close then finds nothing open and nothing left to write.
TEST(StdioFileExTest, CloseThatFailsStillCloses) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    CStdioFileEx file;
    ASSERT_TRUE(file.Open(WideText(u"\\dev\\full"), kNarrowOutput));
    file.WriteString(WideText(u"a"));
    EXPECT_THROW(file.Close(), CFileException);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_NO_THROW(file.Close());
}
#endif

}  // namespace
}  // namespace folion

namespace folion {
namespace {

// A line far longer than any buffer, with characters of every UTF-8 length and bytes that are
// not UTF-8 at every distance from where the reader may cut it: it reads back as the whole line
// decoded at once, and writes out unit for unit.
TEST(StdioFileExTest, VeryLongLinesReadAndWriteWhole) {
    std::string bytes;
    const std::string pieces[] = {
        "a", "\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "\xFF", "\xE4\xB8", " "};
    // There are seven pieces, so i * 7 drops out of the remainder and i / 5 picks: each piece
    // comes five times in a row, i = 0 to 4 giving "a" and i = 5 to 9 the next. One round is 70
    // bytes, which does not divide the 128 of a chunk, so the cuts fall at changing places within
    // the characters.
    for (std::size_t i = 0; bytes.size() < (std::size_t{3} << 20); ++i)
        bytes += pieces[(i * 7 + i / 5) % std::size(pieces)];
    std::u16string expected;
    platform::decode(platform::utf8CodePage(), bytes, expected);
    TempFolder folder;
    folder.write(u"long.txt", bytes + "\r\nnext\r\n");

    CStdioFileEx input;
    input.SetCodePage(platform::utf8CodePage());
    ASSERT_TRUE(input.Open(WideText(folder.pathOf(u"long.txt")), CFile::typeBinary));
    WideText line;
    EXPECT_TRUE(input.ReadString(line));
    // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both texts, megabytes long, when
    // they differ.
    EXPECT_TRUE(line.view() == expected) << "the long line differs";
    EXPECT_TRUE(input.ReadString(line));
    EXPECT_EQ(line, u"next");
    input.Close();

    for (bool wide : {true, false}) {
        CStdioFileEx output;
        output.SetCodePage(platform::utf8CodePage());
        ASSERT_TRUE(
            output.Open(WideText(folder.pathOf(u"out.txt")), wide ? kWideOutput : kNarrowOutput));
        output.WriteString(WideText(std::u16string_view(expected)));
        output.Close();
        std::string reencoded;
        // The narrow output is compared with a new encoding of the decoded text and not with the
        // bytes first written, because the pieces that are not UTF-8 need not survive decoding.
        platform::encode(platform::utf8CodePage(), expected, reencoded);
        EXPECT_TRUE(folder.read(u"out.txt") == (wide ? kMark + LittleEndian(expected) : reencoded))
            << (wide ? "UTF-16LE" : "UTF-8");
    }
}

}  // namespace
}  // namespace folion

namespace folion {
namespace {

using test::ChunkedLines;
using test::TricklingFileSystem;

// Reads a page's bytes line by line, as the converter opens pages (binary, a mark deciding), and
// holds each line, its answer and the position after it to the lines the chunk rules give.
void expectChunkedLines(const std::string& what, const std::string& bytes,
                        const platform::CodePage& codePage = platform::utf8CodePage()) {
    SCOPED_TRACE(what);
    TempFolder folder;
    WideText path(folder.write(u"page.htm", bytes));
    CStdioFileEx file;
    file.SetCodePage(codePage);
    // Without a mark this reads binary narrow text, so the expectations below strip CR LF and keep
    // a lone LF.
    ASSERT_TRUE(file.Open(path, CFile::typeBinary | CStdioFileEx::typeByteOrderMark));
    struct Expected {
        std::u16string text;
        std::size_t end;
    };
    std::vector<Expected> expected;
    // The opened file decides which model is used; the model takes it from here and does not look
    // for marks itself.
    if (file.IsWideText()) {
        // The two bytes of the mark are no part of the units. A last odd byte cannot make one, so
        // the model is told of it separately.
        std::string_view units = std::string_view(bytes).substr(2);
        for (const auto& line :
             ChunkedLines<char16_t>(test::Utf16LeUnits(units), 2, units.size() % 2 != 0)) {
            std::u16string text = line.text;
            if (text.ends_with(u"\r\n")) text.resize(text.size() - 2);
            // The model counts from behind the mark and GetPosition from the start of the file,
            // hence the 2.
            expected.push_back({text, 2 + line.end});
        }
    } else {
        // The model starts at byte 0, so narrow bytes must not begin with a UTF-8 mark, which the
        // reader would skip.
        for (const auto& line : ChunkedLines<char>(bytes)) {
            std::string_view text = line.text;
            if (text.ends_with("\r\n")) text.remove_suffix(2);
            std::u16string decoded;
            // The line end is removed and the line put together before decoding, so a character
            // whose bytes fall into two chunks is expected whole.
            platform::decode(codePage, text, decoded);
            expected.push_back({decoded, line.end});
        }
    }
    WideText line;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        bool result = file.ReadString(line);
        ASSERT_TRUE(line.view() == expected[i].text) << "line " << i + 1 << " differs";
        // The answer follows from the text alone: false for an empty CR LF line or one that starts
        // with a zero unit, although the file goes on.
        ASSERT_EQ(result, !expected[i].text.empty()) << "line " << i + 1;
        ASSERT_EQ(file.GetPosition(), expected[i].end) << "line " << i + 1;
    }
    EXPECT_FALSE(file.ReadString(line)) << "past the end";
    EXPECT_TRUE(line.isEmpty()) << "past the end";
    // Also holds for a wide file with an odd last byte: the byte gives no text but counts as read.
    EXPECT_EQ(file.GetPosition(), bytes.size()) << "past the end";
}

// The same page read through the operating system's reads and through reads of a few bytes.
void expectChunkedLinesWhateverTheReads(const std::string& what, const std::string& bytes,
                                        const platform::CodePage& codePage) {
    expectChunkedLines(what, bytes, codePage);
    // Installed after the first run, which thus uses the ordinary reads. It is declared before the
    // guard, so it outlives the guard that refers to it.
    TricklingFileSystem trickling;
    platform::ScopedFileSystem inPlace(trickling);
    expectChunkedLines(what + ", read a few bytes at a time", bytes, codePage);
}

std::string wideBytes(std::string_view ascii) { return kMark + LittleEndian(Widened(ascii)); }

// Lines that end at the edges of the stream's buffer, and zero units at every distance from
// those edges and from the chunks' edges, narrow and wide.
TEST(StdioFileExTest, LinesAtTheBufferEdgesFollowTheChunkRules) {
    const std::size_t buffer = BufferedStream::kReadBufferSize;
    const std::string nul = zeroByte();
    struct Case {
        std::string name;
        std::string content;
    };
    std::vector<Case> cases;
    // The lengths near the whole buffer size put narrow line ends at its edge, those near half of
    // it the wide ones, where each unit takes two bytes. For an even size, buffer / 2 - 1 units
    // and the mark end exactly at byte `buffer` of the file.
    for (std::size_t length :
         {buffer / 2 - 2, buffer / 2 - 1, buffer - 2, buffer - 1, buffer, buffer + 1}) {
        std::string n = std::to_string(length);
        cases.push_back({n + " + LF", run(length) + "\nz"});
        cases.push_back({n + " + CR LF", run(length) + "\r\nz\r\n"});
        cases.push_back({n + " + zero", run(length) + nul + run(300, 'b') + "\nz"});
        cases.push_back({n + " + zero + LF", run(length) + nul + "\n" + run(300, 'b')});
    }
    // buffer - 130 lies more than one chunk of 128 before the edge, buffer - 1 is the last
    // position before it and buffer + 5 is just behind. The letters around the zero always add up
    // to twice the buffer size.
    for (std::size_t at : {std::size_t{0}, std::size_t{1}, buffer - 130, buffer - 1, buffer + 5})
        cases.push_back({"zero at " + std::to_string(at) + " of a long line",
                         run(at) + nul + run(2 * buffer - at) + "\r\nz"});
    for (const Case& c : cases) {
        expectChunkedLines(c.name + ", narrow", c.content);
        expectChunkedLines(c.name + ", wide", wideBytes(c.content));
    }
}

// A line longer than the length past which it is decoded while it is read, with a zero in its
// first, a middle and its last chunk.
TEST(StdioFileExTest, ZerosInAVeryLongLineFollowTheChunkRules) {
    const std::size_t length = (std::size_t{5} << 19) + 17;
    std::string utf8Line;
    while (utf8Line.size() < length)
        utf8Line += "text \xE4\xB8\xAD\xE6\x96\x87 ";
    // The cut falls inside a character: 2621457 bytes are 218454 repeats of 12 and 9 more, so the
    // line ends with the first byte of a three-byte character.
    utf8Line.resize(length);
    for (std::size_t at :
         {std::size_t{3}, std::size_t{1} << 20, (std::size_t{3} << 19) + 1, length - 2}) {
        std::string content = utf8Line + "\r\nnext\r\n";
        // The zero replaces a byte and does not shift the rest. At length - 2 it takes the last
        // byte of a three-byte character, which leaves an incomplete one in front of it.
        content[at] = '\0';
        std::string name = "zero at " + std::to_string(at);
        expectChunkedLines(name + ", UTF-8", content);
        expectChunkedLines(name + ", wide", kMark + LittleEndian(test::Utf16(content)));
    }
}

// Pages made of the pieces that matter to the rules, read narrow in UTF-8 and GBK and wide,
// held to the chunk rules.
TEST(StdioFileExTest, RandomPagesReadAsTheChunkRulesSay) {
    // Short pieces bring line ends and zeros close together, the runs of 100, 127 and 300 move
    // them across the edges of chunks. No piece contains FE or EF, so a narrow page cannot start
    // with a mark by chance.
    const std::string pieces[] = {
        "a",    "<p>x</p>",    "\r\n",         "\n",
        "\r",   zeroByte(),    "\xE4\xB8\xAD", "\xD6\xD0",
        "\xFF", run(100, 'c'), run(127, 'd'),  run(300, 'e'),
    };
    const platform::CodePage gbk = codePageNamed("936");
    // The fixed seed makes a failing round come back with the same standard library; the
    // distribution may give other pages with another one.
    std::mt19937 random(3);
    auto pick = [&random](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    for (int round = 0; round < 150; ++round) {
        std::string content;
        // From 0 to 59 pieces, so an empty page can occur too.
        for (std::size_t i = pick(60); i > 0; --i)
            content += pieces[pick(std::size(pieces))];
        std::string name = "round " + std::to_string(round);
        expectChunkedLinesWhateverTheReads(name + ", UTF-8", content, platform::utf8CodePage());
        if (round % 5 == 0) expectChunkedLinesWhateverTheReads(name + ", GBK", content, gbk);
        // An odd byte at the end, one time in two.
        std::string wide = kMark + content;
        expectChunkedLinesWhateverTheReads(name + ", wide", wide, gbk);
        // Stops at the first failing round, whose name is in the trace, instead of repeating much
        // the same failure for the rounds after it.
        if (HasFailure()) return;
    }
}

}  // namespace
}  // namespace folion
