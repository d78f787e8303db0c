// The line reader in each of its modes: a page's bytes read line by line as the converter reads
// them (binary, the byte-order mark deciding), in a narrow code page, as UTF-16LE behind FF FE,
// and as UTF-8 behind EF BB BF; each line, its answer and the position after it as the chunk
// rules give them, whether the file system reads the page whole or a few bytes at a time.
//
// Input: one byte that picks the mode and the reads, then the file's bytes.
#include <array>
#include <optional>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/FileSystem.h"
#include "tests/ChunkedLines.h"
#include "tests/TricklingFileSystem.h"
#include "text/StdioFileEx.h"

namespace folion::fuzz {

namespace {

struct Mode {
    const char* codePage;  // for bytes without a mark
    std::string_view mark;
};

constexpr std::array<Mode, 5> kModes = {{
    {"UTF-8", ""},
    {"GBK", ""},
    {"CP1252", ""},
    {"UTF-8", "\xFF\xFE"},
    {"GBK", "\xEF\xBB\xBF"},
}};

CStdioFileEx::TextKind KindOf(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE")) return CStdioFileEx::TextKind::Utf16LeWithMark;
    if (bytes.starts_with("\xEF\xBB\xBF")) return CStdioFileEx::TextKind::Utf8WithMark;
    return CStdioFileEx::TextKind::Other;
}

// The lines put back together: each line that the reader gave without its LF had a CR LF end
// (or was the last one), so the file's text is the lines with CR LF after those.
std::u16string Rejoined(const std::vector<std::u16string>& lines) {
    std::u16string text;
    for (const std::u16string& line : lines) {
        text += line;
        if (line.empty() || line.back() != u'\n') text += u"\r\n";
    }
    return text;
}

// What the lines must rejoin to, when the reader's text can be known without it: the file holds
// no zero unit (which drops the rest of its chunk) and, read narrow, is ASCII or valid UTF-8.
bool ExpectedText(std::string_view bytes, CStdioFileEx::TextKind kind, const Mode& mode,
                  std::u16string& text) {
    switch (kind) {
        case CStdioFileEx::TextKind::Utf16LeWithMark:
            text = Utf16LeUnits(bytes.substr(2));
            return text.find(u'\0') == std::u16string::npos;
        case CStdioFileEx::TextKind::Utf8WithMark:
            return DecodeStrictUtf8(bytes.substr(3), text) && text.find(u'\0') == text.npos;
        case CStdioFileEx::TextKind::Other:
            if (std::string_view(mode.codePage) != "UTF-8" && !IsAscii(bytes)) return false;
            return DecodeStrictUtf8(bytes, text) && text.find(u'\0') == text.npos;
    }
    return false;
}

struct ExpectedLine {
    std::u16string text;
    std::uint64_t end;
};

// The lines as the chunk rules cut them, decoded as the reader decodes them.
std::vector<ExpectedLine> ChunkedLinesOf(std::string_view bytes, CStdioFileEx::TextKind kind,
                                         const platform::CodePage& codePage) {
    std::vector<ExpectedLine> expected;
    if (kind == CStdioFileEx::TextKind::Utf16LeWithMark) {
        std::string_view units = bytes.substr(2);
        for (const auto& line :
             test::ChunkedLines<char16_t>(Utf16LeUnits(units), 2, units.size() % 2 != 0)) {
            std::u16string text = line.text;
            if (text.ends_with(u"\r\n")) text.resize(text.size() - 2);
            expected.push_back({text, 2 + line.end});
        }
        // The mark alone is still read, by a read that finds no line.
        if (expected.empty()) expected.push_back({u"", 2});
        return expected;
    }
    std::size_t mark = kind == CStdioFileEx::TextKind::Utf8WithMark ? 3 : 0;
    for (const auto& line : test::ChunkedLines<char>(bytes.substr(mark))) {
        std::string_view text = line.text;
        if (text.ends_with("\r\n")) text.remove_suffix(2);
        std::u16string decoded;
        platform::decode(codePage, text, decoded);
        expected.push_back({decoded, mark + line.end});
    }
    return expected;
}

}  // namespace

int FuzzOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const Mode& mode = kModes[data[0] % kModes.size()];
    std::optional<test::TricklingFileSystem> trickling;
    std::optional<platform::ScopedFileSystem> inPlace;
    if (data[0] / kModes.size() % 2 != 0) {
        trickling.emplace(2 + data[0] / (2 * kModes.size()) % 16);
        inPlace.emplace(*trickling);
    }
    std::string bytes(mode.mark);
    bytes.append(reinterpret_cast<const char*>(data + 1), size - 1);
    fs::path path = ScratchFolder() / "page.html";
    WriteBytes(path, bytes);

    CStdioFileEx file;
    platform::CodePage codePage;
    Require(platform::findCodePage(mode.codePage, codePage), "the code page exists");
    file.SetCodePage(codePage);
    Require(file.Open(ProgramPath(path), CFile::typeBinary | CStdioFileEx::typeByteOrderMark),
            "the page opens");
    CStdioFileEx::TextKind kind = KindOf(bytes);
    Require(file.GetTextKind() == kind, "the mark decides the kind");

    const std::vector<ExpectedLine> chunked = ChunkedLinesOf(bytes, kind, file.CodePage());
    std::vector<std::u16string> lines;
    std::uint64_t length = file.GetLength();
    WideText line;
    while (file.GetPosition() < length) {
        std::uint64_t before = file.GetPosition();
        bool notEmpty = file.ReadString(line);
        Require(file.GetPosition() > before, "every read moves on");
        Require(notEmpty == !line.isEmpty(), "a read is true exactly for a line with text");
        Require(lines.size() < chunked.size(), "no more lines than the chunk rules give");
        Require(line.view() == chunked[lines.size()].text, "a line is what the chunk rules give");
        Require(file.GetPosition() == chunked[lines.size()].end,
                "a line ends where the chunk rules end it");
        std::u16string_view units = line.view();
        Require(units.find(u'\0') == units.npos, "no zero unit inside a line");
        Require(!units.ends_with(u"\r\n"), "the CR LF end is removed");
        std::size_t lf = units.find(u'\n');
        Require(lf == units.npos || lf + 1 == units.size(), "an LF only ends a line");
        if (kind != CStdioFileEx::TextKind::Utf16LeWithMark)
            Require(SurrogatesPaired(units), "decoded text has no unpaired surrogate");
        lines.emplace_back(units);
    }
    Require(lines.size() == chunked.size(), "as many lines as the chunk rules give");
    file.Close();

    std::u16string expected;
    if (ExpectedText(bytes, kind, mode, expected)) {
        std::u16string rejoined = Rejoined(lines);
        Require(rejoined == expected || rejoined == expected + u"\r\n",
                "the lines rejoin to the file's text");
    }
    return 0;
}

}  // namespace folion::fuzz
