#pragma once

#include <string>
#include <string_view>

namespace folion {

// Titles are taken from raw HTML, so they still carry character references such as "&amp;" or
// "&#8212;". Only numeric references to printable code points and listed names written with their
// ";" are decoded; anything doubtful is kept verbatim so nothing is silently lost from a headword.
// Decoded text is not scanned again, so "&amp;lt;" becomes "&lt;".
std::u16string decodeCharacterReferences(std::u16string_view title);

}  // namespace folion
