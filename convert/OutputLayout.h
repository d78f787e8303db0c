// The output tree of a run, beside the source folder: mdxData\txt\coverted.txt, the dictionary
// source text, and mdxData\data\, the flat folder of data files. Every part of Folion that
// names these takes the names from here.
//
// "coverted.txt" is spelled so on purpose: the dictionary builders people use with Folion, and
// the people themselves, expect the file under that name. Do not "correct" it.
#pragma once

namespace folion::layout {

inline constexpr char16_t kOutputFolder[] = u"mdxData";
inline constexpr char16_t kTextFolder[] = u"txt";
inline constexpr char16_t kDataFolder[] = u"data";
inline constexpr char16_t kSourceTextName[] = u"coverted.txt";

}  // namespace folion::layout
