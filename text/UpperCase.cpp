/*
 * Converts ASCII letters by arithmetic and looks other characters up in a table that must be
 * sorted by character, ascending.
 */
#include "text/UpperCase.h"

#include <algorithm>
#include <iterator>

namespace folion {

namespace {

struct UpperCaseMapping {
    char32_t character;
    char32_t upper;
};

#include "text/UpperCaseMappings.inc"

}  // namespace

char32_t UpperCase(char32_t character) {
    if (character < 0x80)
        return character >= U'a' && character <= U'z' ? character - (U'a' - U'A') : character;
    const UpperCaseMapping* end = std::end(kUpperCaseMappings);
    const UpperCaseMapping* found = std::lower_bound(
        std::begin(kUpperCaseMappings), end, character,
        [](const UpperCaseMapping& mapping, char32_t c) { return mapping.character < c; });
    // The search gives the first entry not below the character; unless that entry is its own, the
    // character comes back unchanged.
    return found != end && found->character == character ? found->upper : character;
}

}  // namespace folion
