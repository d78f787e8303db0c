/*
 * Walks the data folder into two lists, the files and their keys, and later streams each file's
 * bytes as the record of its key. A key's origin is the file's index in the list, so the keys may
 * be sorted but the files must keep their order. Sizes are taken during the walk and checked again
 * when the bytes are read. While listing, a file or folder that cannot be read is reported and
 * passed over; while packing, it ends the build.
 */
#include "mdx/DataFolder.h"

#include <algorithm>

#include "mdx/Files.h"
#include "mdx/SortKey.h"
#include "platform/FileSystem.h"

namespace folion::mdx {

namespace {

constexpr std::size_t kDataChunk = 1 << 20;

struct DataWalk {
    const std::function<void(const BuildProblem&)>& report;
    std::vector<DataFile>& files;
    std::vector<KeyEntry>& keys;
    std::vector<platform::FileIdentity> path;  // the folders from the top down

    void Report(BuildProblemKind kind, const WideText& where, platform::OsError error = 0) {
        BuildProblem problem{kind};
        problem.path = where;
        problem.error = error;
        report(problem);
    }

    void Walk(const WideText& folder, const WideText& relative) {
        std::vector<platform::FolderEntry> entries;
        if (platform::OsError error = platform::fileSystem().listFolder(folder.view(), entries)) {
            Report(BuildProblemKind::DataFolderUnlisted, folder, error);
            return;
        }
        for (const platform::FolderEntry& entry : entries) {
            WideText name(entry.name);
            // A folder given with its closing backslash, such as a drive root, gets no second one.
            WideText path = (folder.endsWith(u"\\") ? folder : folder + u"\\") + name;
            WideText inside = relative.isEmpty() ? name : relative + u"\\" + name;
            if (entry.isDirectory) {
                // Like the conversion's walk: folders whose name begins with a dot are not data.
                if (!entry.name.starts_with(u'.')) WalkSubfolder(path, inside);
            } else if (entry.kind == platform::FileKind::Special) {
                Report(BuildProblemKind::SpecialFileSkipped, path);
            } else {
                AddFile(path, inside);
            }
        }
    }

    void WalkSubfolder(const WideText& folder, const WideText& relative) {
        platform::FileInfo info;
        if (platform::OsError error = platform::fileSystem().fileInfo(folder.view(), info)) {
            Report(BuildProblemKind::DataFolderUnlisted, folder, error);
            return;
        }
        // Only the folders above this one are compared, which is enough to stop an endless walk. A
        // folder reached by two separate routes is listed under both.
        for (const platform::FileIdentity& above : path) {
            if (above == info.identity) {
                Report(BuildProblemKind::DataCycleSkipped, folder);
                return;
            }
        }
        // Pushed before the walk so that links further down are checked against this folder, and
        // popped after it so that its siblings are not.
        path.push_back(info.identity);
        Walk(folder, relative);
        path.pop_back();
    }

    void AddFile(const WideText& path, const WideText& relative) {
        platform::OsError error = 0;
        InputFile file(path, error);
        if (error != 0) {
            Report(BuildProblemKind::DataFileUnreadable, path, error);
            return;
        }
        if (file.Size() == 0) {
            Report(BuildProblemKind::EmptyDataFileSkipped, path);
            return;
        }
        WideText key = u"\\" + relative;
        // The origin is the index the file is about to get, so the key has to be added before the
        // file: the first file of an empty list gets 0.
        keys.push_back({DataKey(relative), MddSortKey(key.view()), file.Size(), files.size()});
        files.push_back({path, file.Size()});
    }
};

}  // namespace

// Keeps a reference to the list, which must outlive this object.
DataFileRecords::DataFileRecords(const std::vector<DataFile>& files)
    : m_files(files), m_buffer(kDataChunk, '\0') {}

void DataFileRecords::AddRecord(const KeyEntry& key, RecordSink& sink) {
    const DataFile& file = m_files[key.origin];
    platform::OsError error = 0;
    InputFile in(file.path, error);
    if (error != 0) FailWith(BuildProblemKind::SourceUnreadable, file.path, error);
    std::uint64_t left = file.size;
    // A file of 2.5 MiB comes in pieces of at most 1 MiB. A short read just lowers what is left,
    // while an early end leaves it above zero. The extra one-byte read after the loop finds a file
    // that has grown.
    while (left > 0) {
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, kDataChunk));
        std::size_t got = in.Read(m_buffer.data(), want);
        if (got == 0) break;
        sink.Add(std::string_view(m_buffer.data(), got));
        left -= got;
    }
    // The keys already hold the size the file had: a file that changed since cannot be packed
    // without leaving every later record misplaced.
    if (left != 0 || in.Read(m_buffer.data(), 1) != 0)
        FailWith(BuildProblemKind::DataFileChanged, file.path, 0);
}

std::string DataKey(const WideText& relative) {
    // The explicit length keeps the zero byte, which would otherwise end the literal. Each unit
    // then follows low byte first, so "a" gives 5C 00 61 00.
    std::string key = std::string("\\\0", 2);
    for (char16_t unit : relative.view()) {
        key += static_cast<char>(unit & 0xFF);
        key += static_cast<char>(unit >> 8);
    }
    return key;
}

std::vector<KeyEntry> ListDataFiles(const WideText& folder, std::vector<DataFile>& files,
                                    const std::function<void(const BuildProblem&)>& report) {
    std::vector<KeyEntry> keys;
    platform::FileInfo info;
    // A path that is missing or is not a folder gives no keys and no report.
    if (platform::fileSystem().fileInfo(folder.view(), info) != 0 ||
        info.kind != platform::FileKind::Folder)
        return keys;
    // The walk starts with the top folder's own identity on the path, so a link back to it is
    // caught too.
    DataWalk walk{report, files, keys, {info.identity}};
    walk.Walk(folder, {});
    return keys;
}

}  // namespace folion::mdx
