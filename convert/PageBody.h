// The body of a page as its entry holds it: each line with its comments taken out, and whether
// a line lies inside preformatted text, where a blank line is part of the content.
#pragma once

#include "convert/BodyLineMarks.h"
#include "text/WideText.h"

namespace folion {

// Whether the text holds nothing but blanks and tabs, or nothing at all.
bool HoldsOnlyBlanks(const WideText& text);

// A CR that is not part of a line end becomes a space: the dictionary source text takes it for
// a line break.
void ReplaceLoneCarriageReturns(WideText& line);

class PageBody {
public:
    // Takes the comments out of the line, in place; `heldComment` tells whether any part of one
    // was on it. A comment runs from "<!--" to the end of the first "-->" that begins two or
    // more units after it, so "<!-->" is whole; it may end on a later line, or never. What lies
    // before and after a comment on one line is joined with nothing between.
    void RemoveComments(WideText& line, bool& heldComment);
    // Whether a comment is open after the lines seen so far.
    bool InComment() const { return m_inComment; }

    // Follows the <pre> elements over a line without comments, whose last "<pre" or "</pre" tag
    // is `last` (BodyLineMarks): it opens one, or closes it.
    void FollowPreformatted(PreTag last);
    bool InPreformatted() const { return m_inPreformatted; }

private:
    bool m_inComment = false;
    bool m_inPreformatted = false;
};

}  // namespace folion
