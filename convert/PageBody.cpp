#include "convert/PageBody.h"

#include <utility>

namespace folion {

namespace {

constexpr char16_t kCommentStart[] = u"<!--";
constexpr char16_t kCommentEnd[] = u"-->";
constexpr std::int32_t kCommentEndLength = 3;

enum class PreTag { None, Opens, Closes };

// The last "<pre" tag (followed by ">", a blank, a tab or the line's end) or "</pre" of a
// lowered line, whichever comes later: found from the end, in one pass.
PreTag LastPreTag(std::u16string_view lowered) {
    for (std::size_t at = lowered.size(); at-- > 0;) {
        if (lowered[at] != u'<') continue;
        std::u16string_view rest = lowered.substr(at + 1);
        if (rest.starts_with(u"/pre")) return PreTag::Closes;
        if (!rest.starts_with(u"pre")) continue;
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
    if (start < 0) return from == 0 ? std::move(line) : line.midOf(from);
    heldComment = true;
    WideText kept;
    for (; start >= 0; start = line.indexOf(kCommentStart, from)) {
        kept.append(line.midOf(from, start - from).view());
        std::int32_t end = line.indexOf(kCommentEnd, start + 2);
        if (end < 0) {
            m_inComment = true;
            return kept;
        }
        from = end + kCommentEndLength;
    }
    kept.append(line.midOf(from).view());
    return kept;
}

void PageBody::FollowPreformatted(const WideText& lowered) {
    switch (LastPreTag(lowered.view())) {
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
