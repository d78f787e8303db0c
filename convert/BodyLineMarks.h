// What the page converter looks for in a body line, found in one pass over the line: where its
// body ends, where its first link, source and style attribute are, and whether it opens or
// closes preformatted text. Tags are found case-blind, in the line itself.
#pragma once

#include <cstdint>

#include "text/WideText.h"

namespace folion {

enum class PreTag { None, Opens, Closes };

struct BodyLineMarks {
    // False when the line holds a comment or a CR, which come out of it first (joining what they
    // cut apart): the line is then marked again once they have. No mark is taken then.
    bool complete = true;
    // The first "</body>"; the marks after it are not taken, since the entry ends there.
    std::int32_t bodyEnd = -1;
    // The first "href=", "src=" and "style=".
    std::int32_t firstLink = -1;
    std::int32_t firstSource = -1;
    std::int32_t firstStyle = -1;
    // The last "<pre" tag (followed by ">", a blank, a tab or the line's end) or "</pre", which
    // decides whether preformatted text goes on after the line.
    PreTag lastPre = PreTag::None;
};

// The marks of `line`. With `commentsRemoved`, the line's comments and CRs are out of it
// already, and whatever it holds is marked; else a "<!--" or a CR makes the marks incomplete.
BodyLineMarks MarkBodyLine(const WideText& line, bool commentsRemoved);

}  // namespace folion
