// Numbers kept by 64-bit hash, in one array probed in order: a lookup touches one place in
// memory, where a map of nodes touches two or three. The keys of a site are hashed and counted
// as they are met, hundreds of thousands of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace folion::keys {

class HashIndex {
public:
    // The number kept for `hash`, or `number` once that is kept when there was none.
    std::uint32_t FindOrAdd(std::uint64_t hash, std::uint32_t number);

private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
    struct Slot {
        std::uint64_t hash = 0;
        std::uint32_t number = kEmpty;
    };
    std::size_t SlotOf(std::uint64_t hash) const;
    void Grow();

    std::vector<Slot> m_slots;
    std::size_t m_used = 0;
    int m_bits = 0;
};

}  // namespace folion::keys
