// The titles that links lead to, and the headwords of the run. A link to a page becomes
// "entry://" + that page's first headword, read once per run however many links name the page;
// a headword that an earlier page gave already is reported as a collision. Each title and
// headword is held once: a page's title is most often the headword it gave too.
//
// Both of the run's threads look titles up; the headwords are given on the run's own thread, in
// the order of the pages. A page's title is the same whichever finds it first: its first
// headword, read from its head, or given by its entry.
#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "convert/PageOpener.h"
#include "convert/RunReporter.h"
#include "convert/SourceTree.h"
#include "platform/platform.h"
#include "text/WideText.h"

namespace folion {

// The title of a page that cannot be read, as its links show it.
inline constexpr char16_t kNoTitle[] = u"None";

class TitleIndex {
public:
    TitleIndex(SourceTree& tree, RunReporter& reporter, const platform::CodePage& nameCodePage)
        : m_tree(tree), m_reporter(reporter), m_nameCodePage(nameCodePage) {}

    // The first headword of the entry of the page at `path`, opened by `pages` when it must be
    // read; kNoTitle when it cannot be opened.
    WideText LookupTitle(const WideText& path, PageOpener& pages);
    // The same; null when the page cannot be opened.
    const WideText* FindTitle(const WideText& path, PageOpener& pages);
    // The same for a path whose index in the tree is known: `listed`, or none for a path the
    // walk did not list.
    const WideText* FindTitle(const WideText& path, std::optional<std::size_t> listed,
                              PageOpener& pages);

    // The page listed at `index`, at `pagePath`, gave `headword` in its entry: its first one is
    // the title its links lead to, and one that an earlier page gave is a collision.
    void AddHeadword(const WideText& headword, std::size_t index, const WideText& pagePath);
    // The page listed at `index` gave `headword`, ahead of its turn: when it is its first, it is
    // the title its links lead to. AddHeadword follows in the page's turn.
    void NoteTitle(const WideText& headword, std::size_t index);

private:
    std::optional<const WideText*>& ListedTitle(std::size_t index);

    SourceTree& m_tree;
    RunReporter& m_reporter;
    platform::CodePage m_nameCodePage;
    // Every title and headword of the run, with the index in the tree of the page that last
    // gave it as a headword, or kNotAHeadword.
    static constexpr std::size_t kNotAHeadword = static_cast<std::size_t>(-1);
    std::unordered_map<WideText, std::size_t, WideTextHash> m_headwords;
    // The first headwords of the pages that links name, in m_headwords; null for a page that
    // cannot be read, nothing for one not looked up yet. A listed page is known by its index in
    // the tree, which costs far less than its path in a large tree; any other by its path.
    std::vector<std::optional<const WideText*>> m_listedTitles;
    std::unordered_map<WideText, std::optional<WideText>, WideTextHash> m_otherTitles;
    // Over the tables; never held while a page is read.
    std::mutex m_mutex;
};

}  // namespace folion
