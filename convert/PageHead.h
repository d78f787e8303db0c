// The head of a page: the lines before its body, where its titles are. The page converter and
// the title lookup both read a head through here, so a link's "entry://" target is exactly the
// headword that the linked page's entry carries.
#pragma once

#include <vector>

#include "convert/PageReader.h"
#include "text/WideText.h"

namespace folion {

struct HeadLine {
    bool isTitleLine = false;
    // Plain text, character references decoded, CR, LF and tab made spaces; empty when the
    // title holds nothing, or only "</>", which would close the entry.
    WideText title;
    bool bodyStarts = false;
    // On the line that starts the body, the text after the first ">" that follows its "<body":
    // the body's first line. Empty when the tag does not close on its line.
    WideText bodyText;
};

// Handles one non-empty head line. A title spread over lines reads (and consumes) the lines it
// needs; a later line that ends the title with "<body" or "</head>" is put back into the reader,
// to be handled as the next head line.
HeadLine ReadHeadLine(PageReader& reader, WideText line);

// The first headword of the page's entry: its first non-empty title before the body starts,
// else its file name. Reads no further than it must.
WideText FirstHeadword(PageReader& reader, const WideText& pagePath,
                       const platform::CodePage& nameCodePage);

// The headword of a page that has no title: its file name without the last extension, as text
// (a name that is not UTF-8 is read in `nameCodePage`, platform::nameAsText says how).
WideText FallbackHeadword(const WideText& pagePath, const platform::CodePage& nameCodePage);

// The style sheets of a head, for an entry that keeps them: which head lines come along.
class HeadStyles {
public:
    enum class Kind {
        None,
        StyleSheetLink,  // holds "<link" and "stylesheet": written whole, hrefs as sources
        StyleBlock,      // from a line with "<style" to the one with "</style>": as it is
    };
    // What a head line is for the entry; follows <style> blocks over lines.
    Kind Classify(const WideText& line);

private:
    bool m_inStyleBlock = false;
};

// The href values of the <link> tags of `line` that name a style sheet ("stylesheet" inside the
// tag), in any letter case: of a head saved on one line, only these name style sheets, not the
// icon and the scripts beside them.
std::vector<WideText> StyleSheetHrefs(const WideText& line);

}  // namespace folion
