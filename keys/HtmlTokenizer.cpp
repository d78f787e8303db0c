#include "keys/HtmlTokenizer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "keys/KeyText.h"
#include "text/NamedCharacterReference.h"

namespace folion::keys {

namespace {

// U+FFFD in UTF-8, for appending to a buffer; NumericReferenceValue returns the same character as
// a code point.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool IsAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiAlphanumeric(char c) { return IsAsciiAlpha(c) || IsAsciiDigit(c); }
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Gives -1 for a character that is no digit in `base`. Letters get their hexadecimal value first
// and the last comparison rejects them for base 10: 'b' is 11, which is valid in base 16 but not
// below 10.
int DigitValue(char c, int base) {
    int value = -1;
    if (IsAsciiDigit(c)) {
        value = c - '0';
    } else if (c >= 'a' && c <= 'f') {
        value = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
        value = c - 'A' + 10;
    }
    return value < base ? value : -1;
}

// What a numeric reference to a C1 control means: pages that write "&#150;" mean the
// windows-1252 character of that byte, and browsers read it so. 0 where there is none.
constexpr char32_t kWindows1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Maps a parsed number to the character it stands for. Zero, surrogates and values past the
// Unicode range become U+FFFD, which also catches the clamped 0x110000 of an overlong number. 150
// is 0x96, entry 22 of the table, so it gives U+2013; 0x81 has a zero entry and comes back
// unchanged.
char32_t NumericReferenceValue(std::uint32_t value) {
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0xFFFD;
    if (value >= 0x80 && value <= 0x9F && kWindows1252[value - 0x80] != 0)
        return kWindows1252[value - 0x80];
    return value;
}

// The characters that end a tag's or an attribute's name: white space, "/", ">" and NUL.
constexpr auto kEndsName = [] {
    std::array<bool, 256> ends{};
    // The length is given because the literal holds a NUL of its own: without it the view would
    // stop there and NUL would not be in the table. The loop variable is unsigned since it serves
    // as an index.
    for (unsigned char c : std::string_view(" \t\n\f\r/>\0", 8))
        ends[c] = true;
    return ends;
}();

// What each byte may be in the common tag that ReadPlainTag reads: part of a tag's name or an
// attribute's, or of a quoted value with nothing to decode in it.
enum PlainByte : std::uint8_t {
    kInTagName = 1,
    kInAttributeName = 2,
    kInDoubleQuotedValue = 4,
    kInSingleQuotedValue = 8,
};
constexpr auto kPlainBytes = [] {
    std::array<std::uint8_t, 256> kinds{};
    for (int c = 0; c < 256; ++c) {
        bool name = !kEndsName[c] && !(c >= 'A' && c <= 'Z');
        bool value = c != '&' && c != '\r' && c != '\0';
        kinds[c] = static_cast<std::uint8_t>((name ? kInTagName : 0) |
                                             (name && c != '=' ? kInAttributeName : 0) |
                                             (value && c != '"' ? kInDoubleQuotedValue : 0) |
                                             (value && c != '\'' ? kInSingleQuotedValue : 0));
    }
    return kinds;
}();

// Whether `text` holds any of the bytes a, b and c. The loop does not stop at the first: without
// an early exit, compilers read many bytes at a time.
bool HoldsAnyOf(std::string_view text, char a, char b, char c) {
    unsigned char found = 0;
    for (char byte : text)
        found |= static_cast<unsigned char>((byte == a) | (byte == b) | (byte == c));
    return found != 0;
}

bool HoldsUpperCase(std::string_view text) {
    unsigned char found = 0;
    for (char byte : text)
        found |= static_cast<unsigned char>(byte >= 'A' && byte <= 'Z');
    return found != 0;
}

// Appends `piece` to `out`, with CR LF and lone CR turned into LF.
void AppendNormalized(std::string& out, std::string_view piece) {
    for (std::size_t cr = piece.find('\r'); cr != std::string_view::npos; cr = piece.find('\r')) {
        out.append(piece.substr(0, cr));
        out += '\n';
        piece.remove_prefix(cr + 1);
        if (!piece.empty() && piece.front() == '\n') piece.remove_prefix(1);
    }
    out.append(piece);
}

// The same, with each NUL turned into U+FFFD, as the states outside data and CDATA read it.
void AppendReplacingNul(std::string& out, std::string_view piece) {
    for (std::size_t nul = piece.find('\0'); nul != std::string_view::npos;
         nul = piece.find('\0')) {
        AppendNormalized(out, piece.substr(0, nul));
        out.append(kReplacement);
        piece.remove_prefix(nul + 1);
    }
    AppendNormalized(out, piece);
}

// Decodes the character reference at `in[at]` ("&..."), appending it to `out`, and gives where
// it ends; appends the "&" alone when there is none. In an attribute value, a name without its
// ";" followed by "=" or a letter or digit stays as written. A reference never holds a "<", so
// `in` may end where the text that holds it ends.
std::size_t AppendCharacterReference(std::string_view in, std::size_t at, std::string& out,
                                     bool inAttribute) {
    std::size_t begin = at + 1;
    if (begin < in.size() && in[begin] == '#') {
        std::size_t digits = begin + 1;
        int base = 10;
        if (digits < in.size() && (in[digits] == 'x' || in[digits] == 'X')) {
            base = 16;
            ++digits;
        }
        std::size_t end = digits;
        std::uint32_t value = 0;
        for (; end < in.size(); ++end) {
            int digit = DigitValue(in[end], base);
            if (digit < 0) break;
            // Clamped, so that no number of digits wraps around into a valid code point.
            value = std::min<std::uint32_t>(value * base + digit, 0x110000);
        }
        if (end == digits) {
            out += '&';
            return at + 1;
        }
        if (end < in.size() && in[end] == ';') ++end;
        AppendUtf8(out, NumericReferenceValue(value));
        return end;
    }
    std::size_t runEnd = begin;
    while (runEnd < in.size() && runEnd - begin < kLongestCharacterReferenceName &&
           IsAsciiAlphanumeric(in[runEnd]))
        ++runEnd;
    const NamedCharacterReference* found = nullptr;
    std::size_t matched = 0;
    if (runEnd < in.size() && in[runEnd] == ';' && runEnd > begin) {
        found = FindNamedCharacterReference(in.substr(begin, runEnd + 1 - begin));
        matched = runEnd + 1 - begin;
    }
    // Else the longest name without its ";" that the text begins with, as browsers take it.
    for (std::size_t length = runEnd - begin; found == nullptr && length > 0; --length) {
        found = FindNamedCharacterReference(in.substr(begin, length));
        matched = length;
    }
    if (found == nullptr) {
        out += '&';
        return at + 1;
    }
    std::size_t end = begin + matched;
    if (inAttribute && in[end - 1] != ';' && end < in.size() &&
        (in[end] == '=' || IsAsciiAlphanumeric(in[end]))) {
        out += '&';
        return at + 1;
    }
    AppendUtf8(out, found->first);
    if (found->second != 0) AppendUtf8(out, found->second);
    return end;
}

// Start tags that end <svg> or <math> content, where a page mixes them with HTML.
bool EndsForeignContent(std::string_view name) {
    static constexpr std::string_view kNames[] = {
        "b",      "big",  "blockquote", "body",  "br",   "center", "code",    "dd",   "div",
        "dl",     "dt",   "em",         "embed", "h1",   "h2",     "h3",      "h4",   "h5",
        "h6",     "head", "hr",         "i",     "img",  "li",     "listing", "menu", "meta",
        "nobr",   "ol",   "p",          "pre",   "ruby", "s",      "small",   "span", "strong",
        "strike", "sub",  "sup",        "table", "tt",   "u",      "ul",      "var"};
    // The comparison is exact, so `name` must already be in lower case, as tag names are when
    // SteerContent passes them.
    return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

}  // namespace

// A linear search with exact comparison. The pointer refers to the storage behind `attributes`, so
// for a token from HtmlTokenizer it lasts no longer than the token does.
const HtmlAttribute* HtmlToken::Attribute(std::string_view attributeName) const {
    for (const HtmlAttribute& attribute : attributes) {
        if (attribute.name == attributeName) return &attribute;
    }
    return nullptr;
}

const HtmlToken& HtmlTokenizer::Next() {
    for (;;) {
        m_token = HtmlToken{};
        m_token.begin = m_pos;
        m_textDecoded = false;
        if (AtEnd()) {
            m_token.end = m_pos;
            return m_token;
        }
        if (m_content != Content::Markup) {
            ReadRawText();
            if (!m_token.written.empty()) return m_token;
            continue;
        }
        if (m_in[m_pos] == '<') {
            // Nearly every tag is a plain one, read in one pass; any other, by the states.
            bool endTag = Peek(1) == '/';
            char first = Peek(endTag ? 2 : 1);
            if (first >= 'a' && first <= 'z' && ReadPlainTag(endTag)) return m_token;
            if (OpensMarkup(m_pos)) {
                if (ReadMarkup()) return m_token;
                continue;
            }
        }
        ReadText();
        return m_token;
    }
}

std::string_view HtmlTokenizer::Text() {
    if (!m_textDecoded) {
        std::string_view written = m_token.written;
        char reference = m_textReferences ? '&' : '\r';
        char nul = m_textReplacesNul ? '\0' : '\r';
        if (HoldsAnyOf(written, reference, '\r', nul)) {
            m_text.clear();
            DecodeText(written, m_text);
            m_decoded = m_text;
        } else {
            m_decoded = written;
        }
        m_textDecoded = true;
    }
    return m_decoded;
}

void HtmlTokenizer::DecodeText(std::string_view written, std::string& out) const {
    auto append = m_textReplacesNul ? AppendReplacingNul : AppendNormalized;
    if (!m_textReferences) {
        append(out, written);
        return;
    }
    for (std::size_t at = 0; at < written.size();) {
        std::size_t amp = std::min(written.find('&', at), written.size());
        append(out, written.substr(at, amp - at));
        at = amp < written.size() ? AppendCharacterReference(written, amp, out, false) : amp;
    }
}

void HtmlTokenizer::SetText(std::size_t begin, std::size_t end, bool references, bool replacesNul) {
    m_token.written = m_in.substr(begin, end - begin);
    m_textReferences = references;
    m_textReplacesNul = replacesNul;
}

// Whether the "<" at `at` opens markup; any other "<" is text.
bool HtmlTokenizer::OpensMarkup(std::size_t at) const {
    char next = at + 1 < m_in.size() ? m_in[at + 1] : '\0';
    return IsAsciiAlpha(next) || next == '!' || next == '?' ||
           (next == '/' && at + 2 < m_in.size());
}

// Text runs to the first "<" that opens markup: neither a reference nor a CR can hide one.
void HtmlTokenizer::ReadText() {
    // Most text between two tags is a line end or a word: its first bytes are looked at before
    // memchr is asked, which costs more than they do.
    std::size_t end = m_pos + 1;
    std::size_t near = std::min(m_in.size(), end + 16);
    while (end < near && m_in[end] != '<')
        ++end;
    if (end == near) end = m_in.find('<', end);
    while (end != std::string_view::npos && !OpensMarkup(end))
        end = m_in.find('<', end + 1);
    if (end == std::string_view::npos) end = m_in.size();
    SetText(m_pos, end, true, false);
    m_pos = end;
    m_token.kind = HtmlTokenKind::Text;
    m_token.end = m_pos;
}

void HtmlTokenizer::ReadRawText() {
    std::size_t end = m_content == Content::PlainText    ? m_in.size()
                      : m_content == Content::ScriptData ? ScriptDataEnd(m_pos)
                                                         : RawTextEnd(m_pos);
    // A reference cannot run into the end tag: it stops at its "<".
    SetText(m_pos, end, m_content == Content::EscapableRawText, true);
    m_pos = end;
    if (m_content != Content::PlainText) m_content = Content::Markup;
    m_token.kind = HtmlTokenKind::Text;
    m_token.end = m_pos;
}

// Tells whether "</" and the name in m_rawEndTag stand at `at`, in any case, followed by a
// character that ends a name. With "title" stored, "</TITLE >" matches and "</titles>" does not.
bool HtmlTokenizer::IsAppropriateEndTag(std::size_t at) const {
    std::size_t size = m_rawEndTag.size();
    // The size test demands a character after the name, so "</title" at the very end of the input
    // is still text. It also makes the reads of `at` and `at + 1` stay inside the input.
    if (at + 2 + size >= m_in.size() || m_in[at] != '<' || m_in[at + 1] != '/') return false;
    for (std::size_t i = 0; i < size; ++i) {
        if (LowerAscii(m_in[at + 2 + i]) != m_rawEndTag[i]) return false;
    }
    char after = m_in[at + 2 + size];
    return IsHtmlSpace(after) || after == '/' || after == '>';
}

// Tries each "</" in turn, so other end tags are content: in "a</b></style>" with "style" stored,
// "</b>" is passed over. Without a match the rest of the input is raw text.
std::size_t HtmlTokenizer::RawTextEnd(std::size_t from) const {
    for (std::size_t at = m_in.find("</", from); at != std::string_view::npos;
         at = m_in.find("</", at + 1)) {
        if (IsAppropriateEndTag(at)) return at;
    }
    return m_in.size();
}

// Script data ends at "</script", but not inside "<!--" ... "-->" where a "<script" opened a
// script that its own "</script" closes: the escaped and double-escaped states of a browser.
std::size_t HtmlTokenizer::ScriptDataEnd(std::size_t from) const {
    // The dash states record how many dashes were just read, so that ">" after two or more of them
    // ends the escape. In "<!-- <script></script> --></script>" the first "</script>" only leads
    // from DoubleEscaped to Escaped, "-->" leads to Data, and the second one is the end.
    enum class State {
        Data,
        Escaped,
        EscapedDash,
        EscapedDashDash,
        DoubleEscaped,
        DoubleEscapedDash,
        DoubleEscapedDashDash
    };
    // Where the letters from `at` on end, and whether they spell "script" in any case.
    auto lettersAt = [this](std::size_t at, bool& script) {
        std::size_t end = at;
        while (end < m_in.size() && IsAsciiAlpha(m_in[end]))
            ++end;
        constexpr std::string_view kScript = "script";
        script = end - at == kScript.size() &&
                 std::equal(kScript.begin(), kScript.end(), m_in.begin() + at,
                            [](char s, char c) { return LowerAscii(c) == s; });
        return end;
    };
    auto endsTagName = [](char c) { return IsHtmlSpace(c) || c == '/' || c == '>'; };
    State state = State::Data;
    bool script = false;
    std::size_t i = from;
    while (i < m_in.size()) {
        char c = m_in[i];
        // In these states the appropriate end tag still ends the script; in the double-escaped
        // ones it does not.
        bool escaped = state == State::Escaped || state == State::EscapedDash ||
                       state == State::EscapedDashDash;
        if (c == '<' && (state == State::Data || escaped)) {
            if (IsAppropriateEndTag(i)) return i;
            if (state == State::Data) {
                if (m_in.compare(i, 4, "<!--") == 0) {
                    // The dashes of the opener count as the two before a ">", so "<!-->" returns
                    // to Data at once.
                    state = State::EscapedDashDash;
                    i += 4;
                } else {
                    ++i;
                }
                continue;
            }
            char next = i + 1 < m_in.size() ? m_in[i + 1] : '\0';
            if (next == '/') {
                // An end tag of another name changes nothing but the dash count, which any "<"
                // resets.
                state = State::Escaped;
                i += 2;
            } else if (IsAsciiAlpha(next)) {
                std::size_t end = lettersAt(i + 1, script);
                if (end < m_in.size() && endsTagName(m_in[end])) {
                    // Only the whole word counts: "<script>" opens the inner script, while
                    // "<scripts>" leaves the state at Escaped.
                    state = script ? State::DoubleEscaped : State::Escaped;
                    i = end + 1;
                } else {
                    state = State::Escaped;
                    // The character that stopped the letters is not consumed, since it may be a
                    // "-" or "<" that the next round has to see.
                    i = end;
                }
            } else {
                state = State::Escaped;
                ++i;
            }
            continue;
        }
        if (c == '<') {  // double escaped
            if (i + 1 < m_in.size() && m_in[i + 1] == '/') {
                std::size_t end = lettersAt(i + 2, script);
                if (end < m_in.size() && endsTagName(m_in[end])) {
                    // The inner script is closed, which returns to Escaped instead of ending the
                    // element; the next "</script>" can end it.
                    state = script ? State::Escaped : State::DoubleEscaped;
                    i = end + 1;
                } else {
                    state = State::DoubleEscaped;
                    i = end;
                }
            } else {
                state = State::DoubleEscaped;
                ++i;
            }
            continue;
        }
        switch (state) {
            case State::Data:
                break;
            case State::Escaped:
            case State::EscapedDash:
                state = c == '-' ? (state == State::Escaped ? State::EscapedDash
                                                            : State::EscapedDashDash)
                                 : State::Escaped;
                break;
            case State::EscapedDashDash:
                // Further dashes keep the state, so "--->" closes as "-->" does.
                state = c == '-' ? State::EscapedDashDash : c == '>' ? State::Data : State::Escaped;
                break;
            case State::DoubleEscaped:
            case State::DoubleEscapedDash:
                state = c == '-' ? (state == State::DoubleEscaped ? State::DoubleEscapedDash
                                                                  : State::DoubleEscapedDashDash)
                                 : State::DoubleEscaped;
                break;
            case State::DoubleEscapedDashDash:
                // "-->" goes straight to Data even when the inner script was not closed, so the
                // next "</script>" ends the element.
                state = c == '-'   ? State::DoubleEscapedDashDash
                        : c == '>' ? State::Data
                                   : State::DoubleEscaped;
                break;
        }
        ++i;
    }
    // No end tag was found: all the rest is script text.
    return m_in.size();
}

// At "<" that opens markup: false when the markup makes no token ("</>").
bool HtmlTokenizer::ReadMarkup() {
    char next = Peek(1);
    if (next == '!') {
        std::string_view rest = m_in.substr(m_pos + 2);
        if (rest.starts_with("--")) {
            ReadComment();
        } else if (rest.size() >= 7 &&
                   std::equal(rest.begin(), rest.begin() + 7, "doctype",
                              [](char a, char b) { return LowerAscii(a) == b; })) {
            ReadDoctype();
        } else if (rest.starts_with("[CDATA[") && !m_foreignRoots.empty()) {
            ReadCdata();
            return !m_token.written.empty();
        } else {
            ReadBogusComment(m_pos + 2);
        }
        return true;
    }
    if (next == '?') {
        ReadBogusComment(m_pos + 1);
        return true;
    }
    if (next == '/') {
        char first = Peek(2);
        if (IsAsciiAlpha(first)) return ReadTag(true);
        if (first == '>') {
            m_pos += 3;
            return false;
        }
        ReadBogusComment(m_pos + 2);
        return true;
    }
    return ReadTag(false);
}

void HtmlTokenizer::ReadBogusComment(std::size_t contentBegin) {
    std::size_t close = m_in.find('>', contentBegin);
    std::size_t contentEnd = close == std::string_view::npos ? m_in.size() : close;
    SetText(contentBegin, contentEnd, false, true);
    m_pos = close == std::string_view::npos ? m_in.size() : close + 1;
    m_token.kind = HtmlTokenKind::Comment;
    m_token.end = m_pos;
}

void HtmlTokenizer::ReadComment() {
    std::size_t contentBegin = m_pos + 4;
    std::size_t contentEnd = contentBegin;
    std::string_view rest = m_in.substr(contentBegin);
    if (rest.starts_with(">")) {
        m_pos = contentBegin + 1;
    } else if (rest.starts_with("->")) {
        m_pos = contentBegin + 2;
    } else {
        std::size_t close = m_in.find("-->", contentBegin);
        // A "--!>" ends the comment only before its "-->", and cannot overlap it: it is sought
        // only that far, not to the end of the page for every comment.
        std::size_t bang = m_in.substr(0, close).find("--!>", contentBegin);
        if (close == std::string_view::npos && bang == std::string_view::npos) {
            // A comment the input ends in loses what began to close it: "-", "--" or "--!".
            contentEnd = m_in.size();
            std::string_view content = m_in.substr(contentBegin);
            if (content.ends_with("--!")) {
                contentEnd -= 3;
            } else {
                for (int dash = 0;
                     dash < 2 && contentEnd > contentBegin && m_in[contentEnd - 1] == '-'; ++dash)
                    --contentEnd;
            }
            m_pos = m_in.size();
        } else if (bang < close) {
            contentEnd = bang;
            m_pos = bang + 4;
        } else {
            contentEnd = close;
            m_pos = close + 3;
        }
    }
    SetText(contentBegin, contentEnd, false, true);
    m_token.kind = HtmlTokenKind::Comment;
    m_token.end = m_pos;
}

void HtmlTokenizer::ReadDoctype() {
    std::size_t contentBegin = m_pos + 9;
    std::size_t close = m_in.find('>', contentBegin);
    std::size_t contentEnd = close == std::string_view::npos ? m_in.size() : close;
    SetText(contentBegin, contentEnd, false, true);
    m_pos = close == std::string_view::npos ? m_in.size() : close + 1;
    m_token.kind = HtmlTokenKind::Doctype;
    m_token.end = m_pos;
}

void HtmlTokenizer::ReadCdata() {
    std::size_t contentBegin = m_pos + 9;
    std::size_t close = m_in.find("]]>", contentBegin);
    std::size_t contentEnd = close == std::string_view::npos ? m_in.size() : close;
    SetText(contentBegin, contentEnd, false, false);
    m_pos = close == std::string_view::npos ? m_in.size() : close + 3;
    m_token.kind = HtmlTokenKind::Text;
    m_token.end = m_pos;
}

void HtmlTokenizer::AppendWritten(PendingText& text, std::size_t begin, std::size_t end) {
    if (text.copied) {
        m_tagText.append(m_in.substr(begin, end - begin));
        EndCopy(text);
    } else if (text.begin == text.end) {
        text.begin = begin;
        text.end = end;
    } else if (text.end == begin) {
        text.end = end;
    } else {
        Copied(text).append(m_in.substr(begin, end - begin));
        EndCopy(text);
    }
}

void HtmlTokenizer::AppendLowered(PendingText& text, std::size_t begin, std::size_t end) {
    if (!HoldsUpperCase(m_in.substr(begin, end - begin))) {
        AppendWritten(text, begin, end);
        return;
    }
    std::string& out = Copied(text);
    for (std::size_t i = begin; i < end; ++i)
        out += LowerAscii(m_in[i]);
    EndCopy(text);
}

std::string& HtmlTokenizer::Copied(PendingText& text) {
    if (!text.copied) {
        std::size_t size = text.end - text.begin;
        m_tagText.append(m_in.substr(text.begin, size));
        text.begin = m_tagText.size() - size;
        text.end = m_tagText.size();
        text.copied = true;
    }
    return m_tagText;
}

std::string_view HtmlTokenizer::View(const PendingText& text) const {
    std::string_view from = text.copied ? std::string_view(m_tagText) : m_in;
    return from.substr(text.begin, text.end - text.begin);
}

// Reads an attribute's value from m_pos to `end`, where it ends (neither a reference nor a CR
// can hide its quote, its white space or its ">"), and moves there.
void HtmlTokenizer::ReadValue(PendingText& value, std::size_t end) {
    // Most values hold nothing to decode: they are read where they are written.
    auto special = [](char c) { return c == '&' || c == '\r' || c == '\0'; };
    if (!HoldsAnyOf(m_in.substr(m_pos, end - m_pos), '&', '\r', '\0')) {
        AppendWritten(value, m_pos, end);
        m_pos = end;
        return;
    }
    while (m_pos < end) {
        std::size_t stop = m_pos;
        while (stop < end && !special(m_in[stop]))
            ++stop;
        AppendWritten(value, m_pos, stop);
        m_pos = stop;
        if (m_pos == end) return;
        std::string& out = Copied(value);
        if (m_in[m_pos] == '&') {
            m_pos = AppendCharacterReference(m_in, m_pos, out, true);
        } else if (m_in[m_pos] == '\0') {
            out.append(kReplacement);
            ++m_pos;
        } else {
            // CR LF and a lone CR are one LF.
            out += '\n';
            m_pos += m_pos + 1 < end && m_in[m_pos + 1] == '\n' ? 2 : 1;
        }
        EndCopy(value);
    }
}

// The tag at m_pos as nearly every page writes nearly every tag, in one pass, its names and values
// read where they are written: names in lower case, values quoted with nothing to decode, the
// tag complete. False, with nothing changed, for any other, which the states read.
bool HtmlTokenizer::ReadPlainTag(bool endTag) {
    const auto* in = reinterpret_cast<const unsigned char*>(m_in.data());
    std::size_t size = m_in.size();
    // Where the run of bytes of that kind from `at` ends: four at a time while all four are.
    auto run = [in, size](std::size_t at, std::uint8_t kind) {
        while (at + 4 <= size && (kPlainBytes[in[at]] & kPlainBytes[in[at + 1]] &
                                  kPlainBytes[in[at + 2]] & kPlainBytes[in[at + 3]] & kind) != 0)
            at += 4;
        while (at < size && (kPlainBytes[in[at]] & kind) != 0)
            ++at;
        return at;
    };
    auto skipSpaces = [in, size](std::size_t at) {
        while (at < size && IsHtmlSpace(static_cast<char>(in[at])))
            ++at;
        return at;
    };
    // Views of what was just read, which lies in the input: no bounds to check.
    auto slice = [in](std::size_t begin, std::size_t end) {
        return std::string_view(reinterpret_cast<const char*>(in) + begin, end - begin);
    };
    std::size_t nameBegin = m_pos + (endTag ? 2 : 1);
    std::size_t at = run(nameBegin, kInTagName);
    if (at == nameBegin) return false;
    m_token.name = slice(nameBegin, at);
    m_attributes.clear();
    for (;;) {
        at = skipSpaces(at);
        if (at >= size) return false;
        if (in[at] == '>') {
            ++at;
            break;
        }
        if (in[at] == '/') {
            if (at + 1 >= size || in[at + 1] != '>') return false;
            m_token.selfClosing = true;
            at += 2;
            break;
        }
        std::size_t attributeBegin = at;
        at = run(at, kInAttributeName);
        if (at == attributeBegin) return false;
        HtmlAttribute attribute{slice(attributeBegin, at), {}, 0, 0};
        at = skipSpaces(at);
        if (at < size && in[at] == '=') {
            at = skipSpaces(at + 1);
            if (at >= size || (in[at] != '"' && in[at] != '\'')) return false;
            std::uint8_t kind = in[at] == '"' ? kInDoubleQuotedValue : kInSingleQuotedValue;
            std::size_t valueBegin = at + 1;
            at = run(valueBegin, kind);
            if (at >= size || in[at] != in[valueBegin - 1]) return false;
            attribute.value = slice(valueBegin, at);
            attribute.valueBegin = valueBegin;
            attribute.valueEnd = at;
            ++at;
        }
        bool repeated =
            std::any_of(m_attributes.begin(), m_attributes.end(),
                        [&attribute](const HtmlAttribute& a) { return a.name == attribute.name; });
        if (!repeated) m_attributes.push_back(attribute);
    }
    m_pos = at;
    m_token.kind = endTag ? HtmlTokenKind::EndTag : HtmlTokenKind::StartTag;
    m_token.end = m_pos;
    m_token.attributes = m_attributes;
    if (MaySteer()) SteerContent();
    return true;
}

// A start or end tag from its "<", by the states of the standard: false when the input ends
// inside it, which drops it.
bool HtmlTokenizer::ReadTag(bool endTag) {
    m_token.selfClosing = false;
    enum class State {
        TagName,
        BeforeAttributeName,
        AttributeName,
        AfterAttributeName,
        BeforeAttributeValue,
        QuotedValue,
        UnquotedValue,
        AfterQuotedValue,
        SelfClosing
    };
    m_pos += endTag ? 2 : 1;
    m_tagText.clear();
    m_tagName = PendingText{};
    m_pending.clear();
    State state = State::TagName;
    char quote = '"';
    auto finish = [this, endTag](bool selfClosing) {
        m_token.kind = endTag ? HtmlTokenKind::EndTag : HtmlTokenKind::StartTag;
        m_token.selfClosing = selfClosing;
        FinishTag();
        return true;
    };
    auto appendReplacement = [this](PendingText& text) {
        Copied(text).append(kReplacement);
        EndCopy(text);
        ++m_pos;
    };
    // Appends the run of name characters at m_pos, in lower case, up to "/", ">", NUL, a space,
    // or with `stopAtEquals` "=".
    auto appendNameRun = [this](PendingText& name, bool stopAtEquals) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(m_in.data());
        std::size_t end = m_pos;
        while (end < m_in.size() && !kEndsName[bytes[end]] && !(stopAtEquals && bytes[end] == '='))
            ++end;
        AppendLowered(name, m_pos, end);
        m_pos = end;
    };
    auto startValue = [this] { m_pending.back().rawBegin = m_pending.back().rawEnd = m_pos; };
    auto endValue = [this] { m_pending.back().rawEnd = m_pos; };
    while (!AtEnd()) {
        char c = m_in[m_pos];
        switch (state) {
            case State::TagName:
                if (IsHtmlSpace(c)) {
                    ++m_pos;
                    state = State::BeforeAttributeName;
                } else if (c == '/') {
                    ++m_pos;
                    state = State::SelfClosing;
                } else if (c == '>') {
                    ++m_pos;
                    return finish(false);
                } else if (c == '\0') {
                    appendReplacement(m_tagName);
                } else {
                    appendNameRun(m_tagName, false);
                }
                break;
            case State::BeforeAttributeName:
                if (IsHtmlSpace(c)) {
                    ++m_pos;
                } else if (c == '/' || c == '>') {
                    state = State::AfterAttributeName;
                } else {
                    m_pending.emplace_back();
                    if (c == '=') {
                        AppendWritten(m_pending.back().name, m_pos, m_pos + 1);
                        ++m_pos;
                    }
                    state = State::AttributeName;
                }
                break;
            case State::AttributeName:
                if (IsHtmlSpace(c) || c == '/' || c == '>') {
                    state = State::AfterAttributeName;
                } else if (c == '=') {
                    ++m_pos;
                    state = State::BeforeAttributeValue;
                } else if (c == '\0') {
                    appendReplacement(m_pending.back().name);
                } else {
                    appendNameRun(m_pending.back().name, true);
                }
                break;
            case State::AfterAttributeName:
                if (IsHtmlSpace(c)) {
                    ++m_pos;
                } else if (c == '/') {
                    ++m_pos;
                    state = State::SelfClosing;
                } else if (c == '=') {
                    ++m_pos;
                    state = State::BeforeAttributeValue;
                } else if (c == '>') {
                    ++m_pos;
                    return finish(false);
                } else {
                    m_pending.emplace_back();
                    state = State::AttributeName;
                }
                break;
            case State::BeforeAttributeValue:
                if (IsHtmlSpace(c)) {
                    ++m_pos;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                    ++m_pos;
                    startValue();
                    state = State::QuotedValue;
                } else if (c == '>') {
                    ++m_pos;
                    return finish(false);
                } else {
                    startValue();
                    state = State::UnquotedValue;
                }
                break;
            case State::QuotedValue:
                ReadValue(m_pending.back().value, std::min(m_in.find(quote, m_pos), m_in.size()));
                if (AtEnd()) break;
                endValue();
                ++m_pos;
                state = State::AfterQuotedValue;
                break;
            case State::UnquotedValue: {
                std::size_t end = m_pos;
                while (end < m_in.size() && !IsHtmlSpace(m_in[end]) && m_in[end] != '>')
                    ++end;
                ReadValue(m_pending.back().value, end);
                if (AtEnd()) break;
                endValue();
                ++m_pos;
                if (m_in[end] == '>') return finish(false);
                state = State::BeforeAttributeName;
                break;
            }
            case State::AfterQuotedValue:
                if (IsHtmlSpace(c)) {
                    ++m_pos;
                    state = State::BeforeAttributeName;
                } else if (c == '/') {
                    ++m_pos;
                    state = State::SelfClosing;
                } else if (c == '>') {
                    ++m_pos;
                    return finish(false);
                } else {
                    state = State::BeforeAttributeName;
                }
                break;
            case State::SelfClosing:
                if (c == '>') {
                    ++m_pos;
                    return finish(true);
                }
                state = State::BeforeAttributeName;
                break;
        }
    }
    // The input ends inside the tag, which a browser drops.
    m_pos = m_in.size();
    return false;
}

void HtmlTokenizer::FinishTag() {
    m_token.end = m_pos;
    m_token.name = View(m_tagName);
    m_attributes.clear();
    for (const PendingAttribute& pending : m_pending) {
        std::string_view name = View(pending.name);
        bool repeated = std::any_of(m_attributes.begin(), m_attributes.end(),
                                    [name](const HtmlAttribute& a) { return a.name == name; });
        if (repeated) continue;
        m_attributes.push_back({name, View(pending.value), pending.rawBegin, pending.rawEnd});
    }
    m_token.attributes = m_attributes;
    if (MaySteer()) SteerContent();
}

// What the tag just read makes of the text after it, as a browser's tree builder decides.
void HtmlTokenizer::SteerContent() {
    std::string_view name = m_token.name;
    bool foreign = !m_foreignRoots.empty();
    bool foreignRoot = name == "svg" || name == "math";
    if (m_token.kind == HtmlTokenKind::EndTag) {
        // </svg> closes the innermost open <svg> and all inside it; not a <math> of its own.
        std::size_t open = foreignRoot ? m_foreignRoots.rfind(name[0]) : std::string::npos;
        if (open != std::string::npos) m_foreignRoots.resize(open);
        return;
    }
    if (foreignRoot) {
        if (!m_token.selfClosing) m_foreignRoots += name[0];
        return;
    }
    if (foreign) {
        // <font> leaves only when it says how HTML text looks.
        bool htmlFont = name == "font" && (m_token.Attribute("color") != nullptr ||
                                           m_token.Attribute("face") != nullptr ||
                                           m_token.Attribute("size") != nullptr);
        if (!EndsForeignContent(name) && !htmlFont) return;
        m_foreignRoots.clear();
    }
    Content content = ContentOf(name);
    if (content == Content::Markup) return;
    m_content = content;
    m_rawEndTag.assign(name);
}

// What a start tag of this name holds in HTML: raw text for a few elements, markup for others.
HtmlTokenizer::Content HtmlTokenizer::ContentOf(std::string_view name) {
    switch (name.size()) {
        case 3:
            if (name == "xmp") return Content::RawText;
            break;
        case 5:
            if (name == "title") return Content::EscapableRawText;
            if (name == "style") return Content::RawText;
            break;
        case 6:
            if (name == "script") return Content::ScriptData;
            if (name == "iframe") return Content::RawText;
            break;
        case 7:
            if (name == "noembed") return Content::RawText;
            break;
        case 8:
            if (name == "textarea") return Content::EscapableRawText;
            if (name == "noframes") return Content::RawText;
            break;
        case 9:
            if (name == "plaintext") return Content::PlainText;
            break;
        default:
            break;
    }
    return Content::Markup;
}

}  // namespace folion::keys
