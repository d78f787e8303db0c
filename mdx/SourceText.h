// The dictionary source text as every MDX builder reads it: entries of a headword line, body
// lines and a closing "</>" line. The text is UTF-16LE behind FF FE, or UTF-8 with or without
// its mark.
//
// Reading it takes two passes, so that memory never holds the bodies: the first checks the text
// and writes each entry's record to a scratch file in the order of the text; the second reads
// each record back from its place, in whatever order the keys are written. The first pass reads
// the text once, from start to end, so it can follow a text that is still being written.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mdx/BuildProblem.h"
#include "mdx/ExtraKeys.h"
#include "mdx/Files.h"
#include "mdx/RecordText.h"
#include "text/WideText.h"

namespace folion::mdx {

inline constexpr std::size_t kMaxKeyLength = 65535;  // stored as a 16-bit count
inline constexpr std::size_t kLongKeyLength = 255;   // some builders refuse longer keys

// An entry of the text, in a few bytes: its key waits in a scratch file of its own, since memory
// holds a run's lists too while the text is read alongside it.
struct SourceEntry {
    std::uint32_t keySize = 0;
    std::uint64_t recordOffset = 0;  // in the scratch file, when it has no block (below)
    std::uint64_t recordSize = 0;
    // A record big enough for a block of its own is compressed in the first pass already, into
    // a second scratch file: on two cores, a text read alongside the run that writes it is then
    // mostly compressed by the time the run ends. Size 0: not compressed.
    std::uint64_t blockOffset = 0;
    std::uint64_t blockSize = 0;
};

// The bytes of a source text, in order from its first.
class TextBytes {
public:
    virtual ~TextBytes() = default;
    // Up to `size` bytes; fewer only at the end of the text, none past it.
    virtual std::size_t Read(char* buffer, std::size_t size) = 0;
};

// A deque: the entries of a big text grow by pieces, never copied whole to a bigger array.
using SourceEntries = std::deque<SourceEntry>;

class SourceText {
public:
    // Opens the text and checks its mark; a failure ends the build. The records go through a
    // scratch file at `recordsPath`, which the caller removes.
    SourceText(const WideText& path, WideText recordsPath);
    // The same for a text whose bytes come from `bytes`, which must outlive the first pass.
    SourceText(TextBytes& bytes, WideText recordsPath);
    SourceText(const SourceText&) = delete;
    SourceText& operator=(const SourceText&) = delete;
    ~SourceText();

    // The first pass: every entry in the order of the text, each shown to `extraKeys` (when
    // not null) before its record is written. Bad text ends the build with the line at fault;
    // warnings go to `warn`.
    SourceEntries ReadEntries(const std::function<void(const BuildProblem&)>& warn,
                              ExtraKeys* extraKeys = nullptr);
    // The keys of `entries` (which ReadEntries gave), in their order: UTF-8, without the spaces
    // around them. `onKey` takes the entry's index and its key.
    void ReadKeys(const SourceEntries& entries,
                  const std::function<void(std::size_t, std::string_view)>& onKey);
    // The second pass: the record of `entry`, valid until the next call.
    std::string_view Record(const SourceEntry& entry);
    // The block of a record compressed in the first pass (blockSize > 0). Record and
    // StoredBlock may be called on two threads at once.
    std::string StoredBlock(const SourceEntry& entry);

private:
    class FileBytes;
    void ReadMark();

    bool m_wide = false;
    std::unique_ptr<TextBytes> m_ownBytes;
    TextBytes* m_bytes = nullptr;
    std::string m_afterMark;  // the bytes read with the mark that follow it
    WideText m_recordsPath;
    std::unique_ptr<InputFile> m_records;
    WideText m_keysPath;
    WideText m_blocksPath;
    OwnFiles m_scratchFiles;  // the keys and the blocks, removed with the text
    std::unique_ptr<InputFile> m_blocks;
    RecordText m_record;
    // Not a string: a record read back would first be zeroed for nothing.
    std::unique_ptr<char[]> m_readBack;
    std::size_t m_readBackSize = 0;
};

// The key of the entry with a no-break space's alias: plain spaces in their place, trimmed;
// empty when the key has no no-break space (or nothing but them).
std::string AliasKey(std::string_view key);

}  // namespace folion::mdx
