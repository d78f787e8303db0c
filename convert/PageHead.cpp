#include "convert/PageHead.h"

#include <utility>
#include <vector>

#include "convert/CharacterReferences.h"

namespace folion {

namespace {

constexpr char16_t kTitleTag[] = u"<title>";
constexpr std::int32_t kTitleTagLength = 7;
constexpr char16_t kNbsp[] = u"&nbsp;";
constexpr std::int32_t kNbspLength = 6;

// Where a title ends: at the first of its closing tag, the body, or the end of the head.
struct TitleEnd {
    std::int32_t index = -1;  // from where the search began
    bool isClosingTag = false;
};

// Searches `line` from `from` on, case-blind and in place: a page saved on one line is one
// long line, and a lowered copy of it would double what the page takes.
TitleEnd FindTitleEnd(const WideText& line, std::int32_t from = 0) {
    TitleEnd end;
    for (const char16_t* marker : {u"</title>", u"<body", u"</head>"}) {
        std::int32_t found = line.indexOfCaseBlind(marker, from);
        if (found >= 0) found -= from;
        if (found >= 0 && (end.index < 0 || found < end.index)) {
            end.index = found;
            end.isClosingTag = marker[1] == u'/' && marker[2] == u't';
        }
    }
    return end;
}

WideText TrimBlanks(const WideText& text) {
    std::int32_t begin = 0, end = text.length();
    while (begin < end && (text[begin] == u' ' || text[begin] == u'\t'))
        ++begin;
    while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.midOf(begin, end - begin);
}

// Keeps only what follows the last "&nbsp;", matched case-exact. Searched from the end, once:
// cutting after each one in turn would copy a long title once per "&nbsp;".
WideText AfterLastNbsp(const WideText& title) {
    std::size_t last = title.view().rfind(kNbsp);
    if (last == std::u16string_view::npos) return title;
    return title.midOf(static_cast<std::int32_t>(last) + kNbspLength);
}

// A headword is one line of the entry: line breaks and tabs inside it become spaces, and one
// that reads "</>" would close the entry, so it counts as no title. A stray byte-order mark
// before it goes: at the start of the output, readers take it for the file's mark and drop it,
// and the headword would no longer match the links to it.
WideText AsHeadword(WideText text) {
    std::int32_t marks = 0;
    while (marks < text.length() && text[marks] == u'\xFEFF')
        ++marks;
    if (marks > 0) text = text.midOf(marks);
    for (char16_t& unit : text.mutableUnits()) {
        if (unit == u'\r' || unit == u'\n' || unit == u'\t') unit = u' ';
    }
    if (text == u"</>") text.clear();
    return text;
}

// On the line that starts the body, the text after the first ">" that follows its first
// "<body" from `from` on; quotes are not considered. The line itself becomes that text, cut in
// place, so that a page saved on one line is held once.
WideText TextAfterBodyTag(WideText&& line, std::int32_t from) {
    std::int32_t body = line.indexOfCaseBlind(u"<body", from);
    if (body < 0) return {};
    std::int32_t close = line.indexOf(u'>', body);
    if (close < 0) return {};
    line.mutableUnits().erase(0, static_cast<std::size_t>(close) + 1);
    return std::move(line);
}

// A title over several lines: the pieces, each trimmed, the empty ones dropped, joined by
// single spaces. Lines are consumed up to the one that ends the title.
WideText ReadSpreadTitle(PageReader& reader, const WideText& firstPiece, HeadLine& head) {
    std::vector<WideText> pieces{TrimBlanks(firstPiece)};
    WideText line;
    while (reader.NextLine(line)) {
        TitleEnd end = FindTitleEnd(line);
        if (end.index < 0) {
            pieces.push_back(TrimBlanks(line));
            continue;
        }
        pieces.push_back(TrimBlanks(line.leftOf(end.index)));
        if (end.isClosingTag) {
            head.bodyStarts = line.indexOfCaseBlind(u"<body") >= 0;
            head.bodyText = TextAfterBodyTag(std::move(line), 0);
        } else {
            reader.PutBack(line);
        }
        break;
    }
    WideText joined;
    for (const WideText& piece : pieces) {
        if (piece.isEmpty()) continue;
        if (!joined.isEmpty()) joined.append(u' ');
        joined.append(piece.view());
    }
    return joined;
}

}  // namespace

HeadLine ReadHeadLine(PageReader& reader, WideText line) {
    HeadLine head;
    std::int32_t tag = line.indexOfCaseBlind(kTitleTag);
    if (tag < 0) {
        head.bodyStarts = line.indexOfCaseBlind(u"<body") >= 0;
        head.bodyText = TextAfterBodyTag(std::move(line), 0);
        return head;
    }
    head.isTitleLine = true;
    // The body test of a title line looks only at its text from the tag on.
    std::int32_t titleStart = tag + kTitleTagLength;
    TitleEnd end = FindTitleEnd(line, titleStart);
    WideText raw;
    if (end.index >= 0) {
        raw = line.midOf(titleStart, end.index);
        head.bodyStarts = line.indexOfCaseBlind(u"<body", tag) >= 0;
        head.bodyText = TextAfterBodyTag(std::move(line), tag);
    } else {
        raw = ReadSpreadTitle(reader, line.midOf(titleStart), head);
    }
    head.title = AsHeadword(WideText(decodeCharacterReferences(AfterLastNbsp(raw).view())));
    return head;
}

WideText FirstHeadword(PageReader& reader, const WideText& pagePath,
                       const platform::CodePage& nameCodePage) {
    WideText line;
    while (reader.NextLine(line)) {
        if (line.isEmpty()) continue;
        HeadLine head = ReadHeadLine(reader, std::move(line));
        if (!head.title.isEmpty()) return head.title;
        if (head.bodyStarts) break;
    }
    return FallbackHeadword(pagePath, nameCodePage);
}

WideText FallbackHeadword(const WideText& pagePath, const platform::CodePage& nameCodePage) {
    WideText name(
        platform::nameAsText(pagePath.midOf(pagePath.lastIndexOf(u'\\') + 1).view(), nameCodePage));
    std::int32_t dot = name.lastIndexOf(u'.');
    return AsHeadword(dot > 0 ? name.leftOf(dot) : name);
}

HeadStyles::Kind HeadStyles::Classify(const WideText& line) {
    if (line.indexOfCaseBlind(u"<link") >= 0 && line.indexOfCaseBlind(u"stylesheet") >= 0)
        return Kind::StyleSheetLink;
    if (!m_inStyleBlock) {
        // "<style" opens a block only as a tag: followed by ">", a blank or a tab.
        for (std::int32_t at = line.indexOfCaseBlind(u"<style"); at >= 0 && !m_inStyleBlock;
             at = line.indexOfCaseBlind(u"<style", at + 1)) {
            std::int32_t next = at + 6;
            m_inStyleBlock = next < line.length() &&
                             (line[next] == u'>' || line[next] == u' ' || line[next] == u'\t');
        }
        if (!m_inStyleBlock) return Kind::None;
    }
    if (line.indexOfCaseBlind(u"</style>") >= 0) m_inStyleBlock = false;
    return Kind::StyleBlock;
}

std::vector<WideText> StyleSheetHrefs(const WideText& line) {
    std::vector<WideText> hrefs;
    for (std::int32_t tag = line.indexOfCaseBlind(u"<link"); tag >= 0;
         tag = line.indexOfCaseBlind(u"<link", tag + 5)) {
        std::int32_t end = line.indexOf(u'>', tag);
        if (end < 0) end = line.length();
        WideText text = line.midOf(tag, end - tag);
        std::int32_t href = text.indexOfCaseBlind(u"href=\"");
        if (text.indexOfCaseBlind(u"stylesheet") < 0 || href < 0) continue;
        std::int32_t close = text.indexOf(u'"', href + 6);
        if (close >= 0) hrefs.push_back(text.midOf(href + 6, close - href - 6));
    }
    return hrefs;
}

}  // namespace folion
