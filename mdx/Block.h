// The compressed blocks that every part of a dictionary file is made of: 4 bytes of type
// (02 00 00 00: zlib), the adler32 of the plain bytes (big-endian), then the zlib stream.
// Readers check the adler32 and the plain size of every block.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <zlib.h>

#include "mdx/Files.h"

namespace folion::mdx {

inline constexpr std::size_t kBlockHeaderSize = 8;

void AppendU16(std::string& out, std::uint16_t value);
void AppendU32(std::string& out, std::uint32_t value);
void AppendU64(std::string& out, std::uint64_t value);
std::uint32_t Adler32(std::string_view bytes);

// A whole block from plain bytes held in memory: the key blocks and their index.
std::string CompressedBlock(std::string_view plain);
// The plain bytes of a whole block made by CompressedBlock, `plainSize` of them.
std::string PlainOfBlock(std::string_view stored, std::size_t plainSize);

// A record block written to a file as its plain bytes come, so that a data file of any size
// passes through in pieces.
class StreamingBlock {
public:
    explicit StreamingBlock(OutputFile& file);
    StreamingBlock(const StreamingBlock&) = delete;
    StreamingBlock& operator=(const StreamingBlock&) = delete;
    ~StreamingBlock();

    // Starts a new block at the end of the file.
    void Begin();
    void Add(std::string_view plain);
    // What the block would take in the file if it ended now: never less than Finish() gives.
    // Pushes the pending output out first, which costs a few bytes, so it is asked only where
    // the block may end.
    std::uint64_t StoredSizeIfEndedNow();
    // Ends the block and gives its size in the file, header included.
    std::uint64_t Finish();
    std::uint64_t PlainSize() const { return m_plainSize; }
    bool IsOpen() const { return m_open; }

private:
    void Deflate(int flush);

    OutputFile& m_file;
    z_stream m_stream{};
    std::string m_out;
    std::uint64_t m_start = 0;
    std::uint64_t m_plainSize = 0;
    bool m_open = false;
};

}  // namespace folion::mdx
