/*
 * Turns an HTML string into tokens, one for each call of Next(). Next() chooses a reader by
 * m_content and the character at m_pos; the reader moves m_pos past what it consumed and fills
 * m_token, whose views point into the input or into buffers that later calls reuse. Each completed
 * tag passes through FinishTag to SteerContent, which may set m_content and m_rawEndTag, so that
 * the following call reads an element's content as text instead of markup. SteerContent also
 * tracks open SVG and MathML roots in m_foreignRoots, which decide whether CDATA sections count
 * and whether raw text elements exist at that point.
 */
#include "keys/HtmlTokenizer.h"

#include <algorithm>
#include <array>
#include <cstdint>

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

// Each round either returns a token or has consumed input that makes none, and then starts over
// with a fresh `begin`. That is how an empty "<script></script>" gives a start tag and an end tag
// with no text token between them.
const HtmlToken& HtmlTokenizer::Next() {
    for (;;) {
        // The reset leaves kind at EndOfInput, so at the end only the position has to be filled
        // in, and no field of the previous token shows through.
        m_token = HtmlToken{};
        m_token.begin = m_pos;
        if (AtEnd()) {
            m_token.end = m_pos;
            return m_token;
        }
        if (m_content != Content::Markup) {
            ReadRawText();
            // Empty raw text is skipped. ReadRawText has by then set m_content back to Markup, so
            // the next round reads the end tag that stands at m_pos.
            if (!m_token.text.empty()) return m_token;
            continue;
        }
        if (m_in[m_pos] == '<') {
            char next = Peek(1);
            // This test must stay the same as the one that stops ReadText. If ReadText stopped at
            // a "<" that is not taken as markup here, it would be called again at the same place
            // and return empty text without moving. A "</" that ends the input is text by both.
            bool markup = IsAsciiAlpha(next) || next == '!' || next == '?' ||
                          (next == '/' && m_pos + 2 < m_in.size());
            if (markup) {
                // False means the markup was consumed without a token: "</>", an empty CDATA
                // section, or a tag that the input ends in.
                if (ReadMarkup()) return m_token;
                continue;
            }
        }
        ReadText();
        return m_token;
    }
}

// Copies up to each CR, writes LF in its place and drops an LF right after it: "a\r\nb\rc" becomes
// "a\nb\nc". A CR LF pair must lie within one piece, since split over two it would give two line
// feeds; the callers cut at characters such as "<", "&", a quote or NUL, not between the pair.
void HtmlTokenizer::AppendNormalized(std::string& out, std::string_view piece) {
    for (std::size_t cr = piece.find('\r'); cr != std::string_view::npos; cr = piece.find('\r')) {
        out.append(piece.substr(0, cr));
        out += '\n';
        piece.remove_prefix(cr + 1);
        if (!piece.empty() && piece.front() == '\n') piece.remove_prefix(1);
    }
    out.append(piece);
}

// Cuts the piece at each NUL and leaves the parts between to AppendNormalized, so line ends are
// handled in one place.
void HtmlTokenizer::AppendReplacingNul(std::string& out, std::string_view piece) {
    for (std::size_t nul = piece.find('\0'); nul != std::string_view::npos;
         nul = piece.find('\0')) {
        AppendNormalized(out, piece.substr(0, nul));
        out.append(kReplacement);
        piece.remove_prefix(nul + 1);
    }
    AppendNormalized(out, piece);
}

// Gathers one text token up to the next markup. In "a < b &amp; c" the "<" is followed by a space,
// so it is appended as a character and the loop goes on, giving the single token "a < b & c".
void HtmlTokenizer::ReadText() {
    m_text.clear();
    while (!AtEnd()) {
        std::size_t special = m_pos;
        while (special < m_in.size() && m_in[special] != '<' && m_in[special] != '&')
            ++special;
        // NUL passes through unchanged here, unlike in raw text, comments and attribute values.
        AppendNormalized(m_text, m_in.substr(m_pos, special - m_pos));
        m_pos = special;
        if (AtEnd()) break;
        if (m_in[m_pos] == '&') {
            AppendCharacterReference(m_text, false);
            continue;
        }
        char next = Peek(1);
        if (IsAsciiAlpha(next) || next == '!' || next == '?' ||
            (next == '/' && m_pos + 2 < m_in.size()))
            break;
        m_text += '<';
        ++m_pos;
    }
    m_token.kind = HtmlTokenKind::Text;
    // The view is taken only now that m_text is complete, because growing the string could move
    // its characters.
    m_token.text = m_text;
    m_token.end = m_pos;
}

