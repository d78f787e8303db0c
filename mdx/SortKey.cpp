/*
 * Builds byte strings whose plain comparison gives the lookup order, leaving the key itself
 * unchanged.
 */
#include "mdx/SortKey.h"

namespace folion::mdx {

namespace {

bool IsAsciiLetterOrDigit(unsigned value) {
    return (value >= '0' && value <= '9') || (value >= 'a' && value <= 'z') ||
           (value >= 'A' && value <= 'Z');
}

unsigned Folded(unsigned value) { return value >= 'A' && value <= 'Z' ? value + 0x20 : value; }

}  // namespace

std::string MdxSortKey(std::string_view utf8Key) {
    std::string key;
    key.reserve(utf8Key.size());
    for (char byte : utf8Key) {
        auto value = static_cast<unsigned char>(byte);
        // Bytes from 0x80 up pass unchanged, so "E-mail" gives "email", and a key of punctuation
        // alone gives an empty string.
        if (value < 0x80 && !IsAsciiLetterOrDigit(value)) continue;
        key += static_cast<char>(Folded(value));
    }
    return key;
}

std::string MddSortKey(std::u16string_view key) {
    std::string sortKey;
    sortKey.reserve(key.size() * 2);
    for (char16_t unit : key) {
        unsigned value = unit <= 0xFF ? Folded(unit) : unit;
        // Low byte first: 'a' gives 61 00 and U+0100 gives 00 01, so U+0100 sorts before 'a'.
        sortKey += static_cast<char>(value & 0xFF);
        sortKey += static_cast<char>(value >> 8);
    }
    return sortKey;
}

}  // namespace folion::mdx
