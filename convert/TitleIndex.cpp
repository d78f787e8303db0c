#include "convert/TitleIndex.h"

#include <algorithm>

#include "convert/PageHead.h"
#include "convert/PageReader.h"
#include "platform/FileSystem.h"

namespace folion {

WideText TitleIndex::LookupTitle(const WideText& path, PageOpener& pages) {
    const WideText* title = FindTitle(path, pages);
    return title != nullptr ? *title : WideText(kNoTitle);
}

// Looked up once per run, but for a page that both threads look up at once: both read it, and
// the first to finish keeps what it read, which is what the other read too.
const WideText* TitleIndex::FindTitle(const WideText& path, PageOpener& pages) {
    return FindTitle(path, m_tree.IndexOf(path), pages);
}

const WideText* TitleIndex::FindTitle(const WideText& path, std::optional<std::size_t> listed,
                                      PageOpener& pages) {
    {
        std::lock_guard lock(m_mutex);
        if (listed) {
            if (std::optional<const WideText*> cached = ListedTitle(*listed)) return *cached;
        } else {
            auto cached = m_otherTitles.find(path);
            if (cached != m_otherTitles.end()) return cached->second ? &*cached->second : nullptr;
        }
    }
    std::optional<WideText> title;
    // Only a regular file is opened: a link to a FIFO must not hang the run. The walk has looked
    // at the files it listed already.
    platform::FileInfo info;
    bool regular = listed ? m_tree[*listed].kind == platform::FileKind::Regular
                          : platform::fileSystem().fileInfo(path.view(), info) == 0 &&
                                info.kind == platform::FileKind::Regular;
    PageReader reader([&pages] { pages.Effects().CheckForStop(); });
    if (regular && pages.Open(reader, path)) {
        title = FirstHeadword(reader, path, m_nameCodePage);
        reader.Close();
    }
    std::lock_guard lock(m_mutex);
    if (!listed) {
        auto [stored, added] = m_otherTitles.try_emplace(path, std::move(title));
        return stored->second ? &*stored->second : nullptr;
    }
    std::optional<const WideText*>& cached = ListedTitle(*listed);
    if (!cached) {
        cached = title ? &m_headwords.try_emplace(std::move(*title), kNotAHeadword).first->first
                       : nullptr;
    }
    return *cached;
}

// A link from the page to itself need not read it again: a page saved on one line would be held
// twice.
void TitleIndex::AddHeadword(const WideText& headword, std::size_t index,
                             const WideText& pagePath) {
    std::unique_lock lock(m_mutex);
    auto earlier = m_headwords.try_emplace(headword, kNotAHeadword).first;
    std::optional<const WideText*>& title = ListedTitle(index);
    if (!title) title = &earlier->first;
    if (earlier->second == kNotAHeadword || earlier->second == index) {
        earlier->second = index;
        return;
    }
    Problem collision{ProblemKind::HeadwordCollision, pagePath,
                      m_tree.PathOf(m_tree[earlier->second]), headword};
    // A page that repeats a colliding title is one collision, not one per title line.
    earlier->second = index;
    lock.unlock();
    m_reporter.Report(std::move(collision));
}

void TitleIndex::NoteTitle(const WideText& headword, std::size_t index) {
    std::lock_guard lock(m_mutex);
    std::optional<const WideText*>& title = ListedTitle(index);
    if (!title) title = &m_headwords.try_emplace(headword, kNotAHeadword).first->first;
}

// Made on first need, with a place for every listed file: a run without pages keeps none.
std::optional<const WideText*>& TitleIndex::ListedTitle(std::size_t index) {
    if (index >= m_listedTitles.size()) m_listedTitles.resize(std::max(m_tree.Size(), index + 1));
    return m_listedTitles[index];
}

}  // namespace folion
