#include "convert/PageConverter.h"

#include <utility>
#include <vector>

#include "convert/PageBody.h"
#include "convert/PageHead.h"
#include "convert/References.h"
#include "convert/StyleSheets.h"

namespace folion {

// What the converter knows of the page it is reading.
struct PageConverter::PageState {
    PageState(std::size_t pageIndex, const WideText& pagePath) : index(pageIndex), path(pagePath) {}

    std::size_t index;  // in the tree
    const WideText& path;
    bool inBody = false;
    bool hasHeadword = false;
    PageBody body;
    HeadStyles styles;
    // The CSS of the kept <style> blocks, over their lines.
    StyleBlocks styleBlocks;
    StyleScanner styleScanner;
    // Style lines wait for the last headword: a title may follow them in the head.
    std::vector<WideText> styleLines;
};

bool PageConverter::ConvertPage(std::size_t index, const WideText& path, std::uint64_t mostBytes) {
    PageReader reader([this] { m_effects.CheckForStop(); });
    if (!m_pages.Open(reader, path)) {
        m_effects.Report({ProblemKind::ReadFailed, path, {}, {}, reader.OpenError()});
        return true;
    }
    if (reader.Length() > mostBytes) {
        reader.Close();
        return false;
    }
    ConversionProgress& progress = m_effects.Progress();
    ++progress.pages;
    progress.pageBytes += static_cast<std::int64_t>(reader.Length());

    PageState page(index, path);
    bool pageGoesOn = true;
    WideText line;
    while (pageGoesOn && reader.NextLine(line)) {
        // A body line is converted in its own room, which the next line reuses.
        pageGoesOn = page.inBody ? ConvertBodyLine(page, line)
                                 : ConvertHeadLine(page, reader, std::move(line));
    }
    reader.Close();
    // A page without a body still gets its headword and its style sheets.
    if (!page.inBody) StartBody(page);
    WriteLine(u"</>");
    ++progress.entries;
    return true;
}

// Returns false when the page ends on this line.
bool PageConverter::ConvertHeadLine(PageState& page, PageReader& reader, WideText line) {
    if (line.isEmpty()) return true;
    if (m_options.keepStyles) KeepStyleLine(page, line);
    HeadLine head = ReadHeadLine(reader, std::move(line));
    if (!head.title.isEmpty()) {
        WriteHeadword(page, head.title);
        page.hasHeadword = true;
    }
    if (!head.bodyStarts) return true;
    StartBody(page);
    // The text after the body tag is the first body line; blanks alone add none.
    return HoldsOnlyBlanks(head.bodyText) || ConvertBodyLine(page, head.bodyText);
}

void PageConverter::KeepStyleLine(PageState& page, const WideText& line) {
    switch (page.styles.Classify(line)) {
        case HeadStyles::Kind::StyleSheetLink:
            page.styleLines.push_back(
                RewriteStyleBlocks(page, m_links.RewriteStyleSheetLink(page.path, line)));
            break;
        case HeadStyles::Kind::StyleBlock:
            page.styleLines.push_back(RewriteStyleBlocks(page, line));
            break;
        case HeadStyles::Kind::None:
            break;
    }
}

// A kept head line with the url(...) values of its <style> blocks rewritten.
WideText PageConverter::RewriteStyleBlocks(PageState& page, const WideText& line) {
    std::vector<StyleBlocks::Span> spans = page.styleBlocks.CssSpans(line);
    if (spans.empty()) return line;
    WideText pageFolder = page.path.leftOf(page.path.lastIndexOf(u'\\'));
    std::u16string_view units = line.view();
    WideText rewritten;
    std::int32_t copied = 0;
    for (const StyleBlocks::Span& span : spans) {
        rewritten.append(units.substr(static_cast<std::size_t>(copied),
                                      static_cast<std::size_t>(span.begin - copied)));
        rewritten.append(
            m_styles
                .RewriteInlineStyle(page.path, pageFolder,
                                    units.substr(static_cast<std::size_t>(span.begin),
                                                 static_cast<std::size_t>(span.end - span.begin)),
                                    page.styleScanner, false)
                .view());
        copied = span.end;
    }
    rewritten.append(units.substr(static_cast<std::size_t>(copied)));
    return rewritten;
}

// Dictionary builders take an entry's first line for its headword, so a page without a title
// gets one before anything else of its entry.
void PageConverter::StartBody(PageState& page) {
    page.inBody = true;
    if (!page.hasHeadword) WriteHeadword(page, FallbackHeadword(page.path, m_options.pageCodePage));
    page.hasHeadword = true;
    for (WideText& style : page.styleLines)
        WriteEntryLine(style);
    page.styleLines.clear();
}

// Returns false when the page ends on this line.
bool PageConverter::ConvertBodyLine(PageState& page, WideText& text) {
    if (text.isEmpty()) {
        // A blank line of preformatted text is part of it. The builder takes no empty line, and
        // the reader shows a line holding one space as a blank one.
        if (page.body.InPreformatted() && !page.body.InComment()) WriteLine(u" ");
        return true;
    }
    // Most lines hold no comment and no CR: one pass over them finds all that matters.
    BodyLineMarks marks{false};
    if (!page.body.InComment()) marks = MarkBodyLine(text, false);
    if (!marks.complete) {
        ReplaceLoneCarriageReturns(text);
        bool heldComment = false;
        page.body.RemoveComments(text, heldComment);
        if (heldComment && HoldsOnlyBlanks(text)) return true;
        marks = MarkBodyLine(text, true);
    }
    // Tags are found in the line itself: a page saved on one line is one long line, held once.
    if (marks.bodyEnd >= 0) {
        text.mutableUnits().resize(static_cast<std::size_t>(marks.bodyEnd));
        if (!HoldsOnlyBlanks(text)) WriteBodyText(page.path, text, marks);
        return false;
    }
    page.body.FollowPreformatted(marks.lastPre);
    WriteBodyText(page.path, text, marks);
    return true;
}

void PageConverter::WriteBodyText(const WideText& pagePath, const WideText& text,
                                  const BodyLineMarks& marks) {
    // A line that is exactly "</>" would close the entry; in a page it shows nothing.
    if (text == u"</>") return;
    QuotedValueKinds kinds;
    std::int32_t start = -1;
    auto take = [&start](std::int32_t at, bool& kind) {
        if (at < 0) return;
        kind = true;
        if (start < 0 || at < start) start = at;
    };
    bool sources = false;
    take(marks.firstLink, kinds.links);
    take(marks.firstSource, sources);
    // A kept style sheet's url(...) values name data files; so do those of style attributes.
    if (m_options.keepStyles) take(marks.firstStyle, kinds.styles);
    if (start < 0) {
        WriteLine(text);
    } else if (kinds.links) {
        m_links.RewriteLinks(pagePath, text, start, kinds.styles);
    } else {
        m_links.RewriteSources(pagePath, text, start, kinds.styles);
    }
}

// A line taken from the page whole: the same guards as a body line keep the entry's layout.
void PageConverter::WriteEntryLine(WideText& line) {
    ReplaceLoneCarriageReturns(line);
    if (line.isEmpty() || line == u"</>") return;
    WriteLine(line);
}

void PageConverter::WriteLine(const WideText& text) {
    m_entry.Write(text.view());
    m_entry.Write(u"\r\n");
}

// The page's first headword is the title its links lead to.
void PageConverter::WriteHeadword(PageState& page, const WideText& headword) {
    WriteLine(headword);
    m_effects.GaveHeadword(headword, page.index, page.path);
}

}  // namespace folion
