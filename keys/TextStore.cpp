#include "keys/TextStore.h"

#include <algorithm>

namespace folion::keys {

namespace {

constexpr std::size_t kPieceSize = 1 << 20;

}  // namespace

TextStore::Ref TextStore::Add(std::string_view text) {
    if (text.empty()) return {};
    // A piece never grows past what it reserved, so the texts in it never move.
    if (m_pieces.empty() || m_pieces.back().capacity() - m_pieces.back().size() < text.size()) {
        m_pieces.emplace_back();
        m_pieces.back().reserve(std::max(kPieceSize, text.size()));
    }
    std::string& piece = m_pieces.back();
    Ref ref{static_cast<std::uint32_t>(m_pieces.size() - 1),
            static_cast<std::uint32_t>(piece.size()), static_cast<std::uint32_t>(text.size())};
    piece.append(text);
    return ref;
}

}  // namespace folion::keys
