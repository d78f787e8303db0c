#include "convert/PageBody.h"

namespace folion {

namespace {

constexpr char16_t kCommentStart[] = u"<!--";
constexpr char16_t kCommentEnd[] = u"-->";
constexpr std::int32_t kCommentEndLength = 3;

// The last "<pre" that is a tag: followed by ">", a blank, a tab or the line's end.
std::int32_t LastPreTag(std::u16string_view lowered) {
    for (std::size_t at = lowered.rfind(u"<pre"); at != std::u16string_view::npos;
         at = at == 0 ? std::u16string_view::npos : lowered.rfind(u"<pre", at - 1)) {
        std::size_t next = at + 4;
        if (next == lowered.size() || lowered[next] == u'>' || lowered[next] == u' ' ||
            lowered[next] == u'\t')
            return static_cast<std::int32_t>(at);
    }
    return -1;
}

std::int32_t LastIndex(std::u16string_view text, std::u16string_view sub) {
    std::size_t at = text.rfind(sub);
    return at == std::u16string_view::npos ? -1 : static_cast<std::int32_t>(at);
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

WideText PageBody::WithoutComments(const WideText& line, bool& heldComment) {
    heldComment = m_inComment;
    std::int32_t from = 0;
    if (m_inComment) {
        std::int32_t end = line.indexOf(kCommentEnd);
        if (end < 0) return {};
        m_inComment = false;
        from = end + kCommentEndLength;
    }
    std::int32_t start = line.indexOf(kCommentStart, from);
    if (start < 0) return from == 0 ? line : line.midOf(from);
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
    std::int32_t opens = LastPreTag(lowered.view());
    std::int32_t closes = LastIndex(lowered.view(), u"</pre");
    if (opens > closes) {
        m_inPreformatted = true;
    } else if (closes > opens) {
        m_inPreformatted = false;
    }
}

}  // namespace folion
