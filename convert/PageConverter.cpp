// The page converter: one page becomes one entry of the dictionary source text.
//
//   headword lines   one per non-empty title before the body (the file name when none)
//   style lines      with --keep-styles, the head's style sheet links and <style> blocks
//   content lines    the body lines up to "</body>", without comments and empty lines
//   "</>"            the closing line
#include <utility>

#include "convert/ConversionRun.h"
#include "convert/PageBody.h"
#include "convert/PageHead.h"
#include "convert/PageReader.h"
#include "convert/References.h"

namespace folion {

// What the converter knows of the page it is reading.
struct CConversionRun::PageState {
    explicit PageState(const WideText& pagePath) : path(pagePath) {}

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

void CConversionRun::ConvertPage(const WideText& path) {
    PageReader reader([this] { CheckForStop(); });
    if (!OpenPage(reader, path)) {
        Report({ProblemKind::ReadFailed, path, {}, {}, reader.OpenError()});
        return;
    }
    ++m_progress.pages;
    m_progress.pageBytes += static_cast<std::int64_t>(reader.Length());

    PageState page(path);
    bool pageGoesOn = true;
    WideText line;
    while (pageGoesOn && reader.NextLine(line)) {
        pageGoesOn = page.inBody ? ConvertBodyLine(page, std::move(line))
                                 : ConvertHeadLine(page, reader, std::move(line));
    }
    reader.Close();
    // A page without a body still gets its headword and its style sheets.
    if (!page.inBody) StartBody(page);
    WriteLine(u"</>");
    ++m_progress.entries;
}

bool CConversionRun::OpenPage(PageReader& reader, const WideText& path) {
    if (!reader.Open(path, m_pageCodePages)) return false;
    // Said once per run: every page that declares the encoding is read the same way.
    std::optional<PageEncoding> lacked = reader.LackedEncoding();
    if (lacked && m_lackedEncodings.insert(*lacked).second) {
        const std::string& fallback = m_pageCodePages.Fallback().name;
        Report({ProblemKind::EncodingUnavailable, path,
                WideText(std::u16string(fallback.begin(), fallback.end())),
                WideText(NameOf(*lacked))});
    }
    return true;
}

// Returns false when the page ends on this line.
bool CConversionRun::ConvertHeadLine(PageState& page, PageReader& reader, WideText line) {
    if (line.isEmpty()) return true;
    if (m_options.keepStyles) KeepStyleLine(page, line);
    HeadLine head = ReadHeadLine(reader, std::move(line));
    if (!head.title.isEmpty()) {
        WriteHeadword(head.title, page.path);
        page.hasHeadword = true;
    }
    if (!head.bodyStarts) return true;
    StartBody(page);
    // The text after the body tag is the first body line; blanks alone add none.
    return HoldsOnlyBlanks(head.bodyText) || ConvertBodyLine(page, std::move(head.bodyText));
}

void CConversionRun::KeepStyleLine(PageState& page, const WideText& line) {
    switch (page.styles.Classify(line)) {
        case HeadStyles::Kind::StyleSheetLink:
            page.styleLines.push_back(RewriteStyleBlocks(page, RewriteStyleSheetLink(line)));
            break;
        case HeadStyles::Kind::StyleBlock:
            page.styleLines.push_back(RewriteStyleBlocks(page, line));
            break;
        case HeadStyles::Kind::None:
            break;
    }
}

// A kept head line with the url(...) values of its <style> blocks rewritten.
WideText CConversionRun::RewriteStyleBlocks(PageState& page, const WideText& line) {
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
            RewriteInlineStyle(pageFolder,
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
void CConversionRun::StartBody(PageState& page) {
    page.inBody = true;
    if (!page.hasHeadword)
        WriteHeadword(FallbackHeadword(page.path, m_options.pageCodePage), page.path);
    page.hasHeadword = true;
    for (WideText& style : page.styleLines)
        WriteEntryLine(style);
    page.styleLines.clear();
}

// Returns false when the page ends on this line.
bool CConversionRun::ConvertBodyLine(PageState& page, WideText line) {
    if (line.isEmpty()) {
        // A blank line of preformatted text is part of it. The builder takes no empty line, and
        // the reader shows a line holding one space as a blank one.
        if (page.body.InPreformatted() && !page.body.InComment()) WriteLine(u" ");
        return true;
    }
    ReplaceLoneCarriageReturns(line);
    bool heldComment = false;
    WideText text = page.body.WithoutComments(std::move(line), heldComment);
    if (heldComment && HoldsOnlyBlanks(text)) return true;
    // Tags are found case-blind in the line itself: a page saved on one line is one long line,
    // held once.
    if (std::int32_t end = text.indexOfCaseBlind(u"</body>"); end >= 0) {
        text.mutableUnits().resize(static_cast<std::size_t>(end));
        if (!HoldsOnlyBlanks(text)) WriteBodyText(page.path, text);
        return false;
    }
    page.body.FollowPreformatted(text);
    WriteBodyText(page.path, text);
    return true;
}

void CConversionRun::WriteBodyText(const WideText& pagePath, const WideText& text) {
    // A line that is exactly "</>" would close the entry; in a page it shows nothing.
    if (text == u"</>") return;
    QuotedValueKinds kinds;
    std::int32_t start = -1;
    auto find = [&](const char16_t* attribute, bool& kind) {
        std::int32_t at = text.indexOfCaseBlind(attribute);
        if (at < 0) return;
        kind = true;
        if (start < 0 || at < start) start = at;
    };
    bool sources = false;
    find(u"href=", kinds.links);
    find(u"src=", sources);
    // A kept style sheet's url(...) values name data files; so do those of style attributes.
    if (m_options.keepStyles) find(u"style=", kinds.styles);
    if (start < 0) {
        WriteLine(text);
    } else {
        RewriteValues(pagePath, text, start, kinds);
    }
}

// A line taken from the page whole: the same guards as a body line keep the entry's layout.
void CConversionRun::WriteEntryLine(WideText& line) {
    ReplaceLoneCarriageReturns(line);
    if (line.isEmpty() || line == u"</>") return;
    WriteLine(line);
}

void CConversionRun::WriteLine(const WideText& text) {
    m_output.WriteString(text);
    m_output.WriteString(u"\r\n");
}

void CConversionRun::WriteHeadword(const WideText& headword, const WideText& pagePath) {
    WriteLine(headword);
    // The page's first headword is the title its links lead to: a link from the page to itself
    // need not read it again (a page saved on one line would be held twice).
    auto earlier = m_headwords.try_emplace(headword, kNotAHeadword).first;
    std::optional<const WideText*>& title = ListedTitle(m_currentFile);
    if (!title) title = &earlier->first;
    if (earlier->second == kNotAHeadword || earlier->second == m_currentFile) {
        earlier->second = m_currentFile;
        return;
    }
    Report({ProblemKind::HeadwordCollision, pagePath, m_tree.PathOf(m_tree[earlier->second]),
            headword});
    // A page that repeats a colliding title is one collision, not one per title line.
    earlier->second = m_currentFile;
}

}  // namespace folion
