/*
 * Counts every prefix and suffix that a separator cuts from the sampled titles, picks the longest
 * one shared widely enough, and strips it from a title. FindTitleAffixes needs the whole list and
 * comes first; CleanTitle then applies its result to a single title. The counted texts are views
 * into the titles, and only the two winners are copied.
 */
#include "keys/TitleAffixes.h"

#include <unordered_map>

#include "keys/KeyText.h"

namespace folion::keys {

namespace {

constexpr std::size_t kMostSampledTitles = 4096;
constexpr std::size_t kFewestSharing = 3;

// The longest text that at least half the sample, and kFewestSharing titles, share.
std::string MostShared(const std::unordered_map<std::string_view, std::size_t>& counts,
                       std::size_t sampled) {
    std::string_view best;
    for (const auto& [affix, count] : counts) {
        if (count * 2 < sampled || count < kFewestSharing) continue;
        // Equal lengths go to the text that sorts first, so the result does not hang on the map's
        // iteration order.
        if (affix.size() > best.size() || (affix.size() == best.size() && affix < best))
            best = affix;
    }
    return std::string(best);
}

}  // namespace

TitleAffixes FindTitleAffixes(const std::vector<std::string_view>& titles) {
    // The step is at least 1 and keeps the sample within the limit: 10000 titles give 10000 / 4096
    // + 1 = 3, so 3334 are read.
    std::size_t step = titles.size() / kMostSampledTitles + 1;
    std::unordered_map<std::string_view, std::size_t> prefixes;
    std::unordered_map<std::string_view, std::size_t> suffixes;
    std::size_t sampled = 0;
    for (std::size_t i = 0; i < titles.size(); i += step) {
        std::string_view title = titles[i];
        ++sampled;
        // Each affix counts once per title, however often its separator comes.
        std::string_view lastPrefix;
        std::string_view lastSuffix;
        for (auto [begin, size] : Separators(title)) {
            std::string_view prefix = title.substr(0, begin + size);
            std::string_view suffix = title.substr(begin);
            if (prefix != lastPrefix) ++prefixes[prefix];
            if (suffix != lastSuffix) ++suffixes[suffix];
            lastPrefix = prefix;
            lastSuffix = suffix;
        }
    }
    return {MostShared(prefixes, sampled), MostShared(suffixes, sampled)};
}

std::string CleanTitle(std::string_view title, const TitleAffixes& affixes) {
    std::string_view cleaned = title;
    // A title that is nothing but the affix keeps it. The suffix is tested on what the prefix
    // left, so the two never cut the same characters.
    if (!affixes.prefix.empty() && cleaned.starts_with(affixes.prefix) &&
        cleaned.size() > affixes.prefix.size())
        cleaned.remove_prefix(affixes.prefix.size());
    if (!affixes.suffix.empty() && cleaned.ends_with(affixes.suffix) &&
        cleaned.size() > affixes.suffix.size())
        cleaned.remove_suffix(affixes.suffix.size());
    std::string collapsed = CollapseSpaces(cleaned);
    std::string numbered = std::string(WithoutNumbering(collapsed));
    return numbered.empty() ? CollapseSpaces(title) : numbered;
}

}  // namespace folion::keys
