/*
 * Looks up rewritten values for one folder at a time. A Find that misses leaves its key in m_key
 * and Keep stores under that key, so no other Find may come between the two.
 */
#include "convert/RewrittenValues.h"

namespace folion {

const WideText* RewrittenValues::Find(const WideText& folder, ReferenceKind kind,
                                      std::u16string_view value) {
    if (!(folder == m_folder)) {
        m_values.clear();
        m_folder = folder;
    }
    m_key.clear();
    m_key += static_cast<char16_t>(kind);
    m_key += value;
    auto found = m_values.find(std::u16string_view(m_key));
    return found != m_values.end() ? &found->second : nullptr;
}

void RewrittenValues::Keep(WideText rewritten) {
    // A full table is emptied whole, which ends the life of every pointer Find gave before.
    if (m_values.size() >= kMostHeld) m_values.clear();
    m_values.emplace(m_key, std::move(rewritten));
}

}  // namespace folion
