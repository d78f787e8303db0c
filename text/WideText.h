// WideText: the one string type of Folion. Every path, line, title and literal is one.
//
// A sequence of UTF-16 code units with value semantics, whose length, indices and counts are
// signed 32-bit integers. The cut-outs clamp their counts instead of failing, and the searches
// answer -1, because the conversion cuts and searches with counts it does not check first.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace folion {

class WideText {
public:
    static constexpr std::int32_t kMaxLength = INT32_MAX;

    WideText() = default;
    // A text ends at its first zero unit, wherever it comes from.
    WideText(const char16_t* literal);  // NOLINT: literals are texts
    explicit WideText(std::u16string_view units);
    explicit WideText(std::u16string&& units);

    std::int32_t length() const { return static_cast<std::int32_t>(m_units.size()); }
    bool isEmpty() const { return m_units.empty(); }
    char16_t operator[](std::int32_t index) const {
        return m_units[static_cast<std::size_t>(index)];
    }
    std::u16string_view view() const { return m_units; }
    const std::u16string& units() const { return m_units; }
    const char16_t* data() const { return m_units.c_str(); }

    // Cut-outs: n < 0 counts as 0; counts past the end give the whole text.
    WideText leftOf(std::int32_t n) const;
    WideText rightOf(std::int32_t n) const;
    WideText midOf(std::int32_t start, std::int32_t count) const;
    WideText midOf(std::int32_t start) const;

    // -1 when start < 0 or start > length; an empty sub is found at start.
    std::int32_t indexOf(const WideText& sub, std::int32_t start = 0) const;
    std::int32_t indexOf(const char16_t* sub, std::int32_t start = 0) const;
    // -1 when start < 0 or start >= length.
    std::int32_t indexOf(char16_t unit, std::int32_t start = 0) const;
    // The first unit at or after start that is any of `units` (one to four of them scan
    // fastest): the scan a tokenizer steps by. -1 as indexOf(unit), and when `units` is empty.
    std::int32_t indexOfAny(std::u16string_view units, std::int32_t start = 0) const;
    std::int32_t lastIndexOf(char16_t unit) const;
    // The last `unit` before `end`, for a scan that goes backwards from one to the next: -1 when
    // end <= 0; an end past the length counts as the length.
    std::int32_t lastIndexOf(char16_t unit, std::int32_t end) const;
    // As indexOf on a copy lowered with lowerAscii, without the copy: `lowerSub` is all lower
    // case, and A-Z in the text match a-z. A tag test on a long line costs no second line.
    std::int32_t indexOfCaseBlind(std::u16string_view lowerSub, std::int32_t start = 0) const;
    // Whether `lowerSub` (all lower case) lies at `at`, A-Z in the text matching a-z.
    bool matchesCaseBlindAt(std::int32_t at, std::u16string_view lowerSub) const;
    bool startsWith(std::u16string_view prefix) const;
    bool endsWith(std::u16string_view suffix) const;

    // Appends the first n units of source (all of them when it has fewer); n < 0 is invalid.
    void append(const WideText& source, std::int32_t n);
    void append(std::u16string_view units);
    // Inline: texts are often built a unit at a time.
    void append(char16_t unit) {
        if (unit == u'\0') return;
        if (m_units.size() >= static_cast<std::size_t>(kMaxLength)) throwTooLong();
        m_units += unit;
    }
    // Lowers A-Z only, whatever the machine's language; the length never changes.
    void lowerAscii();
    std::int32_t slashesToBackslashes();
    // Replaces the non-overlapping occurrences of old, left to right; inserted text is never
    // searched again. Returns the number of replacements; an empty old replaces nothing.
    std::int32_t replaceAll(const WideText& oldText, const WideText& newText);
    void clear() { m_units.clear(); }

    // For readers that fill the units in place.
    std::u16string& mutableUnits() { return m_units; }

    friend bool operator==(const WideText& a, const WideText& b) { return a.m_units == b.m_units; }
    friend bool operator==(const WideText& a, const char16_t* b) { return a.m_units == b; }
    friend bool operator<(const WideText& a, const WideText& b) { return a.m_units < b.m_units; }

private:
    [[noreturn]] static void throwTooLong();

    std::u16string m_units;
};

WideText operator+(const WideText& a, const WideText& b);
WideText operator+(const WideText& a, const char16_t* b);
WideText operator+(const char16_t* a, const WideText& b);
WideText operator+(const WideText& a, char16_t b);

// A-Z lowered, any other unit as it is.
constexpr char16_t lowerAsciiUnit(char16_t unit) {
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 0x20) : unit;
}

// A copy lowered with lowerAscii, for the case-blind tests of tags.
WideText loweredAscii(const WideText& text);

struct WideTextHash {
    std::size_t operator()(const WideText& text) const {
        return std::hash<std::u16string>{}(text.units());
    }
};

// For a map keyed by units that is looked up by a piece of a text, without a copy of the piece:
// std::unordered_map<std::u16string, T, UnitsHash, UnitsEqual>.
struct UnitsHash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view units) const noexcept {
        return std::hash<std::u16string_view>{}(units);
    }
};
struct UnitsEqual {
    using is_transparent = void;
    bool operator()(std::u16string_view a, std::u16string_view b) const noexcept { return a == b; }
};

}  // namespace folion