// Finds where the raw content ends before copying it, so that everything up to there is taken as
// text whatever it looks like. m_pos is left on the "<" of the end tag, or at the end of the input
// when there is no such tag.
void HtmlTokenizer::ReadRawText() {
    std::size_t end = m_content == Content::PlainText    ? m_in.size()
                      : m_content == Content::ScriptData ? ScriptDataEnd(m_pos)
                                                         : RawTextEnd(m_pos);
    m_text.clear();
    if (m_content == Content::EscapableRawText) {
        while (m_pos < end) {
            std::size_t amp = m_in.find('&', m_pos);
            // A "&" beyond the end tag belongs to later content, so the plain run stops at `end`.
            if (amp == std::string_view::npos || amp > end) amp = end;
            AppendReplacingNul(m_text, m_in.substr(m_pos, amp - m_pos));
            m_pos = amp;
            if (m_pos < end) {
                // A reference cannot run into the end tag: it stops at its "<".
                std::string_view whole = m_in;
                // AppendCharacterReference bounds its look-ahead by the size of m_in, so
                // shortening the view limits it. Only the tail is cut off, which keeps m_pos valid
                // in both views; the full view must be restored before going on.
                m_in = m_in.substr(0, end);
                AppendCharacterReference(m_text, false);
                m_in = whole;
            }
        }
    } else {
        AppendReplacingNul(m_text, m_in.substr(m_pos, end - m_pos));
    }
    m_pos = end;
    // Back to markup, so that the next call reads the end tag as an ordinary tag. Plain text has
    // no end tag and keeps its state to the end of the input.
    if (m_content != Content::PlainText) m_content = Content::Markup;
    m_token.kind = HtmlTokenKind::Text;
    m_token.text = m_text;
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
    // Chooses the reader by the characters after "<". Next() has checked that they open markup, so
    // a "/" here has at least one more character behind it and a letter starts a tag name.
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
            // CDATA is a section only inside SVG or MathML. Elsewhere "<![CDATA[x]]>" falls to the
            // branch below and becomes a comment with the text "[CDATA[x]]".
            ReadCdata();
            return !m_token.text.empty();
        } else {
            ReadBogusComment(m_pos + 2);
        }
        return true;
    }
    if (next == '?') {
        // The content starts at the "?", which stays in the text: "<?xml a?>" gives the comment
        // "?xml a?".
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
        // "</" before anything but a letter or ">" is a comment: "</ x>" gives " x".
        ReadBogusComment(m_pos + 2);
        return true;
    }
    return ReadTag(false);
}

// Reads up to the first ">", even one inside quotes, or to the end of the input when there is
// none. `contentBegin` says how much of the opening is left out of the text.
void HtmlTokenizer::ReadBogusComment(std::size_t contentBegin) {
    std::size_t close = m_in.find('>', contentBegin);
    std::size_t contentEnd = close == std::string_view::npos ? m_in.size() : close;
    m_text.clear();
    AppendReplacingNul(m_text, m_in.substr(contentBegin, contentEnd - contentBegin));
    m_pos = close == std::string_view::npos ? m_in.size() : close + 1;
    m_token.kind = HtmlTokenKind::Comment;
    m_token.text = m_text;
    m_token.end = m_pos;
}

