#include "convert/TitleIndex.h"

#include <algorithm>

#include "convert/PageHead.h"
#include "convert/PageReader.h"
#include "platform/FileSystem.h"

namespace folion {

WideText TitleIndex::LookupTitle(const WideText& path) {
    const WideText* title = FindTitle(path);
    return title != nullptr ? *title : WideText(kNoTitle);
}

// Looked up once per run.
const WideText* TitleIndex::FindTitle(const WideText& path) {
    std::optional<std::size_t> listed = m_tree.IndexOf(path);
    if (listed) {
        if (std::optional<const WideText*> cached = ListedTitle(*listed)) return *cached;
    } else {
        auto cached = m_otherTitles.find(path);
        if (cached != m_otherTitles.end()) return cached->second ? &*cached->second : nullptr;
    }
    std::optional<WideText> title;
    // Only a regular file is opened: a link to a FIFO must not hang the run.
    platform::FileInfo info;
    PageReader reader([this] { m_reporter.CheckForStop(); });
    if (platform::fileSystem().fileInfo(path.view(), info) == 0 &&
        info.kind == platform::FileKind::Regular && m_pages.Open(reader, path)) {
        title = FirstHeadword(reader, path, m_nameCodePage);
        reader.Close();
    }
    if (!listed) {
        std::optional<WideText>& stored = m_otherTitles[path];
        stored = std::move(title);
        return stored ? &*stored : nullptr;
    }
    const WideText* held =
        title ? &m_headwords.try_emplace(std::move(*title), kNotAHeadword).first->first : nullptr;
    ListedTitle(*listed) = held;
    return held;
}

// A link from the page to itself need not read it again: a page saved on one line would be held
// twice.
void TitleIndex::AddHeadword(const WideText& headword, std::size_t index,
                             const WideText& pagePath) {
    auto earlier = m_headwords.try_emplace(headword, kNotAHeadword).first;
    std::optional<const WideText*>& title = ListedTitle(index);
    if (!title) title = &earlier->first;
    if (earlier->second == kNotAHeadword || earlier->second == index) {
        earlier->second = index;
        return;
    }
    m_reporter.Report({ProblemKind::HeadwordCollision, pagePath,
                       m_tree.PathOf(m_tree[earlier->second]), headword});
    // A page that repeats a colliding title is one collision, not one per title line.
    earlier->second = index;
}

// Made on first need, with a place for every listed file: a run without pages keeps none.
std::optional<const WideText*>& TitleIndex::ListedTitle(std::size_t index) {
    if (index >= m_listedTitles.size()) m_listedTitles.resize(std::max(m_tree.Size(), index + 1));
    return m_listedTitles[index];
}

}  // namespace folion
