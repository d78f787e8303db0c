// UTF-8 for the fuzz targets, written here rather than taken from the program so that the
// checks do not lean on the code they check.
#pragma once

#include <string>
#include <string_view>

namespace folion::fuzz {

inline bool IsAscii(std::string_view bytes) {
    for (char byte : bytes) {
        if (static_cast<unsigned char>(byte) >= 0x80) return false;
    }
    return true;
}

inline void AppendUtf16(char32_t c, std::u16string& out) {
    if (c >= 0x10000) {
        out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
        out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
        out += static_cast<char16_t>(c);
    }
}

// The character that begins at byte `i`: how many bytes it spans, 0 when they are not valid
// UTF-8 there.
inline std::size_t NextCharacter(std::string_view bytes, std::size_t i, char32_t& c) {
    auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte < 0x80) {
        c = byte;
        return 1;
    }
    std::size_t extra = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
    if (extra == 0 || byte > 0xF4 || i + extra >= bytes.size()) return 0;
    c = byte & (0x3F >> extra);
    for (std::size_t k = 1; k <= extra; ++k) {
        auto next = static_cast<unsigned char>(bytes[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        c = (c << 6) | (next & 0x3F);
    }
    static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (c < kLeast[extra] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return 0;
    return extra + 1;
}

// Strict UTF-8 (no overlong forms, no surrogates) to UTF-16; false when the bytes are not.
inline bool DecodeStrictUtf8(std::string_view bytes, std::u16string& out) {
    out.clear();
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t c = 0;
        std::size_t length = NextCharacter(bytes, i, c);
        if (length == 0) return false;
        AppendUtf16(c, out);
        i += length;
    }
    return true;
}

// Any bytes to UTF-16: a byte that does not begin a valid character becomes one unit
// U+DC80..U+DCFF, so the text can hold unpaired surrogates too.
inline std::u16string DecodeLenient(std::string_view bytes) {
    std::u16string out;
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t c = 0;
        std::size_t length = NextCharacter(bytes, i, c);
        if (length == 0) {
            out += static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(bytes[i]));
            ++i;
        } else {
            AppendUtf16(c, out);
            i += length;
        }
    }
    return out;
}

}  // namespace folion::fuzz
