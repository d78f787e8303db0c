/*
 * Finds names by binary search in a table that must be sorted by name, ascending.
 */
#include "text/NamedCharacterReference.h"

#include <algorithm>
#include <iterator>

namespace folion {

namespace {

#include "text/NamedCharacterReferences.inc"

}  // namespace

const NamedCharacterReference* FindNamedCharacterReference(std::string_view name) {
    const NamedCharacterReference* end = std::end(kNamedCharacterReferences);
    const NamedCharacterReference* found = std::lower_bound(
        std::begin(kNamedCharacterReferences), end, name,
        [](const NamedCharacterReference& entry, std::string_view n) { return entry.name < n; });
    // An absent name lands on the next greater entry or the end, hence both tests.
    return found != end && found->name == name ? found : nullptr;
}

}  // namespace folion
