// The page converter: one page becomes one entry of the dictionary source text.
//
//   headword lines   one per non-empty title before the body (the file name when none)
//   style lines      with --keep-styles, the head's style sheet links and <style> blocks
//   content lines    the body lines up to "</body>", without comments and empty lines
//   "</>"            the closing line
#pragma once

#include <cstddef>

#include "convert/ConversionOptions.h"
#include "convert/LinkRewriter.h"
#include "convert/PageOpener.h"
#include "convert/PageReader.h"
#include "convert/RunReporter.h"
#include "convert/StyleRewriter.h"
#include "convert/TitleIndex.h"
#include "text/StdioFileEx.h"
#include "text/WideText.h"

namespace folion {

class PageConverter {
public:
    // `output`: the dictionary source text, which the entries go to.
    PageConverter(CStdioFileEx& output, PageOpener& pages, TitleIndex& titles, LinkRewriter& links,
                  StyleRewriter& styles, RunReporter& reporter, const ConversionOptions& options)
        : m_output(output),
          m_pages(pages),
          m_titles(titles),
          m_links(links),
          m_styles(styles),
          m_reporter(reporter),
          m_options(options) {}

    // Writes the entry of the page listed at `index`, at `path`; a page that cannot be opened
    // is reported and gives none.
    void ConvertPage(std::size_t index, const WideText& path);

private:
    struct PageState;
    bool ConvertHeadLine(PageState& page, PageReader& reader, WideText line);
    void KeepStyleLine(PageState& page, const WideText& line);
    WideText RewriteStyleBlocks(PageState& page, const WideText& line);
    void StartBody(PageState& page);
    bool ConvertBodyLine(PageState& page, WideText& text);
    void WriteBodyText(const WideText& pagePath, const WideText& text);
    void WriteEntryLine(WideText& line);
    void WriteLine(const WideText& text);
    void WriteHeadword(PageState& page, const WideText& headword);

    CStdioFileEx& m_output;
    PageOpener& m_pages;
    TitleIndex& m_titles;
    LinkRewriter& m_links;
    StyleRewriter& m_styles;
    RunReporter& m_reporter;
    const ConversionOptions& m_options;
};

}  // namespace folion
