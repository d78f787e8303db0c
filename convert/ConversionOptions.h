// What the user chooses for a run.
#pragma once

#include "platform/platform.h"

namespace folion {

struct ConversionOptions {
    // The code page of pages that have no byte-order mark and declare no encoding.
    platform::CodePage pageCodePage = platform::ansiCodePage();
    // UTF-8 without a mark instead of UTF-16LE, for the dictionary builders that cannot read
    // UTF-16. The lines are the same.
    bool utf8Output = false;
    // The head's style sheets come along into each entry, so that it looks like the site; the
    // style sheets copied into the data folder then name the files they use by their data names.
    bool keepStyles = false;
    // Only the files that some page uses are copied: those its src values, links and kept style
    // sheets name, and those that such a style sheet names in turn.
    bool usedFilesOnly = false;
};

}  // namespace folion
