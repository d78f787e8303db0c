// Many short texts kept for the length of a build, or of a page's facts, in large pieces of memory
// rather than one allocation each: a site's headwords, headings and anchors cost their bytes and
// little more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace folion::keys {

class TextStore {
public:
    struct Ref {
        std::uint32_t piece = 0;
        std::uint32_t at = 0;
        std::uint32_t size = 0;
        bool operator==(const Ref&) const = default;
    };

    // `pieceSize`: the room taken at a time.
    explicit TextStore(std::size_t pieceSize = std::size_t{1} << 20) : m_pieceSize(pieceSize) {}

    Ref Add(std::string_view text);
    // Keeps `text`, and gives a view of it that stays valid as long as the store, moved or not.
    std::string_view Keep(std::string_view text) { return Get(Add(text)); }
    // The rest of a text kept, from its byte `begin` on: kept with it, nothing added.
    static Ref Rest(Ref ref, std::size_t begin) {
        if (begin >= ref.size) return {};
        auto skipped = static_cast<std::uint32_t>(begin);
        return {ref.piece, ref.at + skipped, ref.size - skipped};
    }
    // Valid as long as the store.
    std::string_view Get(Ref ref) const {
        if (ref.size == 0) return {};
        return std::string_view(m_pieces[ref.piece]).substr(ref.at, ref.size);
    }

private:
    std::size_t m_pieceSize;
    std::vector<std::string> m_pieces;
};

}  // namespace folion::keys
