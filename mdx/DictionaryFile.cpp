#include "mdx/DictionaryFile.h"

#include <algorithm>
#include <future>
#include <stdexcept>

#include "mdx/BlockCompressor.h"
#include "mdx/Header.h"
#include "mdx/RecordPipeline.h"
#include "platform/platform.h"

namespace folion::mdx {

namespace {

// Consecutive records that fill one record block: whole records up to the target, and a bigger
// record alone.
struct RecordGroup {
    std::size_t firstKey = 0;
    std::size_t keys = 0;
    std::uint64_t plainSize = 0;
};

// A group no bigger than kLargestGroupInMemory is read into memory and compressed whole on a
// worker thread; a bigger one (a large data file) streams through the calling thread, with zlib,
// which is slower.
// The plain bytes of the groups read ahead but not yet written, whatever their number: a few
// big data files in a row must not hold several of them at once.
constexpr std::uint64_t kMostPlainInFlight = 4 << 20;
// From this many keys on, SortKeys sorts them on two cores.
constexpr std::size_t kSortedInHalves = 1 << 14;
// How much of a streamed record passes between two questions whether to stop.
constexpr std::uint64_t kStreamedPiece = 1 << 20;

std::vector<RecordGroup> GroupRecords(const std::vector<KeyEntry>& keys) {
    std::vector<std::uint64_t> sizes;
    sizes.reserve(keys.size());
    for (const KeyEntry& entry : keys)
        sizes.push_back(entry.recordSize);
    std::vector<RecordGroup> groups;
    std::size_t first = 0;
    for (std::size_t count : SplitIntoBlocks(sizes, kRecordBlockTarget)) {
        RecordGroup group{first, count, 0};
        for (std::size_t i = first; i < first + count; ++i)
            group.plainSize += sizes[i];
        groups.push_back(group);
        first += count;
    }
    return groups;
}

// Writes the record blocks into `scratch` and gives the size of each.
//
// Each group of records is compressed alone, on the machine's cores, and becomes a block of its
// own when it may end there. GoldenDict 1.5.0 decides whether a record lies in the block it has
// at hand by comparing the record's plain offset with the stored end of that block. It finds the
// right block only while, at every block end, the stored bytes so far are no more than the plain
// bytes so far. A group that would break that (pictures, which do not compress) opens a block
// that takes the next groups too, until the block may end. Which blocks end where depends only
// on the records, never on the threads, so the file is the same on any machine.
std::vector<RecordBlockSize> WriteBlocksInto(OutputFile& scratch, const std::vector<KeyEntry>& keys,
                                             RecordSource& records,
                                             const std::function<void()>& checkForStop,
                                             unsigned threads) {
    std::vector<RecordGroup> groups = GroupRecords(keys);
    std::vector<RecordBlockSize> blocks;
    RecordBlockSize total;
    auto close = [&](std::uint64_t stored, std::uint64_t plain) {
        blocks.push_back({stored, plain});
        total.stored += stored;
        total.plain += plain;
    };
    auto mayEnd = [&total](std::uint64_t stored, std::uint64_t plain) {
        return total.stored + stored <= total.plain + plain;
    };
    RecordPipeline pipeline(keys, records);
    StreamingBlock block(scratch);
    BlockCompressor compressor(threads);
    auto inMemory = [](const RecordGroup& group) {
        return group.plainSize <= kLargestGroupInMemory;
    };
    // Reads the groups ahead into the compressor, up to the next that streams.
    std::size_t submitted = 0;
    std::uint64_t plainInFlight = 0;
    auto submitAhead = [&] {
        while (submitted < groups.size() && inMemory(groups[submitted]) &&
               compressor.InFlight() < compressor.Capacity() &&
               (compressor.InFlight() == 0 ||
                plainInFlight + groups[submitted].plainSize <= kMostPlainInFlight)) {
            const RecordGroup& group = groups[submitted++];
            plainInFlight += group.plainSize;
            if (records.HasStoredBlock(keys[group.firstKey])) {
                if (group.keys != 1)
                    throw std::logic_error("a record compressed alone shares its block");
                checkForStop();
                compressor.SubmitCompressed({{}, records.StoredBlock(keys[group.firstKey])});
                continue;
            }
            std::string plain;
            plain.reserve(group.plainSize);
            for (std::size_t i = group.firstKey; i < group.firstKey + group.keys; ++i) {
                checkForStop();
                pipeline.MoveInto(plain, keys[i].recordSize);
            }
            compressor.Submit(std::move(plain));
        }
    };

    for (std::size_t g = 0; g < groups.size(); ++g) {
        const RecordGroup& group = groups[g];
        bool last = g + 1 == groups.size();
        if (inMemory(group)) {
            submitAhead();
            CompressedRecords compressed = compressor.TakeOldest();
            plainInFlight -= group.plainSize;
            if (!block.IsOpen() && (last || mayEnd(compressed.stored.size(), group.plainSize))) {
                scratch.Write(compressed.stored);
                close(compressed.stored.size(), group.plainSize);
                continue;
            }
            // A block that must stay open takes the plain bytes; a record that came compressed
            // gives them back.
            if (compressed.plain.size() != group.plainSize)
                compressed.plain = PlainOfBlock(compressed.stored, group.plainSize);
            if (!block.IsOpen()) block.Begin();
            block.Add(compressed.plain);
        } else {
            // Every group before this one has been taken: the records come next in the pipeline.
            submitted = g + 1;
            if (!block.IsOpen()) block.Begin();
            // A data file of any size passes here: a stop is heard within it too.
            for (std::size_t i = group.firstKey; i < group.firstKey + group.keys; ++i) {
                for (std::uint64_t left = keys[i].recordSize; left > 0;) {
                    checkForStop();
                    std::uint64_t piece = std::min(left, kStreamedPiece);
                    pipeline.MoveInto(block, piece);
                    left -= piece;
                }
            }
        }
        if (last || mayEnd(block.StoredSizeIfEndedNow(), block.PlainSize())) {
            std::uint64_t plain = block.PlainSize();
            close(block.Finish(), plain);
        }
    }
    return blocks;
}

// The key blocks, and the index of them that MDict binary-searches: each block's entry count,
// first and last key, and sizes.
struct KeySection {
    std::uint64_t blockCount = 0;
    std::string index;   // plain
    std::string blocks;  // stored
};

KeySection BuildKeySection(const std::vector<KeyEntry>& keys, std::size_t unitSize) {
    std::vector<std::uint64_t> sizes;
    sizes.reserve(keys.size());
    for (const KeyEntry& entry : keys)
        sizes.push_back(8 + entry.key.size() + unitSize);
    KeySection section;
    std::string nul(unitSize, '\0');
    std::uint64_t recordOffset = 0;
    std::size_t first = 0;
    for (std::size_t count : SplitIntoBlocks(sizes, kKeyBlockTarget)) {
        std::string plain;
        for (std::size_t i = first; i < first + count; ++i) {
            AppendU64(plain, recordOffset);
            plain += keys[i].key;
            plain += nul;
            recordOffset += keys[i].recordSize;
        }
        std::string stored = CompressedBlock(plain);
        const std::string& firstKey = keys[first].key;
        const std::string& lastKey = keys[first + count - 1].key;
        AppendU64(section.index, count);
        AppendU16(section.index, static_cast<std::uint16_t>(firstKey.size() / unitSize));
        section.index += firstKey + nul;
        AppendU16(section.index, static_cast<std::uint16_t>(lastKey.size() / unitSize));
        section.index += lastKey + nul;
        AppendU64(section.index, stored.size());
        AppendU64(section.index, plain.size());
        section.blocks += stored;
        ++section.blockCount;
        first += count;
    }
    return section;
}

void AppendFile(OutputFile& out, const WideText& path) {
    platform::OsError error = 0;
    InputFile in(path, error);
    if (error != 0) FailWith(BuildProblemKind::SourceUnreadable, path, error);
    std::string buffer(1 << 20, '\0');
    while (std::size_t got = in.Read(buffer.data(), buffer.size()))
        out.Write(std::string_view(buffer.data(), got));
}

}  // namespace

std::vector<std::size_t> SplitIntoBlocks(const std::vector<std::uint64_t>& sizes,
                                         std::uint64_t target) {
    std::vector<std::size_t> counts;
    std::uint64_t filled = 0;
    for (std::uint64_t size : sizes) {
        if (counts.empty() || (filled > 0 && filled + size > target)) {
            counts.push_back(0);
            filled = 0;
        }
        ++counts.back();
        filled += size;
    }
    return counts;
}

void SortKeys(std::vector<KeyEntry>& keys) {
    // Sorted as numbers where they can be: a sort key's first eight bytes as one big-endian
    // number order keys as their bytes do, and most keys differ there; only keys alike that far
    // compare the rest. Equal keys keep their order, by their number.
    struct Item {
        std::uint64_t prefix;
        std::uint32_t index;
    };
    std::vector<Item> items(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        std::uint64_t prefix = 0;
        const std::string& sortKey = keys[i].sortKey;
        for (std::size_t b = 0; b < 8; ++b) {
            auto byte = b < sortKey.size() ? static_cast<unsigned char>(sortKey[b]) : 0u;
            prefix = (prefix << 8) | byte;
        }
        items[i] = {prefix, static_cast<std::uint32_t>(i)};
    }
    auto before = [&keys](const Item& a, const Item& b) {
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        if (int order = keys[a.index].sortKey.compare(keys[b.index].sortKey)) return order < 0;
        return a.index < b.index;
    };
    // Many keys (the keys people type) are sorted in two halves at the same time, then merged:
    // the order is one and the same, no two items being equal.
    auto middle = items.begin() + static_cast<std::ptrdiff_t>(items.size() / 2);
    if (items.size() >= kSortedInHalves && platform::usableCores() > 1) {
        std::future<void> second =
            std::async(std::launch::async, [&] { std::sort(middle, items.end(), before); });
        std::sort(items.begin(), middle, before);
        second.get();
        std::inplace_merge(items.begin(), middle, items.end(), before);
    } else {
        std::sort(items.begin(), items.end(), before);
    }
    // The keys go to their places cycle by cycle, in the room they have: a second array of them
    // would be as big again.
    for (std::size_t start = 0; start < items.size(); ++start) {
        if (items[start].index == start) continue;
        KeyEntry first = std::move(keys[start]);
        std::size_t at = start;
        for (std::size_t from = items[at].index; from != start; from = items[at].index) {
            keys[at] = std::move(keys[from]);
            items[at].index = static_cast<std::uint32_t>(at);
            at = from;
        }
        keys[at] = std::move(first);
        items[at].index = static_cast<std::uint32_t>(at);
    }
}

std::vector<RecordBlockSize> WriteRecordBlocks(const WideText& scratchPath,
                                               const std::vector<KeyEntry>& keys,
                                               RecordSource& records,
                                               const std::function<void()>& checkForStop,
                                               unsigned threads) {
    OutputFile scratch(scratchPath);
    std::vector<RecordBlockSize> blocks =
        WriteBlocksInto(scratch, keys, records, checkForStop, threads);
    scratch.Close();
    return blocks;
}

namespace {

void WriteFileWith(const WideText& path, const WideText& headerText, std::size_t keyCount,
                   const KeySection& keySection, const std::vector<RecordBlockSize>& recordBlocks,
                   const WideText& scratchPath) {
    std::string storedIndex = CompressedBlock(keySection.index);

    OutputFile out(path);
    out.Write(StoredHeader(headerText));
    std::string preamble;
    AppendU64(preamble, keySection.blockCount);
    AppendU64(preamble, keyCount);
    AppendU64(preamble, keySection.index.size());
    AppendU64(preamble, storedIndex.size());
    AppendU64(preamble, keySection.blocks.size());
    AppendU32(preamble, Adler32(preamble));
    out.Write(preamble);
    out.Write(storedIndex);
    out.Write(keySection.blocks);

    std::string recordIndex;
    std::uint64_t storedTotal = 0;
    for (const RecordBlockSize& block : recordBlocks) {
        AppendU64(recordIndex, block.stored);
        AppendU64(recordIndex, block.plain);
        storedTotal += block.stored;
    }
    std::string recordPreamble;
    AppendU64(recordPreamble, recordBlocks.size());
    AppendU64(recordPreamble, keyCount);
    AppendU64(recordPreamble, recordIndex.size());
    AppendU64(recordPreamble, storedTotal);
    out.Write(recordPreamble);
    out.Write(recordIndex);
    AppendFile(out, scratchPath);
    out.Close();
}

}  // namespace

void AssembleDictionaryFile(const WideText& path, const WideText& headerText,
                            const std::vector<KeyEntry>& keys, std::size_t unitSize,
                            const std::vector<RecordBlockSize>& recordBlocks,
                            const WideText& scratchPath) {
    WriteFileWith(path, headerText, keys.size(), BuildKeySection(keys, unitSize), recordBlocks,
                  scratchPath);
}

void WriteDictionaryFile(const WideText& path, const WideText& headerText,
                         std::vector<KeyEntry>& keys, std::size_t unitSize, RecordSource& records,
                         const std::function<void()>& checkForStop, unsigned threads) {
    SortKeys(keys);
    WideText scratchPath = path + u".records";
    OwnFiles scratch({scratchPath});
    // The key blocks need the keys alone: they are compressed while the records are, rather
    // than after them. A dictionary of many keys (the keys people type) has many key blocks.
    std::future<KeySection> keySection = std::async(
        std::launch::async, [&keys, unitSize] { return BuildKeySection(keys, unitSize); });
    std::vector<RecordBlockSize> recordBlocks =
        WriteRecordBlocks(scratchPath, keys, records, checkForStop, threads);
    WriteFileWith(path, headerText, keys.size(), keySection.get(), recordBlocks, scratchPath);
}

}  // namespace folion::mdx
