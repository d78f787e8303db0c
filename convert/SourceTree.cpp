/*
 * Lists folders and files in the order they are added and finds a file again by its path or,
 * failing that, by its identity on disk. IndexOf uses the tables that AddFolder and AddFile fill;
 * FindIndex tries it first and turns to the disk only when it misses. The identity table is built
 * once, so all files must be added before the first lookup that needs it.
 */
#include "convert/SourceTree.h"

#include "convert/References.h"
#include "platform/FileSystem.h"

namespace folion {

namespace {

WideText JoinPath(const WideText& folder, const WideText& name) {
    return folder.endsWith(u"\\") ? folder + name : folder + u"\\" + name;
}

}  // namespace

std::int32_t SourceTree::AddFolder(const WideText& path) {
    auto index = static_cast<std::int32_t>(m_folders.size());
    m_folders.push_back(path);
    m_folderIndex.try_emplace(path.units(), index);
    return index;
}

void SourceTree::AddFile(std::int32_t folder, const WideText& name, platform::FileKind kind) {
    File file;
    file.folder = folder;
    file.name = name;
    file.kind = kind;
    file.isPage = NamesPage(name);
    m_files.push_back(std::move(file));
    // The key's view must come from the stored file, not from the parameter `name`, whose text may
    // be gone after the call.
    m_byPath.emplace(FileKey{folder, m_files.back().name.view()}, m_files.size() - 1);
}

WideText SourceTree::PathOf(const File& file) const {
    return JoinPath(m_folders[static_cast<std::size_t>(file.folder)], file.name);
}

std::optional<std::size_t> SourceTree::IndexOf(const WideText& path) const {
    // The folder as the walk wrote it: a root keeps its backslash ("C:\\", "\\").
    std::int32_t slash = path.lastIndexOf(u'\\');
    if (slash < 0) return std::nullopt;
    std::u16string_view units = path.view();
    auto folder = m_folderIndex.find(units.substr(0, static_cast<std::size_t>(slash)));
    // For "C:\a.html" the first lookup asks for "C:", which is not how a root is listed; the
    // second keeps the backslash and asks for "C:\".
    if (folder == m_folderIndex.end())
        folder = m_folderIndex.find(units.substr(0, static_cast<std::size_t>(slash) + 1));
    if (folder == m_folderIndex.end()) return std::nullopt;
    auto listed = m_byPath.find(FileKey{folder->second, units.substr(slash + 1)});
    if (listed == m_byPath.end()) return std::nullopt;
    return listed->second;
}

const SourceTree::File* SourceTree::Find(const WideText& path) {
    std::optional<std::size_t> found = FindIndex(path);
    return found ? &m_files[*found] : nullptr;
}

std::optional<std::size_t> SourceTree::FindIndex(const WideText& path) {
    if (std::optional<std::size_t> listed = IndexOf(path)) return listed;
    platform::FileInfo info;
    if (platform::fileSystem().fileInfo(path.view(), info) != 0) return std::nullopt;
    // Held while the table is built and while it is read, so two threads that miss at once build
    // it only once.
    std::lock_guard lock(m_byIdentityMutex);
    if (!m_byIdentity) {
        m_byIdentity.emplace();
        for (std::size_t i = 0; i < m_files.size(); ++i) {
            platform::FileInfo known;
            if (m_files[i].kind != platform::FileKind::Special &&
                platform::fileSystem().fileInfo(PathOf(m_files[i]).view(), known) == 0)
                m_byIdentity->try_emplace(known.identity, i);
        }
    }
    auto same = m_byIdentity->find(info.identity);
    if (same == m_byIdentity->end()) return std::nullopt;
    return same->second;
}

}  // namespace folion
