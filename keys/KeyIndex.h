// The keys people type, for a whole dictionary: each entry is read as the build meets it, and
// once the last is in, every extra key comes out with its own entry.
//
// A key leads to the top of a page or to a place in it. A key with one place, the top of a
// page, is an alias of that page's headword ("@@@LINK=Headword"); any other key is a short hit
// list: a link to each place ("entry://Headword#anchor"), strongest rule first, labelled with
// what it names and the page's title. Readers show two entries of one key one after the other
// as whole pages, so there is one entry per key, and none for a text that is a headword already.
//
// Memory holds the texts of the keys and headwords (in large pieces), never the bodies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "keys/AnchorWords.h"
#include "keys/HashIndex.h"
#include "keys/PageReading.h"
#include "keys/TextStore.h"
#include "keys/TitleAffixes.h"

namespace folion::keys {

// A key of rules a, b, c and e that would lead to more pages than this is boilerplate: every
// tool page's "Options", a menu's anchor.
inline constexpr std::size_t kMostPagesOfKey = 50;
// Longer keys are refused by some builders, and nobody types them.
inline constexpr std::size_t kLongestKey = 240;
// A hit list of more places than this would not fit a screen: the rest follow as one paragraph
// of short links, one per place, so that every place is still one click away.
inline constexpr std::size_t kMostPlacesListed = 30;

class KeyIndex {
public:
    // Takes the extra keys of one part, in their order, and the text of each key's entry
    // (lines joined by "\n").
    using Give =
        std::function<void(std::size_t part, std::string_view key, std::string_view record)>;

    // Reads an entry, in the order of the text, and gives its body the anchors that readers
    // scroll to: an <a name> in front of each element whose id no <a> carries.
    void AddEntry(std::string_view headword, std::string& body);
    // Every extra key and its entry's text, once every entry is in, in `parts` parts that follow
    // one another: every key of part 0, in order, comes before every key of part 1, and so on.
    // The parts are made at the same time, each but the first on a thread of its own; what is
    // given is the same whatever their number. A failure thrown by `give` is thrown here, once
    // every part has stopped.
    void Finish(std::size_t parts, const Give& give);
    void Finish(const std::function<void(std::string_view key, std::string_view record)>& give) {
        Finish(1, [&give](std::size_t, std::string_view key, std::string_view record) {
            give(key, record);
        });
    }

    std::size_t Entries() const { return m_headwords.size(); }

private:
    using Ref = TextStore::Ref;
    static constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;
    // Each folded key met, by its hash: the first text of that hash, kept once for all the keys
    // that fold to it, and the pages it was met on so far by rules b, c and e (past the limit,
    // a key is no longer kept).
    struct FoldedKey {
        Ref folded;
        std::uint32_t lastEntry = kNoEntry;
        std::uint32_t pages = 0;
    };
    // Keys are folded as they are met, on the thread that reads the entries: what is left
    // once the last entry is in is only what needs them all.
    struct FoldedText {
        Ref text;
        Ref folded;
        std::uint64_t hash;
    };
    // `named`: the place's anchor is the key itself ("print" at "#print"), the surest place of
    // all the key's places of that rule: it comes first among them.
    struct StoredKey {
        std::uint32_t entry;
        KeyRule rule;
        bool named;
        FoldedText text;
        Ref anchor, label;
        std::uint32_t foldedKey;
    };
    struct StoredIndexKey {
        bool named;
        FoldedText text;
        Ref label, target;
    };
    struct StoredAnchor {
        std::uint32_t entry;
        Ref anchor;
    };
    struct Place {
        std::uint32_t entry = 0;
        Ref anchor;
    };
    struct Candidate;
    struct Member;
    class PartWriter;

    void KeepPageKey(std::uint32_t entry, const PageKey& key, std::string_view ownFolded);
    FoldedText Fold(std::string_view text, std::string_view folded);
    // The same for the folded key of that hash and number, which FoldedKeyOf gave.
    FoldedText Fold(std::string_view text, std::string_view folded, std::uint64_t hash,
                    std::uint32_t number);
    // The number of the folded key of that hash, made when there was none.
    std::uint32_t FoldedKeyOf(std::uint64_t hash, std::string_view folded);
    void LearnHeadwords();
    std::vector<std::vector<Candidate>> Candidates(std::size_t parts);
    void Admit(std::vector<Candidate>& candidates, KeyRule rule, const FoldedText& text,
               Place place, Ref label, bool named = false) const;
    std::optional<std::uint32_t> EntryOf(std::string_view headword) const;
    bool Resolve(Ref target, Place& place) const;
    Place FollowRedirects(Place place) const;
    std::string_view AnchorShown(const Place& place) const;

    TextStore m_texts;
    std::string m_folded;  // room for a key's folded text
    std::vector<Ref> m_headwords;
    // Where each page's own content begins (see PageFacts), and whether its top shows that.
    std::vector<Ref> m_mainAnchors;
    std::vector<bool> m_mainAtTop;
    std::vector<bool> m_keyEntries;
    std::unordered_map<std::uint32_t, Ref> m_redirects;
    // Deques: the keys grow by pieces, never copied whole to a bigger array.
    std::deque<StoredKey> m_pageKeys;
    std::deque<StoredIndexKey> m_indexKeys;
    std::deque<StoredAnchor> m_anchors;
    AnchorPrefixes m_prefixes;
    HashIndex m_foldedKeyOfHash;
    std::deque<FoldedKey> m_foldedKeys;

    bool m_headwordHoldsHash = false;  // a headword of a page holds "#"

    // Made by Finish.
    struct HeadwordEntry {
        std::uint64_t hash;
        std::uint32_t entry;
    };
    std::vector<HeadwordEntry> m_entryOfHeadword;  // by hash, and among equal headwords the first
    std::vector<std::uint64_t> m_foldedHeadwords;  // sorted
    TitleAffixes m_affixes;
    std::vector<Ref> m_cleanTitles;  // each page's title without the site's affixes
};

}  // namespace folion::keys
