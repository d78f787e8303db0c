// The text helpers of the tests and the fuzz targets: UTF-8, UTF-16 units and UTF-16LE bytes.
// They are written here rather than taken from the program, so that the expectations do not lean
// on the code they check.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace folion::test {

// The byte-order mark of UTF-16LE text.
inline constexpr std::string_view kUtf16LeMark = "\xFF\xFE";

// ---- Characters ---------------------------------------------------------------------------------

inline void AppendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

inline void AppendUtf16(char32_t c, std::u16string& out) {
    if (c >= 0x10000) {
        out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
        out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
        out += static_cast<char16_t>(c);
    }
}

// The character of strict UTF-8 (no overlong form, no surrogate, nothing past U+10FFFF) that
// begins at byte `i`: how many bytes it spans, 0 when they are not valid UTF-8 there.
inline std::size_t NextUtf8Character(std::string_view bytes, std::size_t i, char32_t& c) {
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

inline bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit < 0xDC00; }
inline bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit < 0xE000; }

// True when every surrogate in `units` is one half of a pair.
inline bool SurrogatesPaired(std::u16string_view units) {
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (IsHighSurrogate(units[i])) {
            if (i + 1 >= units.size() || !IsLowSurrogate(units[i + 1])) return false;
            ++i;
        } else if (IsLowSurrogate(units[i])) {
            return false;
        }
    }
    return true;
}

inline bool IsAscii(std::string_view bytes) {
    for (char byte : bytes) {
        if (static_cast<unsigned char>(byte) >= 0x80) return false;
    }
    return true;
}

inline bool IsValidUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t c = 0;
        std::size_t length = NextUtf8Character(bytes, i, c);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

// ---- UTF-8 and UTF-16 ---------------------------------------------------------------------------

// UTF-8 to UTF-16. The tests' texts are valid UTF-8; a byte that does not begin a valid character
// becomes U+FFFD.
inline std::u16string Utf16(std::string_view utf8) {
    std::u16string out;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        std::size_t length = NextUtf8Character(utf8, i, c);
        AppendUtf16(length == 0 ? U'\uFFFD' : c, out);
        i += length == 0 ? 1 : length;
    }
    return out;
}

// Strict UTF-8 to UTF-16; false when the bytes are not valid UTF-8.
inline bool DecodeStrictUtf8(std::string_view bytes, std::u16string& out) {
    out.clear();
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t c = 0;
        std::size_t length = NextUtf8Character(bytes, i, c);
        if (length == 0) return false;
        AppendUtf16(c, out);
        i += length;
    }
    return true;
}

// Any bytes to UTF-16: a byte that does not begin a valid character becomes one unit
// U+DC80..U+DCFF, so the text can hold unpaired surrogates too.
inline std::u16string Utf16KeepingBadBytes(std::string_view bytes) {
    std::u16string out;
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t c = 0;
        std::size_t length = NextUtf8Character(bytes, i, c);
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

// UTF-16 to UTF-8; a lone surrogate is kept as its own three bytes, so nothing is lost.
inline std::string Utf8(std::u16string_view utf16) {
    std::string out;
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        if (IsHighSurrogate(utf16[i]) && i + 1 < utf16.size() && IsLowSurrogate(utf16[i + 1])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        }
        AppendUtf8(c, out);
    }
    return out;
}

// Each byte as the unit of the same value: ASCII as it is, and Latin-1, as a code page such as
// 1252 maps those bytes.
inline std::u16string Widened(std::string_view bytes) {
    std::u16string units;
    for (char byte : bytes)
        units += static_cast<char16_t>(static_cast<unsigned char>(byte));
    return units;
}

// ---- UTF-16LE bytes -----------------------------------------------------------------------------

// The units as UTF-16LE bytes, without a mark.
inline std::string LittleEndian(std::u16string_view units) {
    std::string bytes;
    for (char16_t unit : units) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// UTF-8 text as UTF-16LE bytes, without a mark and with one.
inline std::string Utf16Le(std::string_view utf8) { return LittleEndian(Utf16(utf8)); }
inline std::string Utf16LeWithMark(std::string_view utf8) {
    return std::string(kUtf16LeMark) + Utf16Le(utf8);
}

// UTF-16LE bytes without their mark as units; a last odd byte is dropped.
inline std::u16string Utf16LeUnits(std::string_view bytes) {
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                       (static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    return units;
}

// UTF-16LE bytes without their mark as UTF-8; a last odd byte shows as U+FFFD, so that a
// comparison with the expected text fails on it.
inline std::string FromUtf16Le(std::string_view bytes) {
    std::string text = Utf8(Utf16LeUnits(bytes));
    if (bytes.size() % 2 != 0) AppendUtf8(U'\uFFFD', text);
    return text;
}

}  // namespace folion::test
