#include "keys/KeyIndex.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <iterator>
#include <limits>
#include <thread>

#include "keys/KeyText.h"

namespace folion::keys {

namespace {

// A page that sends the reader on to one that does too: followed this far, then given up.
constexpr int kMostRedirects = 8;

// Tables, counts and sort order all rest on this one function. std::hash promises no fixed values
// between programs, so the results must stay in memory.
std::uint64_t HashOf(std::string_view text) {
    return static_cast<std::uint64_t>(std::hash<std::string_view>{}(text));
}

// Runs work(part) for every part at the same time, the first on the calling thread. A failure
// stops no other part: the first part's that failed is thrown once every part is done.
template <typename Work>
void InParts(std::size_t parts, Work work) {
    std::vector<std::exception_ptr> failures(parts);
    auto run = [&](std::size_t part) {
        try {
            work(part);
        } catch (...) {
            failures[part] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    for (std::size_t part = 1; part < parts; ++part)
        threads.emplace_back(run, part);
    run(0);
    for (std::thread& thread : threads)
        thread.join();
    for (const std::exception_ptr& failure : failures) {
        if (failure) std::rethrow_exception(failure);
    }
}

}  // namespace

// A candidate of a part, and its number among all: the order it was met in.
struct KeyIndex::Member {
    const Candidate* candidate;
    std::uint32_t number;
};

struct KeyIndex::Candidate {
    std::uint64_t hash;  // of the folded key: sorts a group together quickly
    Ref folded;
    KeyRule rule;
    bool named;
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
    std::string ownFolded = FoldKey(headword);
    m_headwordHoldsHash = m_headwordHoldsHash || headword.find('#') != std::string_view::npos;
    if (facts.sendsTo) m_redirects.emplace(entry, m_texts.Add(facts.sendsTo->target));
    m_mainAnchors[entry] = m_texts.Add(facts.mainAnchor);
    m_mainAtTop[entry] = facts.mainAtTop;
    for (const PageKey& key : facts.keys)
        KeepPageKey(entry, key, ownFolded);
    for (std::string_view anchor : facts.anchors) {
        std::string_view prefix = AnchorPrefix(anchor);
        if (prefix.empty()) continue;
        m_prefixes.Add(anchor, entry);
        if (HasLetter(anchor.substr(prefix.size())))
            m_anchors.push_back({entry, m_texts.Add(anchor)});
    }
    std::string foldedAnchor;
    for (const IndexKey& key : facts.indexKeys) {
        if (key.text.size() > kLongestKey) continue;
        FoldKey(key.text, m_folded);
        std::string_view target = key.link.target;
        std::size_t hash = target.rfind('#');
        bool named = false;
        if (hash != std::string_view::npos) {
            FoldKey(target.substr(hash + 1), foldedAnchor);
            named = foldedAnchor == m_folded;
        }
        // An index gives each of its items' terms with the same label and links: those are
        // kept once for the keys that follow one another.
        const StoredIndexKey* last = m_indexKeys.empty() ? nullptr : &m_indexKeys.back();
        Ref label = last != nullptr && m_texts.Get(last->label) == key.label
                        ? last->label
                        : m_texts.Add(key.label);
        Ref targetRef = last != nullptr && m_texts.Get(last->target) == target
                            ? last->target
                            : m_texts.Add(target);
        m_indexKeys.push_back({named, Fold(key.text, m_folded), label, targetRef});
    }
    // Last: the facts' anchors are views of the body as it was read.
    AddAnchorTwins(body, facts.twins);
}

void KeyIndex::KeepPageKey(std::uint32_t entry, const PageKey& key, std::string_view ownFolded) {
    if (key.text.size() > kLongestKey) return;
    FoldKey(key.text, m_folded);
    if (m_folded == ownFolded) return;
    // Counted by hash: two texts of one hash, if a site ever had them, would share a count.
    std::uint64_t hash = HashOf(m_folded);
    std::uint32_t number = FoldedKeyOf(hash, m_folded);
    FoldedKey& counted = m_foldedKeys[number];
    if (counted.lastEntry != entry) {
        counted.lastEntry = entry;
        ++counted.pages;
    }
    if (counted.pages > kMostPagesOfKey) return;
    bool named = !key.anchor.empty() && FoldKey(key.anchor) == m_folded;
    FoldedText text = Fold(key.text, m_folded, hash, number);
    Ref anchor = m_texts.Add(key.anchor);
    Ref label = key.label == key.text     ? text.text
                : key.label == key.anchor ? anchor
                                          : m_texts.Add(key.label);
    m_pageKeys.push_back({entry, key.rule, named, text, anchor, label, number});
}

KeyIndex::FoldedText KeyIndex::Fold(std::string_view text, std::string_view folded) {
    std::uint64_t hash = HashOf(folded);
    return Fold(text, folded, hash, FoldedKeyOf(hash, folded));
}

KeyIndex::FoldedText KeyIndex::Fold(std::string_view text, std::string_view folded,
                                    std::uint64_t hash, std::uint32_t number) {
    Ref first = m_foldedKeys[number].folded;
    Ref foldedRef = m_texts.Get(first) == folded ? first : m_texts.Add(folded);
    return {folded == text ? foldedRef : m_texts.Add(text), foldedRef, hash};
}

std::uint32_t KeyIndex::FoldedKeyOf(std::uint64_t hash, std::string_view folded) {
    auto next = static_cast<std::uint32_t>(m_foldedKeys.size());
    std::uint32_t number = m_foldedKeyOfHash.FindOrAdd(hash, next);
    if (number == next) m_foldedKeys.push_back({m_texts.Add(folded)});
    return number;
}

// Gives one part's keys: its candidates grouped by key, each group's record made and given.
class KeyIndex::PartWriter {
public:
    PartWriter(const KeyIndex& index, std::size_t part, const Give& give,
               const std::atomic<bool>& stopped)
        : m_index(index), m_part(part), m_give(give), m_stopped(stopped) {}

    void GiveKeys(const std::vector<Member>& members) {
        std::vector<const Candidate*> order = GroupedOrder(members);
        for (std::size_t begin = 0; begin < order.size() && !m_stopped;) {
            std::size_t end = begin + 1;
            while (end < order.size() && SameKey(order[end], order[begin]))
                ++end;
            GiveGroup(order.data() + begin, order.data() + end);
            begin = end;
        }
    }

private:
    // A place with the anchor a hit list shows for it.
    struct ShownPlace {
        const Candidate* candidate;
        std::string_view anchor;
    };

    std::string_view Text(Ref ref) const { return m_index.m_texts.Get(ref); }

    bool SameKey(const Candidate* a, const Candidate* b) const {
        return a->hash == b->hash && SameFolded(*a, *b);
    }

    // The keys that fold alike share their folded text, nearly always: only two texts of one
    // hash need their bytes compared.
    bool SameFolded(const Candidate& a, const Candidate& b) const {
        return a.folded == b.folded || Text(a.folded) == Text(b.folded);
    }

    // The candidates grouped by folded key (its hash first, the text only where two hashes
    // meet), strongest rule first, a named place first, then in the order met. The numbers
    // alone order nearly all: only a run of one hash whose texts differ is sorted by text too.
    std::vector<const Candidate*> GroupedOrder(const std::vector<Member>& members) const {
        struct Item {
            std::uint64_t hash;
            std::uint64_t rank;  // rule, not named, and the candidate's number: in the order met
            const Candidate* candidate;
        };
        std::vector<Item> items;
        items.reserve(members.size());
        for (const Member& member : members) {
            const Candidate& c = *member.candidate;
            std::uint64_t rank = (static_cast<std::uint64_t>(c.rule) << 33) |
                                 (static_cast<std::uint64_t>(c.named ? 0 : 1) << 32) |
                                 member.number;
            items.push_back({c.hash, rank, member.candidate});
        }
        std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            return a.hash != b.hash ? a.hash < b.hash : a.rank < b.rank;
        });
        std::vector<const Candidate*> order;
        order.reserve(items.size());
        for (const Item& item : items)
            order.push_back(item.candidate);
        for (std::size_t begin = 0; begin < order.size();) {
            const Candidate& first = *order[begin];
            std::size_t end = begin + 1;
            bool mixed = false;
            for (; end < order.size() && order[end]->hash == first.hash; ++end)
                mixed = mixed || !SameFolded(*order[end], first);
            if (mixed) {
                std::stable_sort(order.begin() + begin, order.begin() + end,
                                 [this](const Candidate* a, const Candidate* b) {
                                     return Text(a->folded) < Text(b->folded);
                                 });
            }
            begin = end;
        }
        return order;
    }

