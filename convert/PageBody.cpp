#include "convert/PageBody.h"

#include <algorithm>
#include <utility>

namespace folion {

namespace {

constexpr char16_t kCommentStart[] = u"<!--";
constexpr char16_t kCommentEnd[] = u"-->";
constexpr std::int32_t kCommentEndLength = 3;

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

void PageBody::RemoveComments(WideText& line, bool& heldComment) {
    heldComment = m_inComment;
    std::int32_t from = 0;
    if (m_inComment) {
        std::int32_t end = line.indexOf(kCommentEnd);
        if (end < 0) {
            line.clear();
            return;
        }
        m_inComment = false;
        from = end + kCommentEndLength;
    }
    std::int32_t start = line.indexOf(kCommentStart, from);
    if (start < 0 && from == 0) return;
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
            return;
        }
        from = end + kCommentEndLength;
    }
    units.resize(keep(from, line.length()));
}

void PageBody::FollowPreformatted(PreTag last) {
    switch (last) {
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
