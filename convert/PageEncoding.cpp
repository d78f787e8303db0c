#include "convert/PageEncoding.h"

#include <algorithm>
#include <array>
#include <string>

namespace folion {

namespace {

struct Label {
    std::string_view label;
    PageEncoding encoding;
};

// The labels of the WHATWG Encoding Standard for the encodings Folion reads. A page without a
// mark that says UTF-16 is UTF-8, as browsers read it.
constexpr Label kLabels[] = {
    {"utf-8", PageEncoding::Utf8},
    {"utf8", PageEncoding::Utf8},
    {"unicode-1-1-utf-8", PageEncoding::Utf8},
    {"utf-16", PageEncoding::Utf8},
    {"utf-16le", PageEncoding::Utf8},
    {"utf-16be", PageEncoding::Utf8},
    {"gbk", PageEncoding::Gbk},
    {"gb2312", PageEncoding::Gbk},
    {"gb_2312", PageEncoding::Gbk},
    {"gb_2312-80", PageEncoding::Gbk},
    {"chinese", PageEncoding::Gbk},
    {"csgb2312", PageEncoding::Gbk},
    {"csiso58gb231280", PageEncoding::Gbk},
    {"iso-ir-58", PageEncoding::Gbk},
    {"x-gbk", PageEncoding::Gbk},
    {"gb18030", PageEncoding::Gb18030},
    {"big5", PageEncoding::Big5},
    {"big5-hkscs", PageEncoding::Big5},
    {"cn-big5", PageEncoding::Big5},
    {"csbig5", PageEncoding::Big5},
    {"x-x-big5", PageEncoding::Big5},
    {"shift_jis", PageEncoding::ShiftJis},
    {"shift-jis", PageEncoding::ShiftJis},
    {"sjis", PageEncoding::ShiftJis},
    {"ms_kanji", PageEncoding::ShiftJis},
    {"ms932", PageEncoding::ShiftJis},
    {"csshiftjis", PageEncoding::ShiftJis},
    {"windows-31j", PageEncoding::ShiftJis},
    {"x-sjis", PageEncoding::ShiftJis},
    {"euc-kr", PageEncoding::EucKr},
    {"korean", PageEncoding::EucKr},
    {"ks_c_5601-1987", PageEncoding::EucKr},
    {"windows-949", PageEncoding::EucKr},
    {"csksc56011987", PageEncoding::EucKr},
    {"windows-1252", PageEncoding::Windows1252},
    {"iso-8859-1", PageEncoding::Windows1252},
    {"latin1", PageEncoding::Windows1252},
    {"l1", PageEncoding::Windows1252},
    {"ascii", PageEncoding::Windows1252},
    {"us-ascii", PageEncoding::Windows1252},
    {"cp1252", PageEncoding::Windows1252},
    {"cp819", PageEncoding::Windows1252},
    {"ibm819", PageEncoding::Windows1252},
    {"iso8859-1", PageEncoding::Windows1252},
    {"iso88591", PageEncoding::Windows1252},
    {"iso_8859-1", PageEncoding::Windows1252},
    {"x-cp1252", PageEncoding::Windows1252},
};

struct Names {
    std::u16string_view shown;
    // A name that platform::findCodePage knows on every side of the OS layer: the Windows code
    // page number where there is one.
    std::string_view platform;
};

constexpr std::array<Names, kPageEncodings> kNames = {{
    {u"UTF-8", "UTF-8"},
    {u"GBK", "936"},
    {u"GB18030", "GB18030"},
    {u"Big5", "950"},
    {u"Shift_JIS", "932"},
    {u"EUC-KR", "949"},
    {u"windows-1252", "1252"},
}};

bool IsAsciiWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Where `word` (lowercase) next occurs in `text` from `from` on, ASCII case-blind; npos if not.
std::size_t FindCaseBlind(std::string_view text, std::string_view word, std::size_t from) {
    auto found = std::search(
        text.begin() + static_cast<std::ptrdiff_t>(std::min(from, text.size())), text.end(),
        word.begin(), word.end(), [](char a, char b) { return LowerAscii(a) == b; });
    return found == text.end() ? std::string_view::npos
                               : static_cast<std::size_t>(found - text.begin());
}

std::size_t SkipWhitespace(std::string_view text, std::size_t i) {
    while (i < text.size() && IsAsciiWhitespace(text[i]))
        ++i;
    return i;
}

// The label after the first "charset" of the tag that is followed by optional whitespace and
// "="; nothing when no "charset" of the tag is.
std::optional<std::string_view> CharsetLabel(std::string_view tag) {
    constexpr std::string_view kCharset = "charset";
    for (std::size_t at = FindCaseBlind(tag, kCharset, 0); at != std::string_view::npos;
         at = FindCaseBlind(tag, kCharset, at + kCharset.size())) {
        std::size_t equals = SkipWhitespace(tag, at + kCharset.size());
        if (equals >= tag.size() || tag[equals] != '=') continue;
        std::size_t start = SkipWhitespace(tag, equals + 1);
        if (start < tag.size() && (tag[start] == '"' || tag[start] == '\'')) {
            std::size_t quote = tag.find(tag[start], start + 1);
            std::size_t end = quote == std::string_view::npos ? tag.size() : quote;
            return tag.substr(start + 1, end - start - 1);
        }
        std::size_t end = start;
        while (end < tag.size() && !IsAsciiWhitespace(tag[end]) &&
               std::string_view(";\"'/>").find(tag[end]) == std::string_view::npos)
            ++end;
        return tag.substr(start, end - start);
    }
    return std::nullopt;
}

}  // namespace

std::optional<PageEncoding> EncodingOfLabel(std::string_view label) {
    while (!label.empty() && IsAsciiWhitespace(label.front()))
        label.remove_prefix(1);
    while (!label.empty() && IsAsciiWhitespace(label.back()))
        label.remove_suffix(1);
    std::string lowered(label);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), LowerAscii);
    for (const Label& known : kLabels) {
        if (known.label == lowered) return known.encoding;
    }
    return std::nullopt;
}