    // One key: its places, strongest first, without repeats and boilerplate.
    void GiveGroup(const Candidate* const* begin, const Candidate* const* end) {
        // Past kMostPagesOfKey pages, the key is boilerplate but for the site's own index.
        auto fromPage = [](const Candidate* c) { return c->rule != KeyRule::Index; };
        bool boilerplate = false;
        if (std::count_if(begin, end, fromPage) > static_cast<std::ptrdiff_t>(kMostPagesOfKey)) {
            m_pages.clear();
            for (const Candidate* const* c = begin; c != end; ++c) {
                if (fromPage(*c)) m_pages.push_back((*c)->place.entry);
            }
            std::sort(m_pages.begin(), m_pages.end());
            boilerplate = std::unique(m_pages.begin(), m_pages.end()) - m_pages.begin() >
                          static_cast<std::ptrdiff_t>(kMostPagesOfKey);
        }
        m_places.clear();
        for (const Candidate* const* each = begin; each != end; ++each) {
            if (boilerplate && fromPage(*each)) continue;
            const Candidate& c = **each;
            std::string_view anchor = m_index.AnchorShown(c.place);
            bool seen = std::any_of(m_places.begin(), m_places.end(), [&](const ShownPlace& p) {
                return p.candidate->place.entry == c.place.entry && p.anchor == anchor;
            });
            if (!seen) m_places.push_back({&c, anchor});
        }
        if (m_places.empty()) return;
        std::string_view key = Text(m_places.front().candidate->text);
        if (m_places.size() == 1 && m_places.front().anchor.empty()) {
            m_record.assign(kLinkEntryStart);
            m_record.append(Text(m_index.m_headwords[m_places.front().candidate->place.entry]));
        } else {
            WriteHitList();
        }
        m_give(m_part, key, m_record);
    }

