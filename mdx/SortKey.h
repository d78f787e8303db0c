// The order in which MDict looks keys up. MDict binary-searches the key blocks on a folded form
// of each key, so the keys must be stored in that order, or it misses them; readers that load
// every key (PyGlossary, GoldenDict) do not care.
//
// A .mdx key (UTF-8 bytes): A-Z are taken as a-z, and the other ASCII bytes that are not letters
// or digits (punctuation, spaces) are dropped. A .mdd key (UTF-16 units): units up to 0xFF have
// A-Z taken as a-z, nothing is dropped, and each unit compares as its little-endian byte pair.
// Sort keys compare byte by byte, a prefix first.
#pragma once

#include <string>
#include <string_view>

namespace folion::mdx {

std::string MdxSortKey(std::string_view utf8Key);
std::string MddSortKey(std::u16string_view key);

}  // namespace folion::mdx
