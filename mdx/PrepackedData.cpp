#include "mdx/PrepackedData.h"

#include <chrono>
#include <string>
#include <string_view>
#include <unordered_map>

#include "mdx/Files.h"
#include "mdx/SortKey.h"
#include "platform/FileSystem.h"

namespace folion::mdx {

namespace {

// Unwinds the writing when the blocks are no longer wanted.
struct WritingStopped {};

// One thread reads the files and one compresses: the run keeps the other core.
constexpr unsigned kCompressingThreads = 1;

// Whether the key is that of a file in a subfolder of the data folder: a "\" after its first.
bool InSubfolder(std::string_view key) {
    for (std::size_t i = 2; i + 1 < key.size(); i += 2) {
        if (key[i] == '\\' && key[i + 1] == '\0') return true;
    }
    return false;
}

// The keys of the files at the top of `folder`. Names only: the run waits for them.
std::unordered_set<std::string> KeysOfFilesIn(const WideText& folder) {
    std::vector<platform::FolderEntry> entries;
    platform::fileSystem().listFolder(folder.view(), entries);
    std::unordered_set<std::string> keys;
    for (const platform::FolderEntry& entry : entries) {
        if (!entry.isDirectory) keys.insert(DataKey(WideText(entry.name)));
    }
    return keys;
}

}  // namespace

PrepackedData::PrepackedData(PlannedData plan, WideText scratchPath)
    : m_heldBefore(KeysOfFilesIn(plan.folder)),
      m_scratchPath(std::move(scratchPath)),
      m_scratch({m_scratchPath}),
      m_writer([this, plan = std::move(plan)]() mutable { Write(std::move(plan)); }) {}

PrepackedData::~PrepackedData() {
    m_stopping = true;
    m_writer.join();
}

// The files the data folder will hold after the run: those it held when the plan came, and the
// planned ones, which replace any of the same name. The run is copying by now: a file at the top
// of the folder that was not there then is a planned one, or a copy still in the making under a
// name of the run's own. The run never writes into a subfolder.
void PrepackedData::ListFiles(PlannedData plan) {
    std::vector<KeyEntry> held = ListDataFiles(plan.folder, m_files, [](const BuildProblem&) {});
    std::unordered_map<std::string, std::size_t> byKey;
    for (KeyEntry& entry : held) {
        if (!InSubfolder(entry.key) && !m_heldBefore.contains(entry.key)) continue;
        byKey.emplace(entry.key, m_keys.size());
        m_keys.push_back(std::move(entry));
    }
    for (PlannedDataFile& file : plan.files) {
        platform::FileInfo info;
        platform::OsError error = platform::fileSystem().fileInfo(file.source.view(), info);
        std::uint64_t size = info.size;
        // An empty file is left out of the .mdd; one that cannot be read will not be copied.
        if (error != 0 || size == 0 || info.kind != platform::FileKind::Regular) continue;
        m_packedSources.push_back({file.source, size, info.modified});
        std::string key = DataKey(file.name);
        auto [at, isNew] = byKey.emplace(key, m_keys.size());
        if (isNew) {
            m_keys.push_back({key, MddSortKey((u"\\" + file.name).view()), size, m_files.size()});
            m_files.push_back({std::move(file.source), size});
        } else {
            KeyEntry& entry = m_keys[at->second];
            entry.recordSize = size;
            m_files[entry.origin] = {std::move(file.source), size};
        }
    }
}

void PrepackedData::Write(PlannedData plan) {
    try {
        ListFiles(std::move(plan));
        SortKeys(m_keys);
        DataFileRecords records(m_files);
        m_blocks = WriteRecordBlocks(
            m_scratchPath, m_keys, records,
            [this] {
                if (m_stopping || m_dropped) throw WritingStopped{};
            },
            kCompressingThreads);
        m_written = true;
        // Only the keys and sizes are compared after the run, which is still growing its lists.
        std::vector<DataFile>().swap(m_files);
        for (KeyEntry& key : m_keys)
            std::string().swap(key.sortKey);
    } catch (...) {
        // Whatever went wrong, the build packs the data folder after the run instead, and
        // reports it from there.
    }
    {
        std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_changed.notify_all();
}

bool PrepackedData::Take(const std::vector<KeyEntry>& keys, std::vector<RecordBlockSize>& blocks,
                         const std::function<void()>& checkForStop) {
    {
        std::unique_lock lock(m_mutex);
        while (!m_changed.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_done; }))
            checkForStop();
    }
    if (!m_written || m_dropped || keys.size() != m_keys.size()) return false;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].key != m_keys[i].key || keys[i].recordSize != m_keys[i].recordSize)
            return false;
    }
    if (!SourcesUnchanged()) return false;
    blocks = m_blocks;
    return true;
}

// A file written to after its blocks were, at any size: its copy in the data folder may hold
// the newer bytes.
bool PrepackedData::SourcesUnchanged() const {
    for (const PackedSource& source : m_packedSources) {
        platform::FileInfo info;
        if (platform::fileSystem().fileInfo(source.path.view(), info) != 0 ||
            info.size != source.size || info.modified != source.modified)
            return false;
    }
    return true;
}

}  // namespace folion::mdx