    void WriteHitList() {
        m_record.assign(kKeyEntryStart);
        auto appendHref = [this](const ShownPlace& place) {
            m_record.append("<a href=\"entry://");
            AppendEscapedHtml(m_record, Text(m_index.m_headwords[place.candidate->place.entry]));
            if (!place.anchor.empty()) {
                m_record.append("#");
                AppendEscapedHtml(m_record, place.anchor);
            }
            m_record.append("\">");
        };
        auto titleOf = [this](const ShownPlace& place) {
            return Text(m_index.m_cleanTitles[place.candidate->place.entry]);
        };
        std::size_t listed = std::min(m_places.size(), kMostPlacesListed);
        for (std::size_t i = 0; i < listed; ++i) {
            const ShownPlace& place = m_places[i];
            std::string_view label = Text(place.candidate->label);
            m_record.append("\n<p>");
            appendHref(place);
            AppendEscapedHtml(m_record, label);
            m_record.append("</a>");
            std::string_view title = titleOf(place);
            if (title != label) {
                m_record.append(" \xC2\xB7 ");
                AppendEscapedHtml(m_record, title);
            }
            m_record.append("</p>");
        }
        if (m_places.size() > listed) {
            m_record.append("\n<p>");
            for (std::size_t i = listed; i < m_places.size(); ++i) {
                if (i > listed) m_record.append(" \xC2\xB7 ");
                appendHref(m_places[i]);
                AppendEscapedHtml(m_record, titleOf(m_places[i]));
                m_record.append("</a>");
            }
            m_record.append("</p>");
        }
        m_record.append("\n</div>");
    }

