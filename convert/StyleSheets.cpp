/*
 * Finds the file references in CSS and converts their values between written and plain form. One
 * scan, templated on the character unit, serves both the raw bytes of a sheet and UTF-16 page
 * text, and yields ascending offsets into the text it was given, from which a caller cuts and
 * replaces values. DecodeStyleEscapes undoes a value's escapes, and StyleValueText puts in those
 * that a new value needs. StyleScanner remembers an open comment and StyleBlocks an open block
 * between calls, so pieces of one text must be passed in order and unrelated texts need objects of
 * their own.
 */
#include "convert/StyleSheets.h"

#include <algorithm>
#include <string>
#include <type_traits>

namespace folion {

namespace {

template <typename Unit>
char16_t Lowered(Unit unit) {
    // A plain char may be signed: without the unsigned step, byte 0xE9 would widen to 0xFFE9
    // instead of 0x00E9.
    auto value = static_cast<char16_t>(static_cast<std::make_unsigned_t<Unit>>(unit));
    return value >= u'A' && value <= u'Z' ? static_cast<char16_t>(value + 0x20) : value;
}

// Whether the ASCII `lowerWord` lies at `at`, in any letter case.
template <typename Unit>
bool WordAt(std::basic_string_view<Unit> text, std::size_t at, std::u16string_view lowerWord) {
    if (at + lowerWord.size() > text.size()) return false;
    for (std::size_t i = 0; i < lowerWord.size(); ++i) {
        if (Lowered(text[at + i]) != lowerWord[i]) return false;
    }
    return true;
}

// A letter, digit, "-" or "_", or any character beyond ASCII: a part of a longer name, so that
// "myurl(" is no url(.
template <typename Unit>
bool IsNameUnit(Unit unit) {
    // In raw UTF-8 bytes, the test for 0x80 and above matches each byte of a character beyond
    // ASCII.
    char16_t value = Lowered(unit);
    return (value >= u'a' && value <= u'z') || (value >= u'0' && value <= u'9') || value == u'-' ||
           value == u'_' || value >= 0x80;
}

template <typename Unit>
bool IsBlank(Unit unit) {
    return unit == ' ' || unit == '\t' || unit == '\n' || unit == '\r' || unit == '\f';
}

template <typename Unit>
std::size_t SkipBlanks(std::basic_string_view<Unit> text, std::size_t at) {
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    return at;
}

// The end of the string whose opening quote lies at `open`: its closing quote, or where a line
// break or the text ends it.
template <typename Unit>
std::size_t StringEnd(std::basic_string_view<Unit> text, std::size_t open) {
    Unit quote = text[open];
    std::size_t at = open + 1;
    while (at < text.size() && text[at] != quote && text[at] != '\n') {
        // A backslash takes the next unit with it, so an escaped quote or line break does not end
        // the string.
        at += text[at] == '\\' ? 2 : 1;
    }
    // A backslash as the last unit moves the position one past the end; this brings it back.
    return std::min(at, text.size());
}

// A single pass forward in which comments, strings and escapes are stepped over whole, so that a
// url( inside them is not taken for a reference. The order of the tests matters: a quoted value
// belongs to the url( or @import before it, and these branches consume it before the plain string
// branch could.
template <typename Unit>
std::vector<StyleReference> ScanText(std::basic_string_view<Unit> text, bool& inComment) {
    std::vector<StyleReference> references;
    std::size_t at = 0;
    while (at < text.size()) {
        // May hold from the start, when the text passed before ended inside a comment.
        if (inComment) {
            std::size_t end = at;
            while (end + 1 < text.size() && !(text[end] == '*' && text[end + 1] == '/'))
                ++end;
            // The comment goes on beyond this text, so inComment stays set for the next call.
            if (end + 1 >= text.size()) return references;
            inComment = false;
            at = end + 2;
            continue;
        }
        Unit unit = text[at];
        if (unit == '/' && at + 1 < text.size() && text[at + 1] == '*') {
            inComment = true;
            at += 2;
        } else if (unit == '"' || unit == '\'') {
            at = StringEnd(text, at) + 1;
        } else if (unit == '\\') {
            at += 2;
        } else if (WordAt(text, at, u"url(") && (at == 0 || !IsNameUnit(text[at - 1]))) {
            std::size_t value = SkipBlanks(text, at + 4);
            if (value < text.size() && (text[value] == '"' || text[value] == '\'')) {
                // Without a closing quote the value ends at the line break or the end of the text,
                // and isClosed is false, so that a caller does not count on a quote there.
                std::size_t close = StringEnd(text, value);
                references.push_back({value + 1, close, static_cast<char16_t>(text[value]), false,
                                      close < text.size() && text[close] == text[value]});
                at = close + 1;
                continue;
            }
            std::size_t end = value;
            while (end < text.size() && text[end] != ')')
                end += text[end] == '\\' ? 2 : 1;
            end = std::min(end, text.size());
            // Blanks before the ")" are not part of the value: url( a.png ) gives 5 up to 10,
            // though the bracket is at 11.
            std::size_t valueEnd = end;
            while (valueEnd > value && IsBlank(text[valueEnd - 1]))
                --valueEnd;
            references.push_back({value, valueEnd, 0});
            at = end + 1;
        } else if (WordAt(text, at, u"@import")) {
            // @import "sheet.css" names a sheet by a plain string; @import url(...) is found as
            // any url(...).
            std::size_t value = SkipBlanks(text, at + 7);
            if (value < text.size() && (text[value] == '"' || text[value] == '\'')) {
                std::size_t close = StringEnd(text, value);
                references.push_back({value + 1, close, static_cast<char16_t>(text[value]), true,
                                      close < text.size() && text[close] == text[value]});
                at = close + 1;
            } else {
                // Resuming at the value itself lets the url( branch find it on the next round.
                at = value;
            }
        } else {
            ++at;
        }
    }
    return references;
}

int HexValue(char16_t unit) {
    if (unit >= u'0' && unit <= u'9') return unit - u'0';
    if (unit >= u'a' && unit <= u'f') return unit - u'a' + 10;
    if (unit >= u'A' && unit <= u'F') return unit - u'A' + 10;
    return -1;
}

void AppendCharacter(char32_t character, WideText& out) {
    // Zero, surrogate halves and numbers beyond Unicode become the replacement character, so an
    // escape cannot put half a pair into the text.
    if (character == 0 || character > 0x10FFFF || (character >= 0xD800 && character < 0xE000))
        character = 0xFFFD;
    if (character < 0x10000) {
        out.append(static_cast<char16_t>(character));
        return;
    }
    character -= 0x10000;
    out.append(static_cast<char16_t>(0xD800 + (character >> 10)));
    out.append(static_cast<char16_t>(0xDC00 + (character & 0x3FF)));
}

// How a line break or a tab is written inside a value: by its hex digits and a blank.
void AppendHexEscape(char16_t unit, WideText& out) {
    static constexpr char16_t kHex[] = u"0123456789abcdef";
    out.append(u'\\');
    // Writes two digits at most, which is enough for the four control characters that
    // StyleValueText passes.
    if (unit >= 0x10) out.append(kHex[(unit >> 4) & 0xF]);
    out.append(kHex[unit & 0xF]);
    // The blank ends the escape and is dropped on reading. Without it a tab before "b" would come
    // out as \9b, a single other character.
    out.append(u' ');
}

}  // namespace

std::vector<StyleReference> StyleScanner::Scan(std::u16string_view text) {
    return ScanText(text, m_inComment);
}

std::vector<StyleReference> StyleScanner::Scan(std::string_view bytes) {
    return ScanText(bytes, m_inComment);
}

void UnwrapQuotingReferences(std::u16string_view text, StyleReference& reference) {
    if (reference.quote != 0) return;
    std::u16string_view value = text.substr(reference.begin, reference.end - reference.begin);
    for (std::u16string_view quote : {u"&quot;", u"&#34;", u"&#39;", u"&apos;"}) {
        // The same form must stand at both ends, and the size test keeps the two from overlapping:
        // a value that is just &quot; has 6 units, fewer than the 12 needed.
        if (value.size() >= 2 * quote.size() && WordAt(value, 0, quote) &&
            WordAt(value, value.size() - quote.size(), quote)) {
            reference.begin += quote.size();
            reference.end -= quote.size();
            reference.quote = u'"';
            return;
        }
    }
}

WideText DecodeStyleEscapes(std::u16string_view value) {
    WideText decoded;
    std::size_t at = 0;
    while (at < value.size()) {
        // A backslash with nothing after it is kept as a plain character.
        if (value[at] != u'\\' || at + 1 == value.size()) {
            decoded.append(value[at++]);
            continue;
        }
        ++at;
        // An escaped line break only continues the value on the next line; both characters are
        // dropped.
        if (value[at] == u'\n') {
            ++at;
            continue;
        }
        // Any other escaped character stands for itself: \( gives "(".
        if (HexValue(value[at]) < 0) {
            decoded.append(value[at++]);
            continue;
        }
        char32_t character = 0;
        // Stopping at six digits makes \0000e9f the character E9 followed by "f", and keeps the
        // number within 24 bits.
        for (int digits = 0; digits < 6 && at < value.size() && HexValue(value[at]) >= 0; ++digits)
            character = character * 16 + static_cast<char32_t>(HexValue(value[at++]));
        // One blank after the digits belongs to the escape; a second one would be part of the
        // value.
        if (at < value.size() && IsBlank(value[at])) ++at;
        AppendCharacter(character, decoded);
    }
    return decoded;
}

WideText StyleValueText(const WideText& text, char16_t quote) {
    WideText written;
    for (char16_t unit : text.view()) {
        if (unit == u'\n' || unit == u'\r' || unit == u'\t' || unit == u'\f') {
            AppendHexEscape(unit, written);
            continue;
        }
        bool ends = unit == u'\\' || (quote != 0 ? unit == quote
                                                 : unit == u' ' || unit == u'(' || unit == u')' ||
                                                       unit == u'"' || unit == u'\'');
        if (ends) written.append(u'\\');
        written.append(unit);
    }
    return written;
}

WideText StyleReferenceText(const StyleReference& reference, const WideText& name,
                            std::u16string_view fragment) {
    WideText text = StyleValueText(name, reference.quote);
    // The fragment is still in its written form, escapes included, so escaping it again would
    // change its meaning.
    text.append(fragment);
    // A closed @import string becomes url(...) with the same kind of quote; the caller must then
    // replace the old quotes as well.
    if (!reference.isImportString || !reference.isClosed) return text;
    WideText quote(std::u16string(1, reference.quote));
    return u"url(" + quote + text + quote + u")";
}

// Returns the stretches of the line that are CSS, without the tags around them. For
// <style>a{}</style> the tag ends at 6 and "</style" begins at 10, which gives the single span
// from 7 up to 10.
std::vector<StyleBlocks::Span> StyleBlocks::CssSpans(const WideText& line) {
    std::vector<Span> spans;
    std::int32_t at = 0;
    while (at <= line.length()) {
        if (m_inBlock) {
            std::int32_t close = line.indexOfCaseBlind(u"</style", at);
            if (close < 0) {
                // The block runs on: m_inBlock stays set, and the next line is CSS from its first
                // character. An empty line adds no span.
                if (at < line.length()) spans.push_back({at, line.length()});
                break;
            }
            if (close > at) spans.push_back({at, close});
            m_inBlock = false;
            // Steps over the 7 characters of "</style"; the search for the next "<style" passes
            // over the rest of the tag.
            at = close + 7;
            continue;
        }
        // "<style" opens a block only as a tag: followed by ">", a blank or a tab.
        std::int32_t open = line.indexOfCaseBlind(u"<style", at);
        if (open < 0) break;
        std::int32_t next = open + 6;
        if (next < line.length() &&
            (line[next] == u'>' || line[next] == u' ' || line[next] == u'\t')) {
            std::int32_t tagEnd = line.indexOf(u'>', next);
            if (tagEnd < 0) break;
            m_inBlock = true;
            at = tagEnd + 1;
        } else {
            // A longer name such as "<styles" opens nothing, and the search goes on behind it.
            at = next;
        }
    }
    return spans;
}

}  // namespace folion
