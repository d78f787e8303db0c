// Anchor names that spell a word once the generator's prefix and escapes are gone:
// "index-abs" and "XREFabs" give "abs", "index-answers_002c-incorrect" gives
// "answers, incorrect", "module-os.path" gives "os.path".
//
// A prefix is learned from the site, not listed: it is a generator's when many anchors on many
// pages begin with it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace folion::keys {

// "index-", "module-", "XREF": the prefix that `anchor` may carry, or empty.
std::string_view AnchorPrefix(std::string_view anchor);

// The word an anchor spells without `prefix`: escapes decoded ("_002c", "%20"), a repeat's
// number gone ("-1"), dashes made spaces; empty when that is no word (a number, a code).
std::string AnchorWord(std::string_view anchor, std::string_view prefix);

class AnchorPrefixes {
public:
    // An anchor of the page `page` (pages are added in order).
    void Add(std::string_view anchor, std::size_t page);
    // True when enough anchors on enough pages begin with `prefix`.
    bool IsLearned(std::string_view prefix) const;

private:
    struct Seen {
        std::size_t anchors = 0;
        std::size_t pages = 0;
        std::size_t lastPage = static_cast<std::size_t>(-1);
    };
    std::unordered_map<std::string_view, Seen> m_prefixes;  // views of m_names
    std::vector<std::unique_ptr<std::string>> m_names;
};

}  // namespace folion::keys
