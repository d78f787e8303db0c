#include "keys/KeyIndex.h"

#include <algorithm>

#include "keys/KeyText.h"

namespace folion::keys {

namespace {

// A page that sends the reader on to one that does too: followed this far, then given up.
constexpr int kMostRedirects = 8;

std::uint64_t HashOf(std::string_view text) {
    return static_cast<std::uint64_t>(std::hash<std::string_view>{}(text));
}

}  // namespace

struct KeyIndex::Candidate {
    std::uint64_t hash;  // of the folded key: sorts a group together quickly
    Ref folded;
    KeyRule rule;
    bool named;
    std::uint32_t order;  // in the order met, within a rule
    Place place;
    Ref text;
    Ref label;
};

void KeyIndex::AddEntry(std::string_view headword, std::string& body) {
    auto entry = static_cast<std::uint32_t>(m_headwords.size());
    m_headwords.push_back(m_texts.Add(headword));
    m_mainAnchors.emplace_back();
    m_mainAtTop.push_back(false);
    PageFacts facts = ReadPage(headword, body, TitleSaysIndex(headword));
    m_keyEntries.push_back(facts.isKeyEntry);
    if (facts.isKeyEntry) return;
    if (facts.sendsTo) m_redirects.emplace(entry, m_texts.Add(facts.sendsTo->target));
    m_mainAnchors[entry] = m_texts.Add(facts.mainAnchor);
    m_mainAtTop[entry] = facts.mainAtTop;
    std::string ownFolded = FoldKey(headword);
    for (const PageKey& key : facts.keys)
        KeepPageKey(entry, key, ownFolded);
    for (std::string_view anchor : facts.anchors) {
        std::string_view prefix = AnchorPrefix(anchor);
        if (prefix.empty()) continue;
        m_prefixes.Add(anchor, entry);
        if (HasLetter(anchor.substr(prefix.size())))
            m_anchors.push_back({entry, m_texts.Add(anchor)});
    }
    for (const IndexKey& key : facts.indexKeys) {
        if (key.text.size() > kLongestKey) continue;
        std::string folded = FoldKey(key.text);
        std::size_t hash = key.link.target.rfind('#');
        bool named = hash != std::string::npos &&
                     FoldKey(std::string_view(key.link.target).substr(hash + 1)) == folded;
        m_indexKeys.push_back({named, Fold(key.text, std::move(folded)), m_texts.Add(key.label),
                               m_texts.Add(key.link.target)});
    }
    // Last: the facts' anchors are views of the body as it was read.
    if (!facts.twins.empty()) {
        WriteWithAnchorTwins(body, facts.twins, m_twinnedBody);
        body.swap(m_twinnedBody);
    }
}

void KeyIndex::KeepPageKey(std::uint32_t entry, const PageKey& key, std::string_view ownFolded) {
    if (key.text.size() > kLongestKey) return;
    std::string folded = FoldKey(key.text);
    if (folded == ownFolded || !CountsTowardLimit(folded, entry)) return;
    bool named = !key.anchor.empty() && FoldKey(key.anchor) == folded;
    m_pageKeys.push_back({entry, key.rule, named, Fold(key.text, std::move(folded)),
                          m_texts.Add(key.anchor), m_texts.Add(key.label)});
}

KeyIndex::FoldedText KeyIndex::Fold(std::string_view text, std::string folded) {
    return {m_texts.Add(text), m_texts.Add(folded), HashOf(folded)};
}

bool KeyIndex::CountsTowardLimit(std::string_view folded, std::uint32_t entry) {
    auto [count, added] = m_pageCounts.try_emplace(HashOf(folded), PageCount{entry, 1});
    if (!added && count->second.lastEntry != entry) {
        count->second.lastEntry = entry;
        ++count->second.pages;
    }
    return count->second.pages <= kMostPagesOfKey;
}

void KeyIndex::Finish(
    const std::function<void(std::string_view key, std::string_view record)>& give) {
    std::vector<std::string_view> titles;
    for (std::uint32_t entry = 0; entry < m_headwords.size(); ++entry) {
        std::string_view headword = m_texts.Get(m_headwords[entry]);
        m_foldedHeadwords.push_back(HashOf(FoldKey(headword)));
        if (m_keyEntries[entry]) continue;
        m_entryOfHeadword.push_back({HashOf(headword), entry});
        titles.push_back(headword);
    }
    std::sort(m_foldedHeadwords.begin(), m_foldedHeadwords.end());
    // By hash, and among equal headwords the first.
    std::stable_sort(
        m_entryOfHeadword.begin(), m_entryOfHeadword.end(),
        [](const HeadwordEntry& a, const HeadwordEntry& b) { return a.hash < b.hash; });
    m_affixes = FindTitleAffixes(titles);
    titles = {};
    m_cleanTitles.resize(m_headwords.size());
    for (std::uint32_t entry = 0; entry < m_headwords.size(); ++entry) {
        if (m_keyEntries[entry]) continue;
        std::string_view headword = m_texts.Get(m_headwords[entry]);
        std::string cleaned = CleanTitle(headword, m_affixes);
        // Most titles of a site without a common affix are clean already: kept once.
        m_cleanTitles[entry] = cleaned == headword ? m_headwords[entry] : m_texts.Add(cleaned);
    }

    std::vector<Candidate> candidates = Candidates();
    // Grouped by folded key (its hash first, the text only where two hashes meet), strongest
    // rule first, then in the order met.
    auto sameKey = [this](const Candidate& a, const Candidate& b) {
        return a.hash == b.hash && m_texts.Get(a.folded) == m_texts.Get(b.folded);
    };
    std::sort(candidates.begin(), candidates.end(), [this](const Candidate& a, const Candidate& b) {
        if (a.hash != b.hash) return a.hash < b.hash;
        if (int order = m_texts.Get(a.folded).compare(m_texts.Get(b.folded))) return order < 0;
        if (a.rule != b.rule) return a.rule < b.rule;
        if (a.named != b.named) return a.named;
        return a.order < b.order;
    });
    for (std::size_t begin = 0; begin < candidates.size();) {
        std::size_t end = begin + 1;
        while (end < candidates.size() && sameKey(candidates[end], candidates[begin]))
            ++end;
        GiveGroup(candidates.data() + begin, candidates.data() + end, give);
        begin = end;
    }
    // The dictionary's records are written next: what the keys held is of no more use.
    *this = KeyIndex();
}

std::vector<KeyIndex::Candidate> KeyIndex::Candidates() {
    std::vector<Candidate> candidates;
    // Two title keys a page, and one for each stored key at most.
    candidates.reserve(2 * m_headwords.size() + m_pageKeys.size() + m_anchors.size() +
                       m_indexKeys.size());
    std::uint32_t order = 0;
    auto add = [&](KeyRule rule, const FoldedText& text, Place place, Ref label,
                   bool named = false) {
        if (text.text.size == 0 || text.text.size > kLongestKey) return;
        if (std::binary_search(m_foldedHeadwords.begin(), m_foldedHeadwords.end(), text.hash))
            return;
        place = FollowRedirects(place);
        if (m_keyEntries[place.entry]) return;
        candidates.push_back(
            {text.hash, text.folded, rule, named, order++, place, text.text, label});
    };
    auto fold = [this](std::string_view text) { return Fold(text, FoldKey(text)); };
    // a. The titles, cleaned, and their heads: they lead to where the page's content begins.
    for (std::uint32_t entry = 0; entry < m_headwords.size(); ++entry) {
        if (m_keyEntries[entry]) continue;
        Ref cleanedRef = m_cleanTitles[entry];
        std::string_view cleaned = m_texts.Get(cleanedRef);
        Place page{entry, m_mainAtTop[entry] ? Ref{} : m_mainAnchors[entry]};
        add(KeyRule::Title, fold(cleaned), page, cleanedRef);
        std::string_view head = HeadOf(cleaned);
        if (!head.empty() && HasLetter(head)) add(KeyRule::Title, fold(head), page, cleanedRef);
    }
    // b, c, e. What the pages say of themselves.
    for (const StoredKey& key : m_pageKeys) {
        auto count = m_pageCounts.find(key.text.hash);
        if (count != m_pageCounts.end() && count->second.pages > kMostPagesOfKey) continue;
        add(key.rule, key.text, {key.entry, key.anchor}, key.label, key.named);
    }
    m_pageKeys = {};
    // e. Anchors that spell words.
    for (const StoredAnchor& stored : m_anchors) {
        std::string_view anchor = m_texts.Get(stored.anchor);
        std::string_view prefix = AnchorPrefix(anchor);
        if (!m_prefixes.IsLearned(prefix)) continue;
        FoldedText word = fold(AnchorWord(anchor, prefix));
        add(KeyRule::Word, word, {stored.entry, stored.anchor}, word.text);
    }
    m_anchors = {};
    // d. The site's own index.
    for (const StoredIndexKey& key : m_indexKeys) {
        Place place;
        if (Resolve(m_texts.Get(key.target), place))
            add(KeyRule::Index, key.text, place, key.label, key.named);
    }
    m_indexKeys = {};
    return candidates;
}

// One key: its places, strongest first, without repeats and boilerplate.
void KeyIndex::GiveGroup(const Candidate* begin, const Candidate* end,
                         const std::function<void(std::string_view, std::string_view)>& give) {
    std::vector<std::uint32_t> pages;
    for (const Candidate* c = begin; c != end; ++c) {
        if (c->rule != KeyRule::Index) pages.push_back(c->place.entry);
    }
    std::sort(pages.begin(), pages.end());
    bool boilerplate = std::unique(pages.begin(), pages.end()) - pages.begin() >
                       static_cast<std::ptrdiff_t>(kMostPagesOfKey);
    std::vector<const Candidate*> places;
    for (const Candidate* c = begin; c != end; ++c) {
        if (boilerplate && c->rule != KeyRule::Index) continue;
        std::string_view anchor = AnchorShown(c->place);
        bool seen = std::any_of(places.begin(), places.end(), [&](const Candidate* p) {
            return p->place.entry == c->place.entry && AnchorShown(p->place) == anchor;
        });
        if (!seen) places.push_back(c);
    }
    if (places.empty()) return;
    std::string_view key = m_texts.Get(places.front()->text);
    const Place& only = places.front()->place;
    if (places.size() == 1 && AnchorShown(only).empty()) {
        std::string record(kLinkEntryStart);
        record.append(m_texts.Get(m_headwords[only.entry]));
        give(key, record);
        return;
    }
    give(key, RecordOf(places));
}

// A place at the page's main heading, when the top of the page shows that heading, is the top:
// the page's own entry leads there.
std::string_view KeyIndex::AnchorShown(const Place& place) const {
    std::string_view anchor = m_texts.Get(place.anchor);
    if (m_mainAtTop[place.entry] && anchor == m_texts.Get(m_mainAnchors[place.entry])) return {};
    return anchor;
}

std::string KeyIndex::RecordOf(const std::vector<const Candidate*>& places) {
    std::string record(kKeyEntryStart);
    auto appendHref = [this, &record](const Place& place) {
        record.append("<a href=\"entry://").append(Escaped(place.entry).headword);
        std::string_view anchor = AnchorShown(place);
        if (!anchor.empty()) record.append("#").append(EscapeHtml(anchor));
        record.append("\">");
    };
    std::size_t listed = std::min(places.size(), kMostPlacesListed);
    for (std::size_t i = 0; i < listed; ++i) {
        const Candidate& place = *places[i];
        std::string label = EscapeHtml(m_texts.Get(place.label));
        record.append("\n<p>");
        appendHref(place.place);
        record.append(label).append("</a>");
        std::string_view title = Escaped(place.place.entry).title;
        if (title != label) record.append(" \xC2\xB7 ").append(title);
        record.append("</p>");
    }
    if (places.size() > listed) {
        record.append("\n<p>");
        for (std::size_t i = listed; i < places.size(); ++i) {
            const Candidate& place = *places[i];
            if (i > listed) record.append(" \xC2\xB7 ");
            appendHref(place.place);
            record.append(Escaped(place.place.entry).title).append("</a>");
        }
        record.append("</p>");
    }
    record.append("\n</div>");
    return record;
}

const KeyIndex::EscapedPage& KeyIndex::Escaped(std::uint32_t entry) {
    auto [found, added] = m_escapedPages.try_emplace(entry);
    if (added) {
        found->second.headword = EscapeHtml(m_texts.Get(m_headwords[entry]));
        found->second.title = EscapeHtml(m_texts.Get(m_cleanTitles[entry]));
    }
    return found->second;
}

std::optional<std::uint32_t> KeyIndex::EntryOf(std::string_view headword) const {
    std::uint64_t hash = HashOf(headword);
    auto found = std::lower_bound(
        m_entryOfHeadword.begin(), m_entryOfHeadword.end(), hash,
        [](const HeadwordEntry& entry, std::uint64_t wanted) { return entry.hash < wanted; });
    for (; found != m_entryOfHeadword.end() && found->hash == hash; ++found) {
        if (m_texts.Get(m_headwords[found->entry]) == headword) return found->entry;
    }
    return std::nullopt;
}

bool KeyIndex::Resolve(std::string_view target, Place& place) {
    if (std::optional<std::uint32_t> entry = EntryOf(target)) {
        place = {*entry, {}};
        return true;
    }
    // A headword may hold "#": the anchor is what follows the last "#" that leaves one.
    for (std::size_t hash = target.rfind('#'); hash != std::string_view::npos;
         hash = hash == 0 ? std::string_view::npos : target.rfind('#', hash - 1)) {
        std::optional<std::uint32_t> entry = EntryOf(target.substr(0, hash));
        if (!entry) continue;
        place = {*entry, m_texts.Add(target.substr(hash + 1))};
        return true;
    }
    return false;
}

KeyIndex::Place KeyIndex::FollowRedirects(Place place) {
    for (int hop = 0; hop < kMostRedirects; ++hop) {
        auto redirect = m_redirects.find(place.entry);
        Place next;
        if (redirect == m_redirects.end() || !Resolve(m_texts.Get(redirect->second), next)) break;
        place = next;
    }
    return place;
}

}  // namespace folion::keys
