// UTF-8 <-> UTF-16 by hand: the one encoding every side of the OS layer needs, and the hot path
// of reading pages, so it does not go through a general converter.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace folion::platform::unicode {

inline constexpr char16_t kReplacement = 0xFFFD;

inline bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
inline bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// How far the well-formed sequence that begins at `p` goes: its length when it is whole
// (`code` then holds its code point), or minus the length of its maximal subpart, the longest
// start of a well-formed sequence that lies there (at least the one byte at `p`).
inline int measureUtf8(const unsigned char* p, const unsigned char* end, char32_t& code) {
    unsigned char lead = *p;
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    // The second byte's range depends on the lead: it rules out overlong forms, surrogates and
    // code points past U+10FFFF.
    int trail = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        trail = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trail = 2;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trail = 3;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return -1;
    }
    code = lead & (0x3F >> trail);
    for (int i = 1; i <= trail; ++i) {
        if (p + i >= end || p[i] < low || p[i] > high) return -i;
        code = (code << 6) | (p[i] & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    return trail + 1;
}

namespace detail {

// The widening of a run of ASCII bytes, the bulk of any page: from `p` up to `end` or the first
// byte that is not ASCII, one unit per byte into `out`, which has room for one per byte up to
// `end`. Both forms give the same units and leave `p` and `out` at the same places.
struct PlainAscii {
    static void widen(const unsigned char*& p, const unsigned char* end, char16_t*& out) {
        while (p < end && *p < 0x80)
            *out++ = *p++;
    }
    // The other way: units below 0x80 to one byte each, into room for one per unit.
    static void narrow(const char16_t*& p, const char16_t* end, char*& out) {
        while (p < end && *p < 0x80)
            *out++ = static_cast<char>(*p++);
    }
};

#if defined(__SSE2__)
// 16 bytes a step. A run's last bytes are taken by a step that ends where the run does and goes
// back over bytes the run has widened already: they come out the same.
struct Sse2Ascii {
    static void widen(const unsigned char*& p, const unsigned char* end, char16_t*& out) {
        const unsigned char* run = p;
        while (end - p >= 16) {
            unsigned ascii = widen16(p, out);
            p += ascii;
            out += ascii;
            if (ascii < 16) return;
        }
        if (p == end) return;
        if (end - run < 16) {
            PlainAscii::widen(p, end, out);
            return;
        }
        auto widened = static_cast<unsigned>(16 - (end - p));
        unsigned ascii = widen16(end - 16, out - widened) - widened;
        p += ascii;
        out += ascii;
    }
    static void narrow(const char16_t*& p, const char16_t* end, char*& out) {
        const char16_t* run = p;
        while (end - p >= 16 && narrow16(p, out)) {
            p += 16;
            out += 16;
        }
        if (end - p < 16 && end - run >= 16 && p < end) {
            auto narrowed = 16 - (end - p);
            if (narrow16(end - 16, out - narrowed)) {
                out += end - p;
                p = end;
                return;
            }
        }
        PlainAscii::narrow(p, end, out);
    }

private:
    // Widens the 16 bytes at `from` into `to`, whatever they are; answers how many of them, from
    // the first, are ASCII.
    static unsigned widen16(const unsigned char* from, char16_t* to) {
        const __m128i zero = _mm_setzero_si128();
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 8), _mm_unpackhi_epi8(bytes, zero));
        auto high = static_cast<unsigned>(_mm_movemask_epi8(bytes));
        return static_cast<unsigned>(std::countr_zero(high | 0x10000));
    }
    // Narrows the 16 units at `from` into `to` when all of them are ASCII.
    static bool narrow16(const char16_t* from, char* to) {
        const __m128i nonAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
        __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 8));
        __m128i beyond = _mm_and_si128(_mm_or_si128(low, high), nonAscii);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(beyond, _mm_setzero_si128())) != 0xFFFF) return false;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_packus_epi16(low, high));
        return true;
    }
};
using FastestAscii = Sse2Ascii;
#else
using FastestAscii = PlainAscii;
#endif

// Decodes the sequences that begin before `stop`, each measured up to `end`, into `out`, which
// has room for one unit per byte up to `stop` and three more: no sequence takes more units than
// it has bytes. Stops at `stop` (or just past it) or at the first invalid sequence, `p` then
// pointing at it.
template <typename Ascii>
void decodeWellFormed(const unsigned char*& p, const unsigned char* stop, const unsigned char* end,
                      char16_t*& out) {
    while (p < stop) {
        if (*p < 0x80) {
            Ascii::widen(p, stop, out);
            continue;
        }
        char32_t code = 0;
        int length = measureUtf8(p, end, code);
        if (length < 0) return;
        if (code >= 0x10000) {
            code -= 0x10000;
            *out++ = static_cast<char16_t>(0xD800 + (code >> 10));
            *out++ = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            *out++ = static_cast<char16_t>(code);
        }
        p += length;
    }
}

