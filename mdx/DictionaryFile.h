// One dictionary file, .mdx or .mdd: the header, the keys in MDict's order with the index of
// their blocks, and the records in the same order in compressed blocks.
//
// Only the keys are held in memory. The records are streamed from their source into record
// blocks in a scratch file, because the index of those blocks (their sizes once compressed)
// comes before them in the file; the scratch file is then copied in behind the index.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mdx/Block.h"
#include "text/WideText.h"

namespace folion::mdx {

inline constexpr std::uint64_t kKeyBlockTarget = 32 * 1024;
inline constexpr std::uint64_t kRecordBlockTarget = 64 * 1024;
// A group of records up to this size is compressed in memory; a bigger one is streamed.
inline constexpr std::uint64_t kLargestGroupInMemory = 4 << 20;

struct KeyEntry {
    std::string key;  // in the file's encoding, without its NUL
    std::string sortKey;
    std::uint64_t recordSize = 0;  // the record's plain bytes
    std::uint64_t origin = 0;      // where its record comes from, for the record source
};

class RecordSink {
public:
    virtual ~RecordSink() = default;
    virtual void Add(std::string_view bytes) = 0;
};

// Gives the records. Its AddRecord runs on a thread of its own, one record after the other.
class RecordSource {
public:
    virtual ~RecordSource() = default;
    // Adds exactly entry.recordSize bytes, the record of `entry`, to the sink.
    virtual void AddRecord(const KeyEntry& entry, RecordSink& sink) = 0;

    // A source may have compressed some records already, each as the block that holds it alone:
    // a record of kRecordBlockTarget bytes or more always has a block of its own. Such a record
    // must be no bigger than kLargestGroupInMemory. AddRecord is never asked for it; the writer
    // takes its block instead, on its own thread.
    virtual bool HasStoredBlock(const KeyEntry&) const { return false; }
    virtual std::string StoredBlock(const KeyEntry&) { return {}; }
};

// How many consecutive entries of the given plain sizes go in each block: whole entries up to
// `target` bytes, and an entry bigger than that in a block of its own.
std::vector<std::size_t> SplitIntoBlocks(const std::vector<std::uint64_t>& sizes,
                                         std::uint64_t target);

// Sorts the keys stably, by sort key: the order of the file.
void SortKeys(std::vector<KeyEntry>& keys);

struct RecordBlockSize {
    std::uint64_t stored = 0;
    std::uint64_t plain = 0;
};

// Writes the record blocks of `keys`, sorted, into a scratch file at `scratchPath` and gives
// their sizes; `checkForStop` is called before each record and throws to stop. `threads`
// compress the blocks (0: one per core); the blocks are the same for any number.
std::vector<RecordBlockSize> WriteRecordBlocks(const WideText& scratchPath,
                                               const std::vector<KeyEntry>& keys,
                                               RecordSource& records,
                                               const std::function<void()>& checkForStop,
                                               unsigned threads = 0);

// Writes the file at `path`: the header, the sorted keys with the index of their blocks, and
// the record blocks that WriteRecordBlocks wrote for the same keys into `scratchPath`.
// `unitSize` is the size of a key's code unit: 1 for UTF-8, 2 for UTF-16LE.
void AssembleDictionaryFile(const WideText& path, const WideText& headerText,
                            const std::vector<KeyEntry>& keys, std::size_t unitSize,
                            const std::vector<RecordBlockSize>& recordBlocks,
                            const WideText& scratchPath);

// Sorts the keys and writes the whole file at `path`, its record blocks through a scratch file
// beside it.
void WriteDictionaryFile(const WideText& path, const WideText& headerText,
                         std::vector<KeyEntry>& keys, std::size_t unitSize, RecordSource& records,
                         const std::function<void()>& checkForStop, unsigned threads = 0);

}  // namespace folion::mdx
