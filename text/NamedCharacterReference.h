// HTML's named character references ("&amp;", "&eacute;", "&nbsp"), as browsers know them.
#pragma once

#include <string_view>

namespace folion {

struct NamedCharacterReference {
    std::string_view name;  // as written after "&", with its ";" when it has one
    char32_t first;
    char32_t second;  // 0 when the name stands for a single code point
};

// The reference named exactly `name` ("amp;" or, for the legacy forms that browsers also take
// without their ";", "amp"); null when there is none.
const NamedCharacterReference* FindNamedCharacterReference(std::string_view name);

// The longest name in the table that is no longer than this.
inline constexpr std::size_t kLongestCharacterReferenceName = 32;

}  // namespace folion
