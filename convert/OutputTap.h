// From the run to the dictionary, one way. The run writes its source text through its
// CStdioFileEx, whose write tap hands each piece of bytes, once it is in the file, to the
// OutputTap's OnTextWritten; before it copies any data file, it tells OnDataPlanned which files
// it is about to copy into the data folder, and OnDataNotCopied when a copy turns out other
// than planned. DictionaryTap (frontend/) is the tap that builds the dictionary: it hands the
// bytes to mdx::DictionaryAlongRun, whose own thread reads them through a SourceFeed as the run
// writes them, and the plan to mdx::PrepackedData, which packs the planned files' records from
// where they lie while the run copies them. Once the run is done, DictionaryTap::Build finishes
// the build: from what was read, with the prepacked records only when the data folder holds
// exactly what was planned, and else by packing the data folder as `folion --pack` does.
#pragma once

#include <string_view>
#include <vector>

#include "text/WideText.h"

namespace folion {

// A file of the tree that goes into the data folder.
struct PlannedCopy {
    WideText source;
    WideText dataName;
};

// Sees the dictionary source text and the data files as a run makes them. Called on the run's
// thread.
class OutputTap {
public:
    virtual ~OutputTap() = default;
    // The run has created its temporary source text at `path`. Files that the tap keeps for the
    // run's sake lie beside it, named `path` + a suffix of the tap's own ("." and more): a
    // later run removes those that a run that died left, with its temporary.
    virtual void OnTextOpened(const WideText& path) = 0;
    // The next bytes of that file, in order from its first, once they are in it.
    virtual void OnTextWritten(std::string_view bytes) = 0;
    // The files the run is about to copy into `dataFolder`: before it converts anything, or,
    // when it copies only the files that pages use, once it has converted every page. A style
    // sheet that the run rewrites is in the data folder already, and planned from there.
    // While this is called, no copy is in the making: the folder holds complete files only.
    // From then on it holds, besides those, the planned copies once each is complete, and while
    // the run copies, a copy in the making under a name of the run's own.
    virtual void OnDataPlanned(const WideText& /*dataFolder*/,
                               std::vector<PlannedCopy> /*copies*/) {}
    // A planned file's copy is not what the plan said: it could not be copied, or it was
    // rewritten after the plan (a file that a page's style sheet link showed to be a style sheet).
    virtual void OnDataNotCopied() {}
};

}  // namespace folion
