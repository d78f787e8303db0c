#include "convert/PageBody.h"

#include <algorithm>
#include <utility>

namespace folion {

namespace {

constexpr char16_t kCommentStart[] = u"<!--";
constexpr char16_t kCommentEnd[] = u"-->";
constexpr std::int32_t kCommentEndLength = 3;

enum class PreTag { None, Opens, Closes };

// Whether `text` begins with `lower`, its ASCII letters compared case-blind.
bool StartsCaseBlind(std::u16string_view text, std::u16string_view lower) {
    if (text.size() < lower.size()) return false;
    for (std::size_t i = 0; i < lower.size(); ++i) {
        char16_t unit = text[i];
        if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit + 0x20);
        if (unit != lower[i]) return false;
    }
    return true;
}

// The last "<pre" tag (followed by ">", a blank, a tab or the line's end) or "</pre" of a line,
// whichever comes later: found from the end, in one pass.
PreTag LastPreTag(std::u16string_view line) {
    for (std::size_t at = line.size(); at-- > 0;) {
        if (line[at] != u'<') continue;
        std::u16string_view rest = line.substr(at + 1);
        if (StartsCaseBlind(rest, u"/pre")) return PreTag::Closes;
        if (!StartsCaseBlind(rest, u"pre")) continue;
        if (rest.size() == 3 || rest[3] == u'>' || rest[3] == u' ' || rest[3] == u'\t')
            return PreTag::Opens;
    }
    return PreTag::None;
}

}  // namespace

bool HoldsOnlyBlanks(const WideText& text) {
    for (char16_t unit : text.view()) {
        if (unit != u' ' && unit != u'\t') return false;
    }
    return true;
}

void ReplaceLoneCarriageReturns(WideText& line) {
    // The reader has removed a CR LF end already, so every CR left is a lone one.
    if (line.indexOf(u'\r') < 0) return;
    for (char16_t& unit : line.mutableUnits()) {
        if (unit == u'\r') unit = u' ';
    }
}

WideText PageBody::WithoutComments(WideText line, bool& heldComment) {
    heldComment = m_inComment;
    std::int32_t from = 0;
    if (m_inComment) {
        std::int32_t end = line.indexOf(kCommentEnd);
        if (end < 0) return {};
        m_inComment = false;
        from = end + kCommentEndLength;
    }
    std::int32_t start = line.indexOf(kCommentStart, from);
    if (start >= 0) heldComment = true;
    // What is kept moves down over what is dropped, within the line: a page saved on one line
    // is one long line, held once.
    std::u16string& units = line.mutableUnits();
    auto keep = [&units, length = std::size_t{0}](std::int32_t begin, std::int32_t end) mutable {
        if (static_cast<std::size_t>(begin) != length)
            std::copy(units.begin() + begin, units.begin() + end,
                      units.begin() + static_cast<std::ptrdiff_t>(length));
        length += static_cast<std::size_t>(end - begin);
        return length;
    };
    for (; start >= 0; start = line.indexOf(kCommentStart, from)) {
        std::size_t kept = keep(from, start);
        std::int32_t end = line.indexOf(kCommentEnd, start + 2);
        if (end < 0) {
            m_inComment = true;
            units.resize(kept);
            return line;
        }
        from = end + kCommentEndLength;
    }
    units.resize(keep(from, line.length()));
    return line;
}

void PageBody::FollowPreformatted(const WideText& line) {
    switch (LastPreTag(line.view())) {
        case PreTag::Opens:
            m_inPreformatted = true;
            break;
        case PreTag::Closes:
            m_inPreformatted = false;
            break;
        case PreTag::None:
            break;
    }
}

}  // namespace folion