template <typename Ascii, typename OnInvalidSequence>
void decodeSequences(std::string_view bytes, std::u16string& out, OnInvalidSequence onInvalid) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    out.reserve(out.size() + bytes.size());
    // The units go through a small buffer of their own, so that `onInvalid` can append to `out`
    // as it likes, and many invalid sequences cost no more than few.
    constexpr std::size_t kStaged = 512;
    char16_t staged[kStaged + 4];
    while (p < end) {
        const unsigned char* stop = p + std::min<std::size_t>(kStaged, end - p);
        char16_t* units = staged;
        decodeWellFormed<Ascii>(p, stop, end, units);
        out.append(staged, static_cast<std::size_t>(units - staged));
        if (p < stop) {
            char32_t ignored = 0;
            auto length = static_cast<std::size_t>(-measureUtf8(p, end, ignored));
            onInvalid(std::string_view(reinterpret_cast<const char*>(p), length), out);
            p += length;
        }
    }
}

template <typename Ascii>
void decodeText(std::string_view bytes, std::u16string& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    // Room for the most units the bytes can make, taken back at the end: a replaced sequence
    // too takes at most as many units as bytes.
    std::size_t at = out.size();
    out.resize(at + bytes.size());
    char16_t* units = out.data() + at;
    for (;;) {
        decodeWellFormed<Ascii>(p, end, end, units);
        if (p == end) break;
        char32_t ignored = 0;
        p += -measureUtf8(p, end, ignored);
        *units++ = kReplacement;
    }
    out.resize(static_cast<std::size_t>(units - out.data()));
}

}  // namespace detail

// Appends the well-formed sequences of `bytes` to `out` as UTF-16; each maximal invalid
// sequence (as the Unicode Standard splits them) goes whole to `onInvalid(sequence, out)`.
template <typename OnInvalidSequence>
void decodeUtf8Sequences(std::string_view bytes, std::u16string& out, OnInvalidSequence onInvalid) {
    detail::decodeSequences<detail::FastestAscii>(bytes, out, onInvalid);
}

// Appends the well-formed sequences of `bytes` to `out` as UTF-16; each byte that does not
// belong to one goes to `onInvalid(byte, out)`.
template <typename OnInvalid>
void decodeUtf8(std::string_view bytes, std::u16string& out, OnInvalid onInvalid) {
    decodeUtf8Sequences(bytes, out, [&onInvalid](std::string_view sequence, std::u16string& text) {
        for (char byte : sequence)
            onInvalid(static_cast<unsigned char>(byte), text);
    });
}

// Text as browsers read it: one U+FFFD for each maximal invalid sequence, so "F1 82" before an
// ASCII letter is one replacement, not two.
inline void decodeUtf8Text(std::string_view bytes, std::u16string& out) {
    detail::decodeText<detail::FastestAscii>(bytes, out);
}

// The character at text[i], taking a surrogate pair whole (and then moving i onto its second
// unit). A lone surrogate is U+FFFD.
inline char32_t codePointAt(std::u16string_view text, std::size_t& i) {
    char32_t code = text[i];
    if (isHighSurrogate(text[i]) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
        code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        ++i;
    } else if (isHighSurrogate(text[i]) || isLowSurrogate(text[i])) {
        code = kReplacement;
    }
    return code;
}

// Puts the UTF-8 of a code point at `out`, which has room for four bytes; returns its end.
inline char* putUtf8(char32_t code, char* out) {
    if (code < 0x80) {
        *out++ = static_cast<char>(code);
    } else if (code < 0x800) {
        *out++ = static_cast<char>(0xC0 | (code >> 6));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (code >> 12));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (code >> 18));
        *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

// Appends the character at text[i] to `out` as UTF-8, taking a surrogate pair whole (and then
// moving i onto its second unit). A lone surrogate becomes U+FFFD.
inline void appendUtf8(std::u16string_view text, std::size_t& i, std::string& out) {
    char bytes[4];
    out.append(bytes, putUtf8(codePointAt(text, i), bytes));
}

// No unit takes more than three bytes of UTF-8: a pair takes four for its two units.
inline constexpr std::size_t kMaxUtf8PerUnit = 3;

namespace detail {

template <typename Ascii>
char* encodeText(std::u16string_view text, char* out) {
    const char16_t* p = text.data();
    const char16_t* end = p + text.size();
    while (p < end) {
        Ascii::narrow(p, end, out);
        if (p == end) break;
        std::size_t i = static_cast<std::size_t>(p - text.data());
        out = putUtf8(codePointAt(text, i), out);
        p = text.data() + i + 1;
    }
    return out;
}

}  // namespace detail

// Puts the UTF-8 of `text` at `out`, which has room for kMaxUtf8PerUnit bytes a unit, as
// appendUtf8 makes it character by character; returns its end.
inline char* encodeUtf8Text(std::u16string_view text, char* out) {
    return detail::encodeText<detail::FastestAscii>(text, out);
}

}  // namespace folion::platform::unicode
