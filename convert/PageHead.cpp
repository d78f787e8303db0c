#include "convert/PageHead.h"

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
    std::int32_t index = -1;
    bool isClosingTag = false;
};

TitleEnd FindTitleEnd(const WideText& lowered) {
    TitleEnd end;
    for (const char16_t* marker : {u"</title>", u"<body", u"</head>"}) {
        std::int32_t found = lowered.indexOf(marker);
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

// Keeps only what follows the last "&nbsp;", matched case-exact.
WideText AfterLastNbsp(WideText title) {
    for (std::int32_t j = title.indexOf(kNbsp); j >= 0; j = title.indexOf(kNbsp)) {
        title = title.rightOf(title.length() - j - kNbspLength);
    }
    return title;
}

// A title over several lines: the pieces, each trimmed, the empty ones dropped, joined by
// single spaces. Lines are consumed up to the one that ends the title.
WideText ReadSpreadTitle(PageReader& reader, const WideText& firstPiece, bool& bodyStarts) {
    std::vector<WideText> pieces{TrimBlanks(firstPiece)};
    WideText line;
    while (reader.NextLine(line)) {
        WideText lowered = loweredAscii(line);
        TitleEnd end = FindTitleEnd(lowered);
        if (end.index < 0) {
            pieces.push_back(TrimBlanks(line));
            continue;
        }
        pieces.push_back(TrimBlanks(line.leftOf(end.index)));
        if (end.isClosingTag) {
            bodyStarts = lowered.indexOf(u"<body") >= 0;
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

HeadLine ReadHeadLine(PageReader& reader, const WideText& line) {
    HeadLine head;
    WideText lowered = loweredAscii(line);
    std::int32_t tag = lowered.indexOf(kTitleTag);
    if (tag < 0) {
        head.bodyStarts = lowered.indexOf(u"<body") >= 0;
        return head;
    }
    head.isTitleLine = true;
    // The body test of a title line looks only at its text from the tag on.
    WideText loweredFromTag = lowered.midOf(tag);
    WideText rest = line.midOf(tag + kTitleTagLength);
    TitleEnd end = FindTitleEnd(loweredFromTag.midOf(kTitleTagLength));
    WideText raw;
    if (end.index >= 0) {
        raw = rest.leftOf(end.index);
        head.bodyStarts = loweredFromTag.indexOf(u"<body") >= 0;
    } else {
        raw = ReadSpreadTitle(reader, rest, head.bodyStarts);
    }
    head.title = WideText(decodeCharacterReferences(AfterLastNbsp(raw).view()));
    return head;
}

WideText FirstHeadword(PageReader& reader, const WideText& pagePath,
                       const platform::CodePage& nameCodePage) {
    WideText line;
    while (reader.NextLine(line)) {
        if (line.isEmpty()) continue;
        HeadLine head = ReadHeadLine(reader, line);
        if (!head.title.isEmpty()) return head.title;
        if (head.bodyStarts) break;
    }
    return FallbackHeadword(pagePath, nameCodePage);
}

WideText FallbackHeadword(const WideText& pagePath, const platform::CodePage& nameCodePage) {
    WideText name(
        platform::nameAsText(pagePath.midOf(pagePath.lastIndexOf(u'\\') + 1).view(), nameCodePage));
    std::int32_t dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.leftOf(dot) : name;
}

}  // namespace folion
