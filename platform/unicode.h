// UTF-8 <-> UTF-16 by hand: the one encoding every side of the OS layer needs, and the hot path
// of reading pages, so it does not go through a general converter.
#pragma once

#include <string>
#include <string_view>

namespace platform::unicode {

inline constexpr char16_t kReplacement = 0xFFFD;

// The least code point that a sequence of 1 + n bytes may carry: anything less is overlong.
inline constexpr char32_t kLeastWithTrail[] = {0, 0x80, 0x800, 0x10000};

inline bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
inline bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Appends the well-formed sequences of `bytes` to `out` as UTF-16; each byte that does not
// belong to one goes to `onInvalid(byte, out)`.
template <typename OnInvalid>
void decodeUtf8(std::string_view bytes, std::u16string& out, OnInvalid onInvalid) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    out.reserve(out.size() + bytes.size());
    while (p < end) {
        unsigned char lead = *p;
        if (lead < 0x80) {
            out += static_cast<char16_t>(lead);
            ++p;
            continue;
        }
        int trail = lead >= 0xF8 ? -1 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
        bool valid = trail > 0 && end - p > trail;
        char32_t code = valid ? lead & (0x3F >> trail) : 0;
        for (int i = 1; valid && i <= trail; ++i) {
            valid = (p[i] & 0xC0) == 0x80;
            code = (code << 6) | (p[i] & 0x3F);
        }
        valid = valid && code >= kLeastWithTrail[trail] && code <= 0x10FFFF &&
                !(code >= 0xD800 && code <= 0xDFFF);
        if (!valid) {
            onInvalid(lead, out);
            ++p;
            continue;
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (code >> 10));
            out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
        p += trail + 1;
    }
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

}  // namespace platform::unicode
