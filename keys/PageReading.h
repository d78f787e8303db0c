// What one entry's page offers the keys: its headings, defined terms and anchors, where its
// anchors need a twin that readers scroll to, and, for a page that reads as the site's own index,
// the terms it lists and where they lead.
//
// A page here is an entry of the dictionary source text: its headword and its body, UTF-8, with
// links to other entries written "entry://Headword#anchor".
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keys/TextStore.h"

namespace folion::keys {

// The rules that make keys, strongest first: the order of a hit list.
enum class KeyRule : std::uint8_t {
    Title,    // the page's title, cleaned
    Heading,  // a heading with an anchor
    Term,     // a defined term (<dt>) with an anchor
    Index,    // an entry of the site's own index page
    Word,     // an anchor spelled as a word, a <dfn> or glossary term
};

// A key that leads to a place in the page itself: views as PageFacts::anchors are.
struct PageKey {
    KeyRule rule = KeyRule::Heading;
    std::string_view text;
    std::string_view anchor;    // empty: the top of the page
    std::string_view label;     // what the key names, shown in a hit list
    bool firstHeading = false;  // the page's first heading with an anchor
};

// A link from a page to an entry, as written after "entry://", decoded: the headword and the
// anchor are split only once the headwords are known, since a headword may hold "#". A view as
// PageFacts::anchors are.
struct EntryLink {
    std::string_view target;
};

// A key that an index page gives another page: views as PageFacts::anchors are.
struct IndexKey {
    std::string_view text;
    std::string_view label;
    EntryLink link;
};

// An <a name="id"></a> to put in front of the element at `at` (the offset in the body).
struct AnchorTwin {
    std::size_t at = 0;
    std::string_view id;  // a view as PageFacts::anchors are
};

// The room the facts take at a time for their own texts: little for a page, an index's terms
// in a few pieces.
inline constexpr std::size_t kOwnTextsPiece = 16 << 10;

struct PageFacts {
    std::vector<PageKey> keys;
    std::vector<IndexKey> indexKeys;  // only when the page reads as an index
    std::vector<AnchorTwin> twins;
    // Every anchor of the page (ids, names of <a>), in order: some spell words. Views of the
    // body where it holds them as they are (nearly always), else of ownTexts: valid as long as
    // both the body and the facts.
    std::vector<std::string_view> anchors;
    // What the views of the facts show that the body does not hold as it is: the anchors and
    // links written otherwise than they read (a reference in them), the keys' cleaned texts, an
    // index's terms and labels.
    TextStore ownTexts{kOwnTextsPiece};
    // Where the page's own content begins: the anchor of its first <h1>, else of its first
    // heading, that has one; and whether little enough comes before it that a reader sent to
    // the top of the page sees it (pages that begin with a long menu or table of contents do
    // not show their heading at the top).
    std::string mainAnchor;
    bool mainAtTop = false;
    // The page only sends the reader on (a meta refresh, or a body of one link): where to.
    std::optional<EntryLink> sendsTo;
    // An entry of extra keys that an earlier build wrote into the source text: neither a page
    // nor a target.
    bool isKeyEntry = false;
};

// Reads an entry. `mayBeIndex`: its title says it is an index, so its lists are read as one.
// An index must link to at least `kIndexLinks` places in other pages; a page that does not keeps no
// index keys.
PageFacts ReadPage(std::string_view headword, std::string_view body, bool mayBeIndex);

inline constexpr std::size_t kIndexLinks = 100;
// The most visible text before a page's main heading for the top of the page to show it.
inline constexpr std::size_t kMostTextAboveTop = 400;

// True when a title names an index: the word "Index" (any letter case) or "索引".
bool TitleSaysIndex(std::string_view title);

// The body with each twin written in front of its element.
std::string WithAnchorTwins(std::string_view body, const std::vector<AnchorTwin>& twins);
// The same in the body itself, whose twins may be views of it: a page's body may be megabytes,
// and a copy of it takes fresh memory, which costs more than moving its bytes where they are.
void AddAnchorTwins(std::string& body, const std::vector<AnchorTwin>& twins);

// How an extra key's entry begins, so that a build that meets one in the source text knows it.
inline constexpr std::string_view kKeyEntryStart = "<div class=\"folion-keys\">";
inline constexpr std::string_view kLinkEntryStart = "@@@LINK=";

}  // namespace folion::keys
