/*
 * Decodes the character references of a title in one pass from left to right. At each ampersand
 * decodeCharacterReferences hands the rest of the title to parseReference, which picks the numeric
 * or the named parser. A parser returns the code points with the length to skip, or nothing, and
 * then the ampersand is copied like any other character and the scan goes on right after it.
 */
#include "CharacterReferences.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>

#include "text/NamedCharacterReference.h"

namespace folion {
namespace {

// What a reference at the start of the text decodes to, and how many code units it spans.
struct Reference {
    char32_t first;
    // Zero when the reference stands for a single code point; some names stand for two.
    char32_t second;
    // Counts the "&" and the ";" too: 5 for "&amp;".
    std::size_t length;
};

// Numbers are clamped here while parsing, so any number of digits can neither overflow nor wrap
// around into a valid code point.
constexpr std::uint32_t kBeyondUnicode = 0x110000;

bool isPrintableCodePoint(std::uint32_t cp) {
    // Tab and line breaks count as control characters here, so "&#10;" stays as written and cannot
    // break a headword across lines.
    const bool control = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
    const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
    return !control && !surrogate && cp < kBeyondUnicode;
}

int digitValue(char16_t c, int base) {
    int value = -1;
    if (c >= u'0' && c <= u'9') {
        value = c - u'0';
    } else if (c >= u'a' && c <= u'f') {
        value = c - u'a' + 10;
    } else if (c >= u'A' && c <= u'F') {
        value = c - u'A' + 10;
    }
    // Also rejects letters in decimal: "a" is 10, which is not below base 10.
    return value < base ? value : -1;
}

bool isAsciiAlphanumeric(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// `text` starts at "&#".
std::optional<Reference> parseNumericReference(std::u16string_view text) {
    std::size_t pos = 2;
    int base = 10;
    if (pos < text.size() && (text[pos] == u'x' || text[pos] == u'X')) {
        base = 16;
        ++pos;
    }
    const std::size_t digitsStart = pos;
    std::uint32_t value = 0;
    for (; pos < text.size(); ++pos) {
        const int digit = digitValue(text[pos], base);
        if (digit < 0) {
            break;
        }
        // The largest intermediate value is 0x110000 * 16 + 15 = 0x110000F, well within 32 bits.
        // Once clamped, the value stays clamped, and isPrintableCodePoint refuses it.
        value = std::min<std::uint32_t>(value * base + digit, kBeyondUnicode);
    }
    if (pos == digitsStart || pos == text.size() || text[pos] != u';' ||
        !isPrintableCodePoint(value)) {
        return std::nullopt;
    }
    // For "&#8212;" the digits end at pos 6, on the ";", so the length is 7 and the value is
    // U+2014.
    return Reference{value, 0, pos + 1};
}

// `text` starts at "&".
std::optional<Reference> parseNamedReference(std::u16string_view text) {
    std::size_t end = 1;
    while (end < text.size() && isAsciiAlphanumeric(text[end])) {
        ++end;
    }
    if (end == 1 || end == text.size() || text[end] != u';') {
        return std::nullopt;
    }
    std::string name;
    // The count is `end`, not `end - 1`, so the name keeps its semicolon: for "&amp;" end is 4 and
    // the lookup gets "amp;".
    for (char16_t c : text.substr(1, end)) {
        name += static_cast<char>(c);
    }
    // Names that stand for a control character stay as written in a headword.
    const NamedCharacterReference* const entry = FindNamedCharacterReference(name);
    if (entry == nullptr || entry->first < 0x20) {
        return std::nullopt;
    }
    return Reference{entry->first, entry->second, end + 1};
}

// `text` starts at "&".
std::optional<Reference> parseReference(std::u16string_view text) {
    if (text.size() > 1 && text[1] == u'#') {
        return parseNumericReference(text);
    }
    return parseNamedReference(text);
}

void appendCodePoint(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
        return;
    }
    // Splits into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits 0x3D give 0xD83D and
    // whose lower ten bits 0x200 give 0xDE00.
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
}

}  // namespace

std::u16string decodeCharacterReferences(std::u16string_view title) {
    std::u16string decoded;
    decoded.reserve(title.size());
    std::size_t pos = 0;
    while (pos < title.size()) {
        if (title[pos] == u'&') {
            if (const auto reference = parseReference(title.substr(pos))) {
                appendCodePoint(decoded, reference->first);
                if (reference->second != 0) {
                    appendCodePoint(decoded, reference->second);
                }
                pos += reference->length;
                continue;
            }
        }
        // Moves on by one unit only, so a reference right after a refused ampersand is still
        // found: "&&amp;" becomes "&&".
        decoded += title[pos++];
    }
    return decoded;
}

}  // namespace folion
