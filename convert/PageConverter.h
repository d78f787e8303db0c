// The page converter: one page becomes one entry of the dictionary source text.
//
//   headword lines   one per non-empty title before the body (the file name when none)
//   style lines      with --keep-styles, the head's style sheet links and <style> blocks
//   content lines    the body lines up to "</body>", without comments and empty lines
//   "</>"            the closing line
#pragma once

#include <cstddef>
#include <cstdint>

#include "convert/BodyLineMarks.h"
#include "convert/ConversionOptions.h"
#include "convert/EntrySink.h"
#include "convert/LinkRewriter.h"
#include "convert/PageEffects.h"
#include "convert/PageOpener.h"
#include "convert/PageReader.h"
#include "convert/StyleRewriter.h"
#include "text/WideText.h"

namespace folion {

class PageConverter {
public:
    // `entry`: where the page's entry goes; `pages` opens it, and `effects` takes what else
    // converting it does. One for each of the run's threads.
    PageConverter(EntrySink& entry, PageOpener& pages, PageEffects& effects, LinkRewriter& links,
                  StyleRewriter& styles, const ConversionOptions& options)
        : m_entry(entry),
          m_pages(pages),
          m_effects(effects),
          m_links(links),
          m_styles(styles),
          m_options(options) {}

    // Writes the entry of the page listed at `index`, at `path`; a page that cannot be opened
    // is reported and gives none. False, with nothing done, for a page of more than `mostBytes`.
    bool ConvertPage(std::size_t index, const WideText& path, std::uint64_t mostBytes = UINT64_MAX);

private:
    struct PageState;
    bool ConvertHeadLine(PageState& page, PageReader& reader, WideText line);
    void KeepStyleLine(PageState& page, const WideText& line);
    WideText RewriteStyleBlocks(PageState& page, const WideText& line);
    void StartBody(PageState& page);
    bool ConvertBodyLine(PageState& page, WideText& text);
    void WriteBodyText(const WideText& pagePath, const WideText& text, const BodyLineMarks& marks);
    void WriteEntryLine(WideText& line);
    void WriteLine(const WideText& text);
    void WriteHeadword(PageState& page, const WideText& headword);

    EntrySink& m_entry;
    PageOpener& m_pages;
    PageEffects& m_effects;
    LinkRewriter& m_links;
    StyleRewriter& m_styles;
    const ConversionOptions& m_options;
};

}  // namespace folion
