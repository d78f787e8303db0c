// The vector forms of the unit scans: eight units to a register, two registers a step, and one
// bit per unit out of each step. A text too short for a step is scanned plainly; the last step
// of a longer one is moved back to end at the text's end, so that no load reads past it.
#include "text/UnitScan.h"

#if defined(__SSE2__)

#include <emmintrin.h>

#include <bit>

namespace folion::scan::sse2 {

namespace {

constexpr std::size_t kStep = 16;
constexpr std::size_t kHalfStep = 8;

__m128i load(const char16_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

__m128i splat(char16_t unit) { return _mm_set1_epi16(static_cast<short>(unit)); }

// One bit per lane of each: the eight lanes of `low`, then those of `high`.
unsigned bitsOf(__m128i low, __m128i high) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(low, high)));
}

// The lanes of eight units at `at` that `match` takes.
struct Matcher {
    explicit Matcher(UnitMatch match) : value(splat(match.value)), fold(splat(match.fold)) {}
    __m128i lanes(const char16_t* at) const {
        return _mm_cmpeq_epi16(_mm_or_si128(load(at), fold), value);
    }
    __m128i value;
    __m128i fold;
};

// Each probe answers, for the units from `at` on, one bit per place that it looks for: 16 places
// (bits16) or 8 (bits8).
struct UnitProbe {
    Matcher unit;
    unsigned bits16(const char16_t* at) const {
        return bitsOf(unit.lanes(at), unit.lanes(at + kHalfStep));
    }
    unsigned bits8(const char16_t* at) const { return bitsOf(unit.lanes(at), _mm_setzero_si128()); }
};

// A place holds the pair when the first unit lies there and the second one place on: the same
// test on the units shifted by one. A place reads the unit after it too.
struct PairProbe {
    Matcher first;
    Matcher second;
    __m128i lanes(const char16_t* at) const {
        return _mm_and_si128(first.lanes(at), second.lanes(at + 1));
    }
    unsigned bits16(const char16_t* at) const { return bitsOf(lanes(at), lanes(at + kHalfStep)); }
    unsigned bits8(const char16_t* at) const { return bitsOf(lanes(at), _mm_setzero_si128()); }
};

struct SetProbe {
    explicit SetProbe(const UnitSet& set)
        : a(splat(set.units[0])),
          b(splat(set.units[1])),
          c(splat(set.units[2])),
          d(splat(set.units[3])) {}
    __m128i lanes(const char16_t* at) const {
        __m128i units = load(at);
        __m128i ab = _mm_or_si128(_mm_cmpeq_epi16(units, a), _mm_cmpeq_epi16(units, b));
        __m128i cd = _mm_or_si128(_mm_cmpeq_epi16(units, c), _mm_cmpeq_epi16(units, d));
        return _mm_or_si128(ab, cd);
    }
    unsigned bits16(const char16_t* at) const { return bitsOf(lanes(at), lanes(at + kHalfStep)); }
    unsigned bits8(const char16_t* at) const { return bitsOf(lanes(at), _mm_setzero_si128()); }
    __m128i a, b, c, d;
};

std::size_t firstBit(std::size_t at, unsigned bits) {
    return at + static_cast<std::size_t>(std::countr_zero(bits));
}

std::size_t lastBit(std::size_t at, unsigned bits) {
    return at + static_cast<std::size_t>(std::bit_width(bits)) - 1;
}

// The first of `places` places (from `text` on) that the probe finds; at least eight places.
template <typename Probe>
std::size_t firstFound(const char16_t* text, std::size_t places, const Probe& probe) {
    if (places < kStep) {
        if (unsigned bits = probe.bits8(text)) return firstBit(0, bits);
        std::size_t last = places - kHalfStep;
        if (unsigned bits = probe.bits8(text + last)) return firstBit(last, bits);
        return kNotFound;
    }
    std::size_t at = 0;
    for (; at + kStep <= places; at += kStep) {
        if (unsigned bits = probe.bits16(text + at)) return firstBit(at, bits);
    }
    if (at < places) {
        at = places - kStep;
        if (unsigned bits = probe.bits16(text + at)) return firstBit(at, bits);
    }
    return kNotFound;
}

// The last of `places` places that the probe finds, the steps going backwards; at least eight.
template <typename Probe>
std::size_t lastFound(const char16_t* text, std::size_t places, const Probe& probe) {
    if (places < kStep) {
        std::size_t last = places - kHalfStep;
        if (unsigned bits = probe.bits8(text + last)) return lastBit(last, bits);
        if (unsigned bits = probe.bits8(text)) return lastBit(0, bits);
        return kNotFound;
    }
    std::size_t at = places;
    while (at >= kStep) {
        at -= kStep;
        if (unsigned bits = probe.bits16(text + at)) return lastBit(at, bits);
    }
    if (at > 0) {
        if (unsigned bits = probe.bits16(text)) return lastBit(0, bits);
    }
    return kNotFound;
}

}  // namespace

std::size_t firstOf(std::u16string_view text, UnitMatch match) {
    if (text.size() < kHalfStep) return plain::firstOf(text, match);
    return firstFound(text.data(), text.size(), UnitProbe{Matcher(match)});
}

std::size_t firstPairOf(std::u16string_view text, UnitMatch first, UnitMatch second) {
    // The last place of a pair is one before the end: its second unit is the text's last.
    if (text.size() < kHalfStep + 1) return plain::firstPairOf(text, first, second);
    return firstFound(text.data(), text.size() - 1, PairProbe{Matcher(first), Matcher(second)});
}

std::size_t firstOfAny(std::u16string_view text, const UnitSet& set) {
    if (text.size() < kHalfStep) return plain::firstOfAny(text, set);
    return firstFound(text.data(), text.size(), SetProbe(set));
}

unsigned blockOfAny(const char16_t* at, const UnitSet& set) { return SetProbe(set).bits16(at); }

std::size_t lastOf(std::u16string_view text, char16_t unit) {
    if (text.size() < kHalfStep) return plain::lastOf(text, unit);
    return lastFound(text.data(), text.size(), UnitProbe{Matcher(exactUnit(unit))});
}

}  // namespace folion::scan::sse2

#endif
