// The rooms that convert pages, for one of the run's threads: where a page's entry goes and what
// takes its effects are the thread's own, and so are the pages it opens and the values it
// remembers; the tree, the titles, the style sheets and the data files are the run's.
#pragma once

#include "convert/ConversionOptions.h"
#include "convert/DataCopier.h"
#include "convert/EntrySink.h"
#include "convert/LinkRewriter.h"
#include "convert/PageConverter.h"
#include "convert/PageEffects.h"
#include "convert/PageOpener.h"
#include "convert/ReferenceTargets.h"
#include "convert/SourceTree.h"
#include "convert/StyleRewriter.h"
#include "convert/TitleIndex.h"

namespace folion {

// The rooms of the run that the threads' page rooms share.
struct SharedRooms {
    SourceTree& tree;
    ReferenceTargets& targets;
    TitleIndex& titles;
    StyleRewriter& styles;
    DataCopier& copier;
    const ConversionOptions& options;
};

struct PageRooms {
    PageRooms(const SharedRooms& run, EntrySink& entry, PageEffects& effects)
        : opener(effects, run.options.pageCodePage),
          links(entry, opener, effects, run.tree, run.targets, run.titles, run.styles, run.copier,
                run.options.pageCodePage),
          pages(entry, opener, effects, links, run.styles, run.options) {}

    PageOpener opener;
    LinkRewriter links;
    PageConverter pages;
};

}  // namespace folion
