// The extra keys written into the dictionary source text itself, for people who build their
// dictionary with another program: each page entry gets the anchors readers scroll to, and an
// entry for each key follows the page entries. A dictionary built from that text finds the same
// terms as the one Folion builds; Folion's own build of it gives the very same .mdx.
//
// The text keeps its encoding (UTF-16LE behind FF FE, or UTF-8). It is written under a
// temporary name beside it and put in its place only when complete.
#pragma once

#include <cstdint>

#include "mdx/BuildProblem.h"
#include "text/WideText.h"

namespace folion {

struct KeysInTextResult {
    bool written = false;
    mdx::BuildProblem failure{mdx::BuildProblemKind::NoEntry};  // when not written
    std::int64_t keys = 0;
};

// The text with its keys lies beside the source text under its name and this, until it takes
// the source text's place.
inline constexpr char16_t kTextWithKeysEnding[] = u".keys.part";

KeysInTextResult WriteKeysIntoText(const WideText& sourceText);

}  // namespace folion