// A literal search of the bytes, as the declaration is meant to be found before anything is
// decoded: comments are not skipped and attributes are not parsed. A tag runs to the next ">",
// and may span lines.
std::optional<PageEncoding> FindDeclaredEncoding(std::string_view firstBytes) {
    std::string_view bytes = firstBytes.substr(0, kDeclarationBytes);
    constexpr std::string_view kMeta = "<meta";
    for (std::size_t meta = FindCaseBlind(bytes, kMeta, 0); meta != std::string_view::npos;) {
        std::size_t close = bytes.find('>', meta + kMeta.size());
        std::size_t tagEnd = close == std::string_view::npos ? bytes.size() : close;
        std::string_view tag = bytes.substr(meta, tagEnd - meta);
        if (std::optional<std::string_view> label = CharsetLabel(tag)) {
            // A label that is not known is passed over for the next tag's.
            if (std::optional<PageEncoding> encoding = EncodingOfLabel(*label)) return encoding;
        }
        if (close == std::string_view::npos) break;
        meta = FindCaseBlind(bytes, kMeta, close + 1);
    }
    return std::nullopt;
}

std::u16string_view NameOf(PageEncoding encoding) {
    return kNames[static_cast<std::size_t>(encoding)].shown;
}

PageCodePages::PageCodePages(platform::CodePage fallback) : m_fallback(std::move(fallback)) {}

const platform::CodePage* PageCodePages::Find(PageEncoding encoding) {
    auto index = static_cast<std::size_t>(encoding);
    if (!m_looked[index]) {
        m_looked[index] = true;
        platform::CodePage codePage;
        if (encoding == PageEncoding::Utf8) {
            m_found[index] = platform::utf8CodePage();
        } else if (platform::findCodePage(kNames[index].platform, codePage)) {
            m_found[index] = codePage;
        }
    }
    return m_found[index] ? &*m_found[index] : nullptr;
}

}  // namespace folion
