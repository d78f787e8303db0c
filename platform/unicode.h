// UTF-8 <-> UTF-16 by hand: the one encoding every side of the OS layer needs, and the hot path
// of reading pages, so it does not go through a general converter.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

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

// Appends the well-formed sequences of `bytes` to `out` as UTF-16; each maximal invalid
// sequence (as the Unicode Standard splits them) goes whole to `onInvalid(sequence, out)`.
template <typename OnInvalidSequence>
void decodeUtf8Sequences(std::string_view bytes, std::u16string& out, OnInvalidSequence onInvalid) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    out.reserve(out.size() + bytes.size());
    while (p < end) {
        if (*p < 0x80) {
            // Pages are mostly ASCII: a run of it is widened in one go.
            const auto* ascii = p;
            while (ascii < end && *ascii < 0x80)
                ++ascii;
            std::size_t at = out.size();
            out.resize(at + static_cast<std::size_t>(ascii - p));
            std::copy(p, ascii, out.begin() + static_cast<std::ptrdiff_t>(at));
            p = ascii;
            continue;
        }
        char32_t code = 0;
        int length = measureUtf8(p, end, code);
        if (length < 0) {
            onInvalid(std::string_view(reinterpret_cast<const char*>(p),
                                       static_cast<std::size_t>(-length)),
                      out);
            p += -length;
            continue;
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (code >> 10));
            out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
        p += length;
    }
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
    decodeUtf8Sequences(bytes, out,
                        [](std::string_view, std::u16string& text) { text += kReplacement; });
}

// Appends the character at text[i] to `out` as UTF-8, taking a surrogate pair whole (and then
// moving i onto its second unit). A lone surrogate becomes U+FFFD.
inline void appendUtf8(std::u16string_view text, std::size_t& i, std::string& out) {
    char32_t code = text[i];
    if (isHighSurrogate(text[i]) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
        code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        ++i;
    } else if (isHighSurrogate(text[i]) || isLowSurrogate(text[i])) {
        code = kReplacement;
    }
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace folion::platform::unicode