// Finds the content's bounds and the position after the closer in separate variables, as the
// closers differ in length. The content stays empty for the two short forms "<!-->" and "<!--->",
// where the opener's dashes serve as part of the closer.
void HtmlTokenizer::ReadComment() {
    std::size_t contentBegin = m_pos + 4;
    std::size_t contentEnd = contentBegin;
    std::string_view rest = m_in.substr(contentBegin);
    if (rest.starts_with(">")) {
        m_pos = contentBegin + 1;
    } else if (rest.starts_with("->")) {
        m_pos = contentBegin + 2;
    } else {
        // Both closers are looked for and the earlier one wins. npos is the largest value, so the
        // comparison below also works when only one of them is found: "<!--a--!>b-->" is the
        // comment "a" followed by text.
        std::size_t close = m_in.find("-->", contentBegin);
        std::size_t bang = m_in.find("--!>", contentBegin);
        if (close == std::string_view::npos && bang == std::string_view::npos) {
            // A comment the input ends in loses what began to close it: "-", "--" or "--!".
            contentEnd = m_in.size();
            std::string_view content = m_in.substr(contentBegin);
            if (content.ends_with("--!")) {
                contentEnd -= 3;
            } else {
                // At most two dashes go, so "<!--a---" keeps "a-". The bound at contentBegin keeps
                // the opener's own dashes from being counted.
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
    m_text.clear();
    AppendReplacingNul(m_text, m_in.substr(contentBegin, contentEnd - contentBegin));
    m_token.kind = HtmlTokenKind::Comment;
    m_token.text = m_text;
    m_token.end = m_pos;
}

// Nine characters are skipped, "<!doctype" in any case, and the space after them is kept:
// "<!DOCTYPE html>" has the text " html". The name and identifiers are not split up.
void HtmlTokenizer::ReadDoctype() {
    std::size_t contentBegin = m_pos + 9;
    std::size_t close = m_in.find('>', contentBegin);
    std::size_t contentEnd = close == std::string_view::npos ? m_in.size() : close;
    m_text.clear();
    AppendReplacingNul(m_text, m_in.substr(contentBegin, contentEnd - contentBegin));
    m_pos = close == std::string_view::npos ? m_in.size() : close + 1;
    m_token.kind = HtmlTokenKind::Doctype;
    m_token.text = m_text;
    m_token.end = m_pos;
}

// Yields an ordinary Text token, but with character references left as written: "&lt;" in a
// section stays four characters. A section without "]]>" runs to the end of the input.
void HtmlTokenizer::ReadCdata() {
    std::size_t contentBegin = m_pos + 9;
    std::size_t close = m_in.find("]]>", contentBegin);
    std::size_t contentEnd = close == std::string_view::npos ? m_in.size() : close;
    m_text.clear();
    AppendNormalized(m_text, m_in.substr(contentBegin, contentEnd - contentBegin));
    m_pos = close == std::string_view::npos ? m_in.size() : close + 3;
    m_token.kind = HtmlTokenKind::Text;
    m_token.text = m_text;
    m_token.end = m_pos;
}

// A start or end tag from its "<": false when the input ends inside it, which drops it.
bool HtmlTokenizer::ReadTag(bool endTag) {
    // A branch may change the state without moving m_pos, and then the next round looks at the
    // same character in the new state. Any branch that does neither would loop forever.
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
    // The callers have seen a letter after "<" or "</", so the name has at least one character.
    m_pos += endTag ? 2 : 1;
    m_tagText.clear();
    m_pending.clear();
    bool selfClosing = false;
    State state = State::TagName;
    char quote = '"';
    // Records offsets, not views, because m_tagText may still grow and move. An attribute that
    // gets no value keeps an empty value and the raw range [0, 0).
    auto startAttribute = [this] {
        std::size_t at = m_tagText.size();
        m_pending.push_back({at, at, at, at, 0, 0, false});
    };
    // Appends a single character, for the cases that a run does not cover: NUL, and a "=" that
    // begins a name. Moving the value's bounds along with the name's end keeps the value empty
    // until startValue sets it.
    auto appendName = [this](char c, bool toAttribute) {
        if (c == '\0') {
            m_tagText.append(kReplacement);
        } else {
            m_tagText += LowerAscii(c);
        }
        if (toAttribute) {
            PendingAttribute& attribute = m_pending.back();
            attribute.nameEnd = attribute.valueBegin = attribute.valueEnd = m_tagText.size();
        }
    };
    // Appends the run of name characters at m_pos, in lower case, up to "/", ">", NUL, a space,
    // or with `stopAtEquals` "=".
    auto appendNameRun = [this](bool stopAtEquals, bool toAttribute) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(m_in.data());
        std::size_t end = m_pos;
        // Most names need no change, so the pass that lowers them is made only when an upper-case
        // letter was seen.
        bool upper = false;
        for (; end < m_in.size() && !kEndsName[bytes[end]]; ++end) {
            if (stopAtEquals && bytes[end] == '=') break;
            upper = upper || (bytes[end] >= 'A' && bytes[end] <= 'Z');
        }
        std::size_t from = m_tagText.size();
        m_tagText.append(m_in.substr(m_pos, end - m_pos));
        if (upper) {
            for (std::size_t i = from; i < m_tagText.size(); ++i)
                m_tagText[i] = LowerAscii(m_tagText[i]);
        }
        m_pos = end;
        if (toAttribute) {
            PendingAttribute& attribute = m_pending.back();
            attribute.nameEnd = attribute.valueBegin = attribute.valueEnd = m_tagText.size();
        }
    };
    // m_pos must already be past the opening quote, since the raw range starts here.
    auto startValue = [this] {
        PendingAttribute& attribute = m_pending.back();
        attribute.valueBegin = attribute.valueEnd = m_tagText.size();
        attribute.rawBegin = attribute.rawEnd = m_pos;
    };
    // Must be called while m_pos is still on the quote, space or ">" that ends the value; after
    // the step past it the raw range would include that character.
    auto endValue = [this] {
        PendingAttribute& attribute = m_pending.back();
        attribute.valueEnd = m_tagText.size();
        attribute.rawEnd = m_pos;
    };
    while (!AtEnd()) {
        char c = m_in[m_pos];
        switch (state) {
            case State::TagName:
                if (IsHtmlSpace(c)) {
                    // Attribute texts follow in the same buffer, so the end of the tag's name has
                    // to be noted before the first of them is added.
                    m_nameEnd = m_tagText.size();
                    state = State::BeforeAttributeName;
                } else if (c == '/') {
                    m_nameEnd = m_tagText.size();
                    state = State::SelfClosing;
                } else if (c == '>') {
                    m_nameEnd = m_tagText.size();
                    ++m_pos;
                    m_token.kind = endTag ? HtmlTokenKind::EndTag : HtmlTokenKind::StartTag;
                    m_token.selfClosing = selfClosing;
                    FinishTag();
                    return true;
                } else if (c == '\0') {
                    appendName(c, false);
                } else {
                    appendNameRun(false, false);
                    // appendNameRun has moved m_pos itself, so the step below the branches is
                    // skipped.
                    break;
                }
                ++m_pos;
                break;
            case State::BeforeAttributeName:
                if (IsHtmlSpace(c)) {
                    ++m_pos;
                } else if (c == '/' || c == '>') {
                    // The character is not consumed: AfterAttributeName handles "/" and ">" and no
                    // attribute is started.
                    state = State::AfterAttributeName;
                } else {
                    startAttribute();
                    // A "=" where a name should begin is part of the name: "<a =b=c>" has the
                    // attribute "=b" with the value "c".
                    if (c == '=') {
                        appendName(c, true);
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
                    appendName(c, true);
                    ++m_pos;
                } else {
                    // Stops at "=", unlike the run of a tag's name, and takes quotes and "<" as
                    // name characters.
                    appendNameRun(true, true);
                }
                break;
            case State::AfterAttributeName:
                if (IsHtmlSpace(c)) {
                    ++m_pos;
                } else if (c == '/') {
                    ++m_pos;
                    state = State::SelfClosing;
                } else if (c == '=') {
                    // The "=" still belongs to the last attribute, so "a = b" reads as "a=b".
                    // BeforeAttributeName leads here only at "/" or ">", so an attribute is
                    // pending whenever "=" is met.
                    ++m_pos;
                    state = State::BeforeAttributeValue;
                } else if (c == '>') {
                    ++m_pos;
                    m_token.kind = endTag ? HtmlTokenKind::EndTag : HtmlTokenKind::StartTag;
                    m_token.selfClosing = selfClosing;
                    FinishTag();
                    return true;
                } else {
                    // Another name without a "=" between, as in "<input disabled checked>": the
                    // attribute before it keeps its empty value.
                    startAttribute();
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
                    // "<a href=>" ends here, with an empty value for href.
                    ++m_pos;
                    m_token.kind = endTag ? HtmlTokenKind::EndTag : HtmlTokenKind::StartTag;
                    m_token.selfClosing = selfClosing;
                    FinishTag();
                    return true;
                } else {
                    startValue();
                    state = State::UnquotedValue;
                }
                break;
            case State::QuotedValue: {
                // Most values hold nothing to decode: they are read where they are written.
                std::size_t close = m_in.find(quote, m_pos);
                // The short cut holds only at the value's first character. After a reference or
                // NUL has been decoded, m_tagText already has part of the value and the rest must
                // be appended to it.
                if (close != std::string_view::npos && m_pending.back().rawBegin == m_pos) {
                    bool plain = true;
                    // These three are what would make the value differ from the input: a
                    // reference, a line end to normalize and a NUL to replace.
                    for (std::size_t i = m_pos; i < close && plain; ++i)
                        plain = m_in[i] != '&' && m_in[i] != '\r' && m_in[i] != '\0';
                    if (plain) {
                        m_pos = close;
                        endValue();
                        // FinishTag then takes the value from the input by its raw range, since
                        // nothing was put into m_tagText.
                        m_pending.back().asWritten = true;
                        ++m_pos;
                        state = State::AfterQuotedValue;
                        break;
                    }
                }
                // Appends one plain run and then deals with what stopped it; the state stays until
                // the closing quote, so "a&amp;b" takes three steps: "a", "&", "b".
                std::size_t stop = m_pos;
                while (stop < m_in.size() && m_in[stop] != quote && m_in[stop] != '&' &&
                       m_in[stop] != '\0')
                    ++stop;
                AppendNormalized(m_tagText, m_in.substr(m_pos, stop - m_pos));
                m_pos = stop;
                if (AtEnd()) break;
                if (m_in[m_pos] == '&') {
                    // The raw range still covers the reference as written, while m_tagText gets
                    // the decoded character.
                    AppendCharacterReference(m_tagText, true);
                } else if (m_in[m_pos] == '\0') {
                    m_tagText.append(kReplacement);
                    ++m_pos;
                } else {
                    endValue();
                    ++m_pos;
                    state = State::AfterQuotedValue;
                }
                break;
            }
            case State::UnquotedValue:
                if (IsHtmlSpace(c) || c == '>') {
                    // Set before m_pos moves on, for both a space and ">".
                    endValue();
                    if (c == '>') {
                        ++m_pos;
                        m_token.kind = endTag ? HtmlTokenKind::EndTag : HtmlTokenKind::StartTag;
                        m_token.selfClosing = selfClosing;
                        FinishTag();
                        return true;
                    }
                    ++m_pos;
                    state = State::BeforeAttributeName;
                } else if (c == '&') {
                    AppendCharacterReference(m_tagText, true);
                } else if (c == '\0') {
                    m_tagText.append(kReplacement);
                    ++m_pos;
                } else {
                    // Quotes and "/" are ordinary characters here, so "<a href=a/b/>" has the
                    // value "a/b/" and is not self-closing. A CR ends the value as white space, so
                    // there are no line ends to normalize.
                    std::size_t end = m_pos;
                    while (end < m_in.size() && !IsHtmlSpace(m_in[end]) && m_in[end] != '>' &&
                           m_in[end] != '&' && m_in[end] != '\0')
                        ++end;
                    m_tagText.append(m_in.substr(m_pos, end - m_pos));
                    m_pos = end;
                }
                break;
            case State::AfterQuotedValue:
                if (IsHtmlSpace(c)) {
                    ++m_pos;
                    state = State::BeforeAttributeName;
                } else if (c == '/') {
                    ++m_pos;
                    state = State::SelfClosing;
                } else if (c == '>') {
                    ++m_pos;
                    m_token.kind = endTag ? HtmlTokenKind::EndTag : HtmlTokenKind::StartTag;
                    m_token.selfClosing = selfClosing;
                    FinishTag();
                    return true;
                } else {
                    // No space is needed between attributes: in a="1"b="2" the "b" is read again
                    // as the start of a name.
                    state = State::BeforeAttributeName;
                }
                break;
            case State::SelfClosing:
                if (c == '>') {
                    ++m_pos;
                    m_token.kind = endTag ? HtmlTokenKind::EndTag : HtmlTokenKind::StartTag;
                    // Only a "/" directly before ">" counts. In "<br / >" the space leads back to
                    // BeforeAttributeName, and the tag ends without the flag.
                    m_token.selfClosing = true;
                    FinishTag();
                    return true;
                }
                state = State::BeforeAttributeName;
                break;
        }
    }
    // The input ends inside the tag, which a browser drops.
    m_pos = m_in.size();
    return false;
}

// Turns the offsets into views, which is possible now that m_tagText is complete. The caller must
// have moved m_pos past ">" and set the token's kind and selfClosing, as SteerContent reads both.
void HtmlTokenizer::FinishTag() {
    m_token.end = m_pos;
    m_token.name = std::string_view(m_tagText).substr(0, m_nameEnd);
    m_attributes.clear();
    std::string_view tagText = m_tagText;
    for (const PendingAttribute& pending : m_pending) {
        std::string_view name =
            tagText.substr(pending.nameBegin, pending.nameEnd - pending.nameBegin);
        bool repeated = std::any_of(m_attributes.begin(), m_attributes.end(),
                                    [name](const HtmlAttribute& a) { return a.name == name; });
        // The first of a name wins: <a id="x" ID="y"> keeps "x", as both names are in lower case
        // by now.
        if (repeated) continue;
        std::string_view value =
            pending.asWritten
                ? m_in.substr(pending.rawBegin, pending.rawEnd - pending.rawBegin)
                : tagText.substr(pending.valueBegin, pending.valueEnd - pending.valueBegin);
        m_attributes.push_back({name, value, pending.rawBegin, pending.rawEnd});
    }
    // The span is taken after the last push_back, which could move the elements, and before
    // SteerContent, which looks up attributes of "font".
    m_token.attributes = m_attributes;
    SteerContent();
}

// What the tag just read makes of the text after it, as a browser's tree builder decides.
void HtmlTokenizer::SteerContent() {
    std::string_view name = m_token.name;
    bool foreignRoot = name == "svg" || name == "math";
    if (m_token.kind == HtmlTokenKind::EndTag) {
        // </svg> closes the innermost open <svg> and all inside it; not a <math> of its own.
        std::size_t open = foreignRoot ? m_foreignRoots.rfind(name[0]) : std::string::npos;
        // Shortening the string drops the root and those opened inside it: with "sms" open,
        // "</math>" leaves "s". An end tag without an open root of its kind changes nothing.
        if (open != std::string::npos) m_foreignRoots.resize(open);
        return;
    }
    if (foreignRoot) {
        // "<svg/>" has no content, so it opens nothing.
        if (!m_token.selfClosing) m_foreignRoots += name[0];
        return;
    }
    if (!m_foreignRoots.empty()) {
        // <font> leaves only when it says how HTML text looks.
        bool htmlFont = name == "font" && (m_token.Attribute("color") != nullptr ||
                                           m_token.Attribute("face") != nullptr ||
                                           m_token.Attribute("size") != nullptr);
        // Other elements inside a root leave m_content at Markup, so the content of an SVG <title>
        // or <style> is read as markup.
        if (!EndsForeignContent(name) && !htmlFont) return;
        // A tag that breaks out leaves all open roots at once, however deeply they are nested.
        m_foreignRoots.clear();
    }
    if (name == "title" || name == "textarea") {
        // References are decoded in these two, so "&amp;" in a title becomes "&"; in the kinds
        // below it stays as written.
        m_content = Content::EscapableRawText;
    } else if (name == "style" || name == "xmp" || name == "iframe" || name == "noembed" ||
               name == "noframes") {
        m_content = Content::RawText;
    } else if (name == "script") {
        m_content = Content::ScriptData;
    } else if (name == "plaintext") {
        m_content = Content::PlainText;
    } else {
        // For any other tag the text that follows is markup, which m_content already says, since
        // tags are read only in that state.
        return;
    }
    // In lower case, as IsAppropriateEndTag expects when it compares the input against it.
    m_rawEndTag.assign(name);
}

// Every path moves m_pos forward by at least the "&", so the callers' loops make progress. Where
// there is no reference only the "&" is appended, and the characters after it are read by the
// caller as ordinary text.
void HtmlTokenizer::AppendCharacterReference(std::string& out, bool inAttribute) {
    std::size_t at = m_pos + 1;
    if (at < m_in.size() && m_in[at] == '#') {
        std::size_t digits = at + 1;
        int base = 10;
        if (digits < m_in.size() && (m_in[digits] == 'x' || m_in[digits] == 'X')) {
            base = 16;
            ++digits;
        }
        std::size_t end = digits;
        // With the clamp in the loop the largest intermediate is 0x110000 * 16 + 15 = 0x110000F,
        // which fits in 32 bits.
        std::uint32_t value = 0;
        for (; end < m_in.size(); ++end) {
            int digit = DigitValue(m_in[end], base);
            if (digit < 0) break;
            // Clamped, so that no number of digits wraps around into a valid code point.
            value = std::min<std::uint32_t>(value * base + digit, 0x110000);
        }
        // "&#;" and "&#x;" have no digits and stay as written.
        if (end == digits) {
            out += '&';
            ++m_pos;
            return;
        }
        // The ";" is optional but consumed when present: "&#65B" gives "A" and leaves "B" to be
        // read as text.
        if (end < m_in.size() && m_in[end] == ';') ++end;
        AppendUtf8(out, NumericReferenceValue(value));
        m_pos = end;
        return;
    }
    // The run is capped at the longest name there is, which bounds the number of lookups below for
    // a long word after "&".
    std::size_t runEnd = at;
    while (runEnd < m_in.size() && runEnd - at < kLongestCharacterReferenceName &&
           IsAsciiAlphanumeric(m_in[runEnd]))
        ++runEnd;
    const NamedCharacterReference* found = nullptr;
    std::size_t matched = 0;
    if (runEnd < m_in.size() && m_in[runEnd] == ';' && runEnd > at) {
        // The name is looked up together with its ";", as names that need it are distinct from
        // those that may go without.
        found = FindNamedCharacterReference(m_in.substr(at, runEnd + 1 - at));
        matched = runEnd + 1 - at;
    }
    // Else the longest name without its ";" that the text begins with, as browsers take it.
    for (std::size_t length = runEnd - at; found == nullptr && length > 0; --length) {
        found = FindNamedCharacterReference(m_in.substr(at, length));
        matched = length;
    }
    if (found == nullptr) {
        out += '&';
        ++m_pos;
        return;
    }
    std::size_t end = at + matched;
    if (inAttribute && m_in[end - 1] != ';' && end < m_in.size() &&
        (m_in[end] == '=' || IsAsciiAlphanumeric(m_in[end]))) {
        out += '&';
        ++m_pos;
        return;
    }
    AppendUtf8(out, found->first);
    // Some names stand for two code points; a zero second one means there is just one.
    if (found->second != 0) AppendUtf8(out, found->second);
    m_pos = end;
}

}  // namespace folion::keys
