// The scans under WideText's searches: over UTF-16 units, the first or the last place where a
// unit, one of a few units, or a pair of units lies.
//
// Each scan has a plain form and, where the machine has SSE2 (every x86-64 machine does), a
// vector form that looks at 16 units a step; the two give the same answers on every input, and
// the tests hold them to that. The forms without a namespace pick the faster one.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <string_view>

namespace folion::scan {

inline constexpr std::size_t kNotFound = std::u16string_view::npos;

// A unit to look for: `unit` matches when (unit | fold) == value. A case-blind letter has fold
// 0x20, so that its two cases match; any other unit has fold 0 and matches only itself.
struct UnitMatch {
    char16_t value;
    char16_t fold;
    constexpr bool matches(char16_t unit) const { return (unit | fold) == value; }
};

constexpr UnitMatch exactUnit(char16_t unit) { return {unit, 0}; }

// The unit as a case-blind search of a lower-case literal takes it: a-z match their capitals
// too. An upper-case `lower` keeps fold 0x20 and so matches nothing, as no lowered unit is a
// capital.
constexpr UnitMatch caseBlindUnit(char16_t lower) {
    bool letter = (lower >= u'a' && lower <= u'z') || (lower >= u'A' && lower <= u'Z');
    return {lower, letter ? char16_t{0x20} : char16_t{0}};
}

// One to four units, any of which is looked for; fewer than four repeat the last, so that the
// scans always compare four.
struct UnitSet {
    char16_t units[4];

    // `units` holds one to four units.
    static constexpr UnitSet of(std::u16string_view units) {
        UnitSet set{};
        for (std::size_t i = 0; i < 4; ++i)
            set.units[i] = units[std::min(i, units.size() - 1)];
        return set;
    }
    constexpr bool holds(char16_t unit) const {
        return unit == units[0] || unit == units[1] || unit == units[2] || unit == units[3];
    }
};

// Each scan answers an index into `text`, or kNotFound.
namespace plain {

inline std::size_t firstOf(std::u16string_view text, UnitMatch match) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (match.matches(text[i])) return i;
    }
    return kNotFound;
}

// The first i with `first` matching text[i] and `second` matching text[i + 1].
inline std::size_t firstPairOf(std::u16string_view text, UnitMatch first, UnitMatch second) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (first.matches(text[i]) && second.matches(text[i + 1])) return i;
    }
    return kNotFound;
}

inline std::size_t firstOfAny(std::u16string_view text, const UnitSet& set) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (set.holds(text[i])) return i;
    }
    return kNotFound;
}

inline std::size_t lastOf(std::u16string_view text, char16_t unit) {
    for (std::size_t i = text.size(); i-- > 0;) {
        if (text[i] == unit) return i;
    }
    return kNotFound;
}

// Of the kBlock units from `at` on, those in `set`: bit i for at[i].
inline constexpr std::size_t kBlock = 16;
inline unsigned blockOfAny(const char16_t* at, const UnitSet& set) {
    unsigned bits = 0;
    for (std::size_t i = 0; i < kBlock; ++i)
        bits |= set.holds(at[i]) ? 1u << i : 0u;
    return bits;
}

}  // namespace plain

#if defined(__SSE2__)
// In UnitScanSse2.cpp.
namespace sse2 {
std::size_t firstOf(std::u16string_view text, UnitMatch match);
std::size_t firstPairOf(std::u16string_view text, UnitMatch first, UnitMatch second);
std::size_t firstOfAny(std::u16string_view text, const UnitSet& set);
std::size_t lastOf(std::u16string_view text, char16_t unit);
unsigned blockOfAny(const char16_t* at, const UnitSet& set);
}  // namespace sse2
namespace fastest = sse2;
#else
namespace fastest = plain;
#endif

inline std::size_t firstOf(std::u16string_view text, UnitMatch match) {
    return fastest::firstOf(text, match);
}
inline std::size_t firstPairOf(std::u16string_view text, UnitMatch first, UnitMatch second) {
    return fastest::firstPairOf(text, first, second);
}
inline std::size_t firstOfAny(std::u16string_view text, const UnitSet& set) {
    return fastest::firstOfAny(text, set);
}
inline std::size_t lastOf(std::u16string_view text, char16_t unit) {
    return fastest::lastOf(text, unit);
}

// Calls visit(i) for each i, in order, where text[i] is in `set`, until a call answers false.
// For a text whose units of the set lie close together (the tags of a line of HTML): a block of
// units is looked at once for all of them, where a scan for the first would start again after
// each one.
template <typename Visit>
void forEachOfAny(std::u16string_view text, const UnitSet& set, Visit visit) {
    std::size_t at = 0;
    for (; at + plain::kBlock <= text.size(); at += plain::kBlock) {
        for (unsigned bits = fastest::blockOfAny(text.data() + at, set); bits != 0;
             bits &= bits - 1) {
            if (!visit(at + static_cast<std::size_t>(std::countr_zero(bits)))) return;
        }
    }
    for (; at < text.size(); ++at) {
        if (set.holds(text[at]) && !visit(at)) return;
    }
}

}  // namespace folion::scan
