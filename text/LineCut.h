// Where a line read in chunks of 128 units ends, found over whatever stretch of the file is
// buffered rather than 128 units at a time.
//
// The platform's stream reads a line in chunks: a chunk ends after the first LF or at 128 units,
// and the line goes on to the next chunk only when one was full. A zero unit ends the line's
// text, and the rest of the chunk that held it is read and dropped. So a line without a zero
// unit ends just after its LF (or at the end of the file), however long it is, and the chunks
// only show where a zero lies: the line then ends at the end of the zero's chunk, counted from
// the line's start, or after an LF before that.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace folion {

template <typename Unit>
class LineCut {
public:
    static constexpr std::size_t kChunk = 128;

    struct Piece {
        std::size_t length;  // units of the line in the stretch, to consume
        std::size_t text;    // of them, those that belong to the line's text
        bool ends;           // the line ends with them
    };

    // The line's next piece out of `ahead`, the units that follow those taken before. `find`
    // answers the index of a unit in a stretch, or npos.
    template <typename Find>
    Piece take(std::basic_string_view<Unit> ahead, Find find) {
        if (m_zeroAt == kNone) {
            std::size_t lineFeed = find(ahead, Unit('\n'));
            std::size_t span = lineFeed == kNone ? ahead.size() : lineFeed + 1;
            std::size_t zero = find(ahead.substr(0, span), Unit(0));
            if (zero == kNone) return taken({span, span, lineFeed != kNone});
            m_zeroAt = m_taken + zero;
            std::size_t length = std::min(span, chunkEnd() - m_taken);
            return taken({length, zero, length == span && lineFeed != kNone});
        }
        // Past the zero: the rest of its chunk, up to an LF.
        std::size_t limit = std::min(ahead.size(), chunkEnd() - m_taken);
        std::size_t lineFeed = find(ahead.substr(0, limit), Unit('\n'));
        return taken({lineFeed == kNone ? limit : lineFeed + 1, 0, lineFeed != kNone});
    }

private:
    static constexpr std::size_t kNone = std::basic_string_view<Unit>::npos;

    std::size_t chunkEnd() const { return (m_zeroAt / kChunk + 1) * kChunk; }

    Piece taken(Piece piece) {
        m_taken += piece.length;
        if (m_zeroAt != kNone && m_taken == chunkEnd()) piece.ends = true;
        return piece;
    }

    std::size_t m_taken = 0;       // units of the line taken so far
    std::size_t m_zeroAt = kNone;  // where the first zero unit lies in the line
};

}  // namespace folion
