#include "convert/BodyLineMarks.h"

#include "text/UnitScan.h"

namespace folion {

namespace {

// Whether the line holds `lowerName` (all lower case) right before `at`, in any case.
bool NameEndsAt(const WideText& line, std::int32_t at, std::u16string_view lowerName) {
    auto length = static_cast<std::int32_t>(lowerName.size());
    return at >= length && line.matchesCaseBlindAt(at - length, lowerName);
}

PreTag PreTagAt(const WideText& line, std::int32_t at) {
    if (line.matchesCaseBlindAt(at + 1, u"/pre")) return PreTag::Closes;
    if (!line.matchesCaseBlindAt(at + 1, u"pre")) return PreTag::None;
    std::int32_t next = at + 4;
    if (next == line.length() || line[next] == u'>' || line[next] == u' ' || line[next] == u'\t')
        return PreTag::Opens;
    return PreTag::None;
}

void KeepFirst(std::int32_t& mark, std::int32_t at) {
    if (mark < 0) mark = at;
}

}  // namespace

// Every tag begins with "<" and every attribute's value with "=": the line is read from one to
// the next, and a CR is met on the way. Most of them are none of those looked for, which the
// unit beside them tells.
BodyLineMarks MarkBodyLine(const WideText& line, bool commentsRemoved) {
    static constexpr scan::UnitSet kMarks = scan::UnitSet::of(u"<=\r");
    BodyLineMarks marks;
    std::u16string_view units = line.view();
    scan::forEachOfAny(units, kMarks, [&](std::size_t found) {
        auto at = static_cast<std::int32_t>(found);
        char16_t unit = units[found];
        if (unit == u'=') {
            switch (found > 0 ? lowerAsciiUnit(units[found - 1]) : u'\0') {
                case u'f':
                    if (NameEndsAt(line, at, u"href")) KeepFirst(marks.firstLink, at - 4);
                    break;
                case u'c':
                    if (NameEndsAt(line, at, u"src")) KeepFirst(marks.firstSource, at - 3);
                    break;
                case u'e':
                    if (NameEndsAt(line, at, u"style")) KeepFirst(marks.firstStyle, at - 5);
                    break;
                default:
                    break;
            }
            return true;
        }
        if (unit == u'\r') {
            if (!commentsRemoved) marks.complete = false;
            return commentsRemoved;
        }
        switch (found + 1 < units.size() ? lowerAsciiUnit(units[found + 1]) : u'\0') {
            case u'!':
                if (!commentsRemoved && line.matchesCaseBlindAt(at + 1, u"!--")) {
                    marks.complete = false;
                    return false;
                }
                break;
            case u'/':
                if (line.matchesCaseBlindAt(at, u"</body>")) {
                    marks.bodyEnd = at;
                    return false;
                }
                if (line.matchesCaseBlindAt(at + 1, u"/pre")) marks.lastPre = PreTag::Closes;
                break;
            case u'p':
                if (PreTagAt(line, at) == PreTag::Opens) marks.lastPre = PreTag::Opens;
                break;
            default:
                break;
        }
        return true;
    });
    if (!marks.complete) return {false};
    return marks;
}

}  // namespace folion
