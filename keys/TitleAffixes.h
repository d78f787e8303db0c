// What most titles of a site share, and so says nothing about one page: " — Python 3.11.2
// documentation", " (GNU Octave (version 7.3.0))", "MySite | ".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace folion::keys {

struct TitleAffixes {
    std::string prefix;  // up to and with a separator
    std::string suffix;  // from a separator on
};

// The longest prefix and the longest suffix, each cut at a separator, that at least half of the
// titles share (and three at least). A large site is judged on an even sample of its titles.
TitleAffixes FindTitleAffixes(const std::vector<std::string_view>& titles);

// The title without the affixes and without the numbering it begins with, its spaces collapsed;
// the title itself when nothing would be left.
std::string CleanTitle(std::string_view title, const TitleAffixes& affixes);

}  // namespace folion::keys
