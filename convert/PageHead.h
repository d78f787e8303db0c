// The head of a page: the lines before its body, where its titles are. The page converter and
// the title lookup both read a head through here, so a link's "entry://" target is exactly the
// headword that the linked page's entry carries.
#pragma once

#include "convert/PageReader.h"
#include "text/WideText.h"

namespace folion {

struct HeadLine {
    bool isTitleLine = false;
    // Plain text, character references decoded; empty when the title holds nothing.
    WideText title;
    bool bodyStarts = false;
};

// Handles one non-empty head line. A title spread over lines reads (and consumes) the lines it
// needs; a later line that ends the title with "<body" or "</head>" is put back into the reader,
// to be handled as the next head line.
HeadLine ReadHeadLine(PageReader& reader, const WideText& line);

// The first headword of the page's entry: its first non-empty title before the body starts,
// else its file name. Reads no further than it must.
WideText FirstHeadword(PageReader& reader, const WideText& pagePath,
                       const platform::CodePage& nameCodePage);

// The headword of a page that has no title: its file name without the last extension, as text
// (a name that is not UTF-8 is read in `nameCodePage`, platform::nameAsText says how).
WideText FallbackHeadword(const WideText& pagePath, const platform::CodePage& nameCodePage);

}  // namespace folion