    const KeyIndex& m_index;
    std::size_t m_part;
    const Give& m_give;
    const std::atomic<bool>& m_stopped;
    // Room used again from one key to the next.
    std::vector<std::uint32_t> m_pages;
    std::vector<ShownPlace> m_places;
    std::string m_record;
};

void KeyIndex::Finish(std::size_t parts, const Give& give) {
    parts = std::max<std::size_t>(parts, 1);
    LearnHeadwords();
    // The candidates in the order met, list after list.
    std::vector<std::vector<Candidate>> lists = Candidates(parts);
    // A key's part is a range of its hash, and the keys go in the order of their hashes: the
    // parts follow one another.
    std::vector<std::vector<Member>> members(parts);
    std::uint64_t width = std::numeric_limits<std::uint64_t>::max() / parts + 1;
    std::uint32_t number = 0;
    for (const std::vector<Candidate>& list : lists) {
        for (const Candidate& candidate : list) {
            std::size_t part = parts == 1 ? 0 : static_cast<std::size_t>(candidate.hash / width);
            members[part].push_back({&candidate, number++});
        }
    }
    // A part that fails stops the others.
    std::atomic<bool> stopped = false;
    InParts(parts, [&](std::size_t part) {
        try {
            PartWriter(*this, part, give, stopped).GiveKeys(members[part]);
        } catch (...) {
            stopped = true;
            throw;
        }
    });
    // The dictionary's records are written next: what the keys held is of no more use.
    *this = KeyIndex();
}

void KeyIndex::LearnHeadwords() {
    // Made only now: memory holds a run's lists too while the entries come.
    for (std::uint32_t entry = 0; entry < m_headwords.size(); ++entry) {
        std::string_view headword = m_texts.Get(m_headwords[entry]);
        m_foldedHeadwords.push_back(HashOf(FoldKey(headword)));
        if (!m_keyEntries[entry]) m_entryOfHeadword.push_back({HashOf(headword), entry});
    }
    // By hash, and among equal headwords the first.
    std::stable_sort(
        m_entryOfHeadword.begin(), m_entryOfHeadword.end(),
        [](const HeadwordEntry& a, const HeadwordEntry& b) { return a.hash < b.hash; });
    std::sort(m_foldedHeadwords.begin(), m_foldedHeadwords.end());
    std::vector<std::string_view> titles;
    for (std::uint32_t entry = 0; entry < m_headwords.size(); ++entry) {
        if (!m_keyEntries[entry]) titles.push_back(m_texts.Get(m_headwords[entry]));
    }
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
}

std::vector<std::vector<KeyIndex::Candidate>> KeyIndex::Candidates(std::size_t parts) {
    // The titles and the anchors' words are folded now, which adds to what the index keeps:
    // they are gathered first, here. The stored keys need only reading: they are gathered in
    // parts at the same time. Either way the candidates go in the order of the rules' lists.
    std::vector<Candidate> titles;
    std::vector<Candidate> words;
    auto fold = [this](std::string_view text) { return Fold(text, FoldKey(text)); };
    // a. The titles, cleaned, and their heads: they lead to where the page's content begins.
    for (std::uint32_t entry = 0; entry < m_headwords.size(); ++entry) {
        if (m_keyEntries[entry]) continue;
        Ref cleanedRef = m_cleanTitles[entry];
        std::string_view cleaned = m_texts.Get(cleanedRef);
        Place page{entry, m_mainAtTop[entry] ? Ref{} : m_mainAnchors[entry]};
        Admit(titles, KeyRule::Title, fold(cleaned), page, cleanedRef);
        std::string_view head = HeadOf(cleaned);
        if (!head.empty() && HasLetter(head))
            Admit(titles, KeyRule::Title, fold(head), page, cleanedRef);
    }
    // e. Anchors that spell words.
    for (const StoredAnchor& stored : m_anchors) {
        std::string_view anchor = m_texts.Get(stored.anchor);
        std::string_view prefix = AnchorPrefix(anchor);
        if (!m_prefixes.IsLearned(prefix)) continue;
        FoldedText word = fold(AnchorWord(anchor, prefix));
        Admit(words, KeyRule::Word, word, {stored.entry, stored.anchor}, word.text);
    }
    std::vector<std::vector<Candidate>> pageKeys(parts);
    std::vector<std::vector<Candidate>> indexKeys(parts);
    InParts(parts, [&](std::size_t part) {
        auto begin = [parts](std::size_t size, std::size_t part) { return size * part / parts; };
        // b, c, e. What the pages say of themselves.
        for (std::size_t i = begin(m_pageKeys.size(), part); i < begin(m_pageKeys.size(), part + 1);
             ++i) {
            const StoredKey& key = m_pageKeys[i];
            if (m_foldedKeys[key.foldedKey].pages > kMostPagesOfKey) continue;
            Admit(pageKeys[part], key.rule, key.text, {key.entry, key.anchor}, key.label,
                  key.named);
        }
        // d. The site's own index, whose keys that follow one another mostly share their
        // target.
        Ref lastTarget;
        Place lastPlace;
        bool lastResolved = false;
        for (std::size_t i = begin(m_indexKeys.size(), part);
             i < begin(m_indexKeys.size(), part + 1); ++i) {
            const StoredIndexKey& key = m_indexKeys[i];
            if (key.target.size == 0 || !(key.target == lastTarget)) {
                lastTarget = key.target;
                lastResolved = Resolve(key.target, lastPlace);
            }
            if (lastResolved)
                Admit(indexKeys[part], KeyRule::Index, key.text, lastPlace, key.label, key.named);
        }
    });
    m_pageKeys = {};
    m_anchors = {};
    m_indexKeys = {};
    std::vector<std::vector<Candidate>> lists;
    lists.push_back(std::move(titles));
    std::move(pageKeys.begin(), pageKeys.end(), std::back_inserter(lists));
    lists.push_back(std::move(words));
    std::move(indexKeys.begin(), indexKeys.end(), std::back_inserter(lists));
    return lists;
}

// A candidate unless it is no key: too long, a headword already, or at a key entry.
void KeyIndex::Admit(std::vector<Candidate>& candidates, KeyRule rule, const FoldedText& text,
                     Place place, Ref label, bool named) const {
    if (text.text.size == 0 || text.text.size > kLongestKey) return;
    if (std::binary_search(m_foldedHeadwords.begin(), m_foldedHeadwords.end(), text.hash)) return;
    place = FollowRedirects(place);
    if (m_keyEntries[place.entry]) return;
    candidates.push_back({text.hash, text.folded, rule, named, place, text.text, label});
}

// A place at the page's main heading, when the top of the page shows that heading, is the top:
// the page's own entry leads there.
std::string_view KeyIndex::AnchorShown(const Place& place) const {
    std::string_view anchor = m_texts.Get(place.anchor);
    if (m_mainAtTop[place.entry] && anchor == m_texts.Get(m_mainAnchors[place.entry])) return {};
    return anchor;
}

// Needs the table that Finish sorts. Different headwords may share a hash, so the text is compared
// for each entry of that hash. Among equal headwords the first entry wins, thanks to the stable
// sort.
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

bool KeyIndex::Resolve(Ref targetRef, Place& place) const {
    std::string_view target = m_texts.Get(targetRef);
    auto at = [&](std::optional<std::uint32_t> entry, std::size_t hash) {
        if (!entry) return false;
        place = {*entry,
                 hash == std::string_view::npos ? Ref{} : TextStore::Rest(targetRef, hash + 1)};
        return true;
    };
    // Unless a headword holds "#", a target's headword is what comes before its first "#".
    if (!m_headwordHoldsHash) {
        std::size_t hash = target.find('#');
        return at(EntryOf(target.substr(0, hash)), hash);
    }
    if (at(EntryOf(target), std::string_view::npos)) return true;
    // A headword may hold "#": the anchor is what follows the last "#" that leaves one.
    for (std::size_t hash = target.rfind('#'); hash != std::string_view::npos;
         hash = hash == 0 ? std::string_view::npos : target.rfind('#', hash - 1)) {
        if (at(EntryOf(target.substr(0, hash)), hash)) return true;
    }
    return false;
}

KeyIndex::Place KeyIndex::FollowRedirects(Place place) const {
    if (m_redirects.empty()) return place;
    for (int hop = 0; hop < kMostRedirects; ++hop) {
        auto redirect = m_redirects.find(place.entry);
        Place next;
        if (redirect == m_redirects.end() || !Resolve(redirect->second, next)) break;
        place = next;
    }
    return place;
}

}  // namespace folion::keys
