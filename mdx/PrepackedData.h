// The records of the .mdd, packed ahead: while the run is still copying the data files.
//
// The run names every file it will copy before it converts anything. Their blocks are written
// then, from the files where they lie in the source tree (and from those the data folder holds
// already), on threads of their own. When the run is over, the build lists the data folder as
// it always does, and takes those blocks only when the folder holds exactly the files they were
// written for, at the same sizes, the run copied every one, and no file was written to in the
// tree since it was packed (a change of the same size too: its time tells); otherwise it packs
// the data folder after the run, as --pack does. Either way the .mdd is the data folder.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "mdx/DataFolder.h"
#include "mdx/DictionaryFile.h"
#include "mdx/Files.h"
#include "text/WideText.h"

namespace folion::mdx {

struct PlannedDataFile {
    WideText source;  // where the run copies it from
    WideText name;    // its name in the data folder
};

// What the run will copy into `folder`. Handed over while no copy is in the making: what the
// folder holds then is complete, and stays unless a planned file replaces it.
struct PlannedData {
    WideText folder;
    std::vector<PlannedDataFile> files;
};

class PrepackedData {
public:
    // Notes what the folder holds now, and starts writing the blocks into a scratch file at
    // `scratchPath`, removed when this ends.
    PrepackedData(PlannedData plan, WideText scratchPath);
    PrepackedData(const PrepackedData&) = delete;
    PrepackedData& operator=(const PrepackedData&) = delete;
    ~PrepackedData();

    // A planned file was not copied: the folder may hold an older file under its name.
    void Drop() { m_dropped = true; }

    // Waits for the blocks. True, with `blocks` set, when they are those of `keys`: the data
    // folder as listed after the run, sorted. `checkForStop` is called while waiting and throws
    // to stop.
    bool Take(const std::vector<KeyEntry>& keys, std::vector<RecordBlockSize>& blocks,
              const std::function<void()>& checkForStop);
    const WideText& ScratchPath() const { return m_scratchPath; }

private:
    void ListFiles(PlannedData plan);
    void Write(PlannedData plan);
    bool SourcesUnchanged() const;

    // The keys of the files that the folder held when the plan came, subfolders aside.
    std::unordered_set<std::string> m_heldBefore;
    // A file of the tree as it was when its blocks were written.
    struct PackedSource {
        WideText path;
        std::uint64_t size;
        std::int64_t modified;
    };
    std::vector<PackedSource> m_packedSources;

    WideText m_scratchPath;
    OwnFiles m_scratch;
    std::atomic<bool> m_dropped = false;
    std::atomic<bool> m_stopping = false;

    // Made by the writing thread, used once it is done.
    std::vector<DataFile> m_files;
    std::vector<KeyEntry> m_keys;
    std::vector<RecordBlockSize> m_blocks;
    bool m_written = false;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_done = false;
    std::thread m_writer;
};

}  // namespace folion::mdx
