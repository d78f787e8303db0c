// What the values of a folder's references became: the pages of a folder share their menus and
// their links to each other, so most values a page holds were rewritten already for a page
// beside it, and the same value from the same folder always names the same place. A link to a
// page is kept by its path alone, whatever fragment follows it: a site's links name a few
// hundred pages, at thousands of places.
//
// Only a rewrite that told the user nothing is kept: a value that reports a problem reports it
// again on every page that holds it. The values are held for one folder at a time, and at most
// kMostHeld of them, so a tree of any size costs the same.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "convert/References.h"
#include "text/WideText.h"

namespace folion {

class RewrittenValues {
public:
    // What `value` of that kind became from `folder` before, or null.
    const WideText* Find(const WideText& folder, ReferenceKind kind, std::u16string_view value);
    // What the value that the last Find did not find became.
    void Keep(WideText rewritten);

private:
    static constexpr std::size_t kMostHeld = 1 << 14;

    WideText m_folder;
    // The kind and the value, the key of the last Find.
    std::u16string m_key;
    std::unordered_map<std::u16string, WideText, UnitsHash, UnitsEqual> m_values;
};

}  // namespace folion
