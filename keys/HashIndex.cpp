#include "keys/HashIndex.h"

namespace folion::keys {

std::size_t HashIndex::SlotOf(std::uint64_t hash) const {
    // Multiplied, so that hashes alike in their low bits still spread over the slots.
    return static_cast<std::size_t>((hash * 0x9E3779B97F4A7C15) >> (64 - m_bits));
}

std::uint32_t HashIndex::FindOrAdd(std::uint64_t hash, std::uint32_t number) {
    // At most half the slots are used: a probe then ends after a slot or two.
    if (2 * (m_used + 1) > m_slots.size()) Grow();
    std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = SlotOf(hash);; slot = (slot + 1) & mask) {
        Slot& found = m_slots[slot];
        if (found.number == kEmpty) {
            found = {hash, number};
            ++m_used;
            return number;
        }
        if (found.hash == hash) return found.number;
    }
}

void HashIndex::Grow() {
    std::vector<Slot> old;
    old.swap(m_slots);
    m_bits = m_bits == 0 ? 10 : m_bits + 1;
    m_slots.resize(std::size_t{1} << m_bits);
    std::size_t mask = m_slots.size() - 1;
    for (const Slot& kept : old) {
        if (kept.number == kEmpty) continue;
        std::size_t slot = SlotOf(kept.hash);
        while (m_slots[slot].number != kEmpty)
            slot = (slot + 1) & mask;
        m_slots[slot] = kept;
    }
}

}  // namespace folion::keys
