// The link rewriter and the source rewriter: what a page's references become in its entry. A
// link to a local page becomes "entry://" + the headword of that page's entry, so that the
// dictionary reader jumps to it; any other local reference becomes the bare name under which the
// file lies in the flat data folder. Each value is rewritten at its own place, and nothing else
// on the line changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "convert/DataCopier.h"
#include "convert/EntrySink.h"
#include "convert/PageEffects.h"
#include "convert/PageOpener.h"
#include "convert/ReferenceTargets.h"
#include "convert/References.h"
#include "convert/RewrittenValues.h"
#include "convert/SourceTree.h"
#include "convert/StyleRewriter.h"
#include "convert/TitleIndex.h"
#include "platform/platform.h"
#include "text/WideText.h"

namespace folion {

class LinkRewriter {
public:
    // `entry`: where the rewritten lines go; `pages` opens the linked pages whose titles must be
    // read, and `effects` takes the problems and the files used. One for each of the run's
    // threads.
    LinkRewriter(EntrySink& entry, PageOpener& pages, PageEffects& effects, SourceTree& tree,
                 ReferenceTargets& targets, TitleIndex& titles, StyleRewriter& styles,
                 DataCopier& copier, const platform::CodePage& pageCodePage)
        : m_entry(entry),
          m_pages(pages),
          m_effects(effects),
          m_tree(tree),
          m_targets(targets),
          m_titles(titles),
          m_styles(styles),
          m_copier(copier),
          m_pageCodePage(pageCodePage) {}

    // Writes a body line of the page at `pagePath` that holds links (href values) with each
    // value rewritten from `start` on: the links, and in the same pass the src values and, with
    // `styles`, the url(...) values of style attributes, so that no scan can mistake another's
    // values for its own.
    void RewriteLinks(const WideText& pagePath, const WideText& line, std::int32_t start,
                      bool styles);
    // The same for a body line without links, whose values name data files only: its src values
    // and, with `styles`, those of its style attributes.
    void RewriteSources(const WideText& pagePath, const WideText& line, std::int32_t start,
                        bool styles);
    // A style sheet link of the head of the page at `pagePath`: its href values name files of
    // the data folder, as sources do, and the files that its <link rel="stylesheet"> tags name
    // are style sheets.
    WideText RewriteStyleSheetLink(const WideText& pagePath, const WideText& line);

private:
    void RewriteValues(const WideText& pagePath, const WideText& line, std::int32_t start,
                       QuotedValueKinds kinds);
    WideText RewriteLinkValue(const WideText& pageFolder, const WideText& pagePath,
                              const WideText& value);
    WideText RewriteFolderLink(const WideText& pageFolder, const WideText& pagePath,
                               const WideText& value);
    WideText RewriteDataValue(const WideText& pagePath, const WideText& pageFolder,
                              const WideText& value);
    WideText RewriteSourceValue(const WideText& pagePath, const WideText& pageFolder,
                                const WideText& value, bool namesStyleSheet = false);
    void CheckInDictionary(const WideText& pagePath, const WideText& value, const WideText& target,
                           std::optional<std::size_t> listed);

    EntrySink& m_entry;
    PageOpener& m_pages;
    PageEffects& m_effects;
    SourceTree& m_tree;
    ReferenceTargets& m_targets;
    TitleIndex& m_titles;
    StyleRewriter& m_styles;
    DataCopier& m_copier;
    platform::CodePage m_pageCodePage;
    RewrittenValues m_rewritten;
};

}  // namespace folion
