// The files of the source tree as the walk lists them, in walk order, before anything is
// converted: so that every file's name in the data folder is known before the first page
// points at it, and a link can tell a page of the dictionary from one outside it.
#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/platform.h"
#include "text/WideText.h"

namespace folion {

struct FileIdentityHash {
    std::size_t operator()(const platform::FileIdentity& identity) const noexcept {
        return std::hash<std::uint64_t>()(identity.file * 31 + identity.device);
    }
};

class SourceTree {
public:
    struct File {
        std::int32_t folder = 0;
        WideText name;
        platform::FileKind kind = platform::FileKind::Regular;
        bool isPage = false;
        // For a regular file that is not a page: its name in the data folder, and whether it
        // shares the copy of an earlier file with the same name and bytes.
        WideText dataName;
        bool sharesCopy = false;
        // With --keep-styles, a style sheet: its copy names the files it refers to by their data
        // names, and is written ahead of the other copies.
        bool isStyleSheet = false;
        bool isWritten = false;
        bool copyFailed = false;
        // Some page uses it: its src, a link, a kept style sheet, or what such a sheet names.
        bool isUsed = false;
    };

    // Adds a folder; its files follow with the index this returns.
    std::int32_t AddFolder(const WideText& path);
    void AddFile(std::int32_t folder, const WideText& name, platform::FileKind kind);

    std::size_t Size() const { return m_files.size(); }
    File& operator[](std::size_t index) { return m_files[index]; }
    const File& operator[](std::size_t index) const { return m_files[index]; }
    WideText PathOf(const File& file) const;

    // The index of the file listed at exactly `path`, without looking at the disk.
    std::optional<std::size_t> IndexOf(const WideText& path) const;

    // The listed file that `path` names: the one listed at that path, else the one that is the
    // same file reached another way (another letter case on Windows, a folder link). Null when
    // the walk listed no such file. Both of the run's threads may ask at once.
    const File* Find(const WideText& path);
    // The same, by its index.
    std::optional<std::size_t> FindIndex(const WideText& path);

private:
    // A file by its folder and its name, without a copy of its path: a tree of many files
    // costs little more than their names.
    struct FileKey {
        std::int32_t folder;
        std::u16string_view name;  // the file's own, which a deque never moves
        bool operator==(const FileKey&) const = default;
    };
    struct FileKeyHash {
        std::size_t operator()(const FileKey& key) const noexcept {
            return std::hash<std::u16string_view>()(key.name) * 31 +
                   static_cast<std::size_t>(key.folder);
        }
    };

    std::vector<WideText> m_folders;
    // Looked up by a piece of a path, without a copy of it.
    std::unordered_map<std::u16string, std::int32_t, UnitsHash, UnitsEqual> m_folderIndex;
    std::deque<File> m_files;
    std::unordered_map<FileKey, std::size_t, FileKeyHash> m_byPath;
    // Built on first need: most links name their file exactly as the walk lists it.
    std::optional<std::unordered_map<platform::FileIdentity, std::size_t, FileIdentityHash>>
        m_byIdentity;
    std::mutex m_byIdentityMutex;
};

}  // namespace folion
