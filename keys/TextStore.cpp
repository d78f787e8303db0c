#include "keys/TextStore.h"

#include <algorithm>

namespace folion::keys {

TextStore::Ref TextStore::Add(std::string_view text) {
    if (text.empty()) return {};
    // A piece never grows past what it reserved, so the texts in it never move.
    if (m_pieces.empty() || m_pieces.back().capacity() - m_pieces.back().size() < text.size()) {
        m_pieces.emplace_back();
        // Never less than a string holds in itself: a piece's bytes must not move with it.
        m_pieces.back().reserve(std::max({m_pieceSize, text.size(), std::size_t{32}}));
    }
    std::string& piece = m_pieces.back();
    Ref ref{static_cast<std::uint32_t>(m_pieces.size() - 1),
            static_cast<std::uint32_t>(piece.size()), static_cast<std::uint32_t>(text.size())};
    piece.append(text);
    return ref;
}

}  // namespace folion::keys
