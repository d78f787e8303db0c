#include "mdx/Block.h"

#include <new>
#include <stdexcept>

#ifdef FOLION_LIBDEFLATE
#include <libdeflate.h>
#endif

namespace folion::mdx {

namespace {

// Level 1: level 6 packs text about a fifth smaller, but takes three times as long, which more
// than doubled the time of a run with --mdx on a documentation tree. libdeflate's level 1 packs
// tighter than zlib's, in a sixth of the time.
constexpr int kLevel = 1;
constexpr std::size_t kOutChunk = 1 << 16;
constexpr char kZlibType[4] = {2, 0, 0, 0};
// After a sync flush, ending the stream adds an empty final block (2 bytes) and the adler32
// trailer (4 bytes).
constexpr std::uint64_t kFinishBytes = 6;

void Expect(int status) {
    if (status == Z_MEM_ERROR) throw std::bad_alloc();
}

}  // namespace

void AppendU16(std::string& out, std::uint16_t value) {
    out += static_cast<char>(value >> 8);
    out += static_cast<char>(value & 0xFF);
}

void AppendU32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

void AppendU64(std::string& out, std::uint64_t value) {
    for (int shift = 56; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

std::uint32_t Adler32(std::string_view bytes) {
    uLong adler = adler32(0, nullptr, 0);
    // zlib takes at most 4 GiB at a time.
    while (!bytes.empty()) {
        auto piece = static_cast<uInt>(std::min<std::size_t>(bytes.size(), 1u << 30));
        adler = adler32(adler, reinterpret_cast<const Bytef*>(bytes.data()), piece);
        bytes.remove_prefix(piece);
    }
    return static_cast<std::uint32_t>(adler);
}

namespace {

#ifdef FOLION_LIBDEFLATE

// One compressor per thread, made once: making one costs more than a block.
std::size_t CompressInto(std::string_view plain, char* out, std::size_t room) {
    struct Compressor {
        libdeflate_compressor* handle = libdeflate_alloc_compressor(kLevel);
        ~Compressor() { libdeflate_free_compressor(handle); }
    };
    thread_local Compressor compressor;
    if (compressor.handle == nullptr) throw std::bad_alloc();
    std::size_t size =
        libdeflate_zlib_compress(compressor.handle, plain.data(), plain.size(), out, room);
    if (size == 0) throw std::bad_alloc();  // the bound was too small: cannot happen
    return size;
}

std::size_t CompressBound(std::size_t plainSize) {
    return libdeflate_zlib_compress_bound(nullptr, plainSize);
}

#else

std::size_t CompressInto(std::string_view plain, char* out, std::size_t room) {
    auto size = static_cast<uLongf>(room);
    Expect(compress2(reinterpret_cast<Bytef*>(out), &size,
                     reinterpret_cast<const Bytef*>(plain.data()), static_cast<uLong>(plain.size()),
                     kLevel));
    return size;
}

std::size_t CompressBound(std::size_t plainSize) {
    return compressBound(static_cast<uLong>(plainSize));
}

#endif

}  // namespace

std::string CompressedBlock(std::string_view plain) {
    std::string block(kZlibType, sizeof kZlibType);
    std::size_t bound = CompressBound(plain.size());
    block.resize(kBlockHeaderSize + bound);
    block.resize(kBlockHeaderSize + CompressInto(plain, block.data() + kBlockHeaderSize, bound));
    // The zlib stream ends with the adler32 of the plain bytes, big-endian: the header repeats
    // it rather than reading the bytes a second time.
    block.replace(4, 4, block, block.size() - 4, 4);
    return block;
}

std::string PlainOfBlock(std::string_view stored, std::size_t plainSize) {
    std::string plain(plainSize, '\0');
    auto size = static_cast<uLongf>(plainSize);
    int status = uncompress(reinterpret_cast<Bytef*>(plain.data()), &size,
                            reinterpret_cast<const Bytef*>(stored.data() + kBlockHeaderSize),
                            static_cast<uLong>(stored.size() - kBlockHeaderSize));
    Expect(status);
    if (status != Z_OK || size != plainSize)
        throw std::logic_error("a block does not inflate to its plain size");
    return plain;
}

StreamingBlock::StreamingBlock(OutputFile& file) : m_file(file), m_out(kOutChunk, '\0') {
    Expect(deflateInit(&m_stream, kLevel));
}

StreamingBlock::~StreamingBlock() { deflateEnd(&m_stream); }

void StreamingBlock::Begin() {
    Expect(deflateReset(&m_stream));
    m_start = m_file.Offset();
    m_plainSize = 0;
    m_open = true;
    // The adler32 is filled in when the block ends.
    m_file.Write(std::string_view(kZlibType, sizeof kZlibType));
    m_file.Write(std::string_view("\0\0\0\0", 4));
}

void StreamingBlock::Deflate(int flush) {
    for (;;) {
        m_stream.next_out = reinterpret_cast<Bytef*>(m_out.data());
        m_stream.avail_out = static_cast<uInt>(m_out.size());
        int status = deflate(&m_stream, flush);
        Expect(status);
        std::size_t produced = m_out.size() - m_stream.avail_out;
        m_file.Write(std::string_view(m_out.data(), produced));
        if (flush == Z_FINISH ? status == Z_STREAM_END
                              : m_stream.avail_in == 0 && m_stream.avail_out != 0)
            return;
    }
}

void StreamingBlock::Add(std::string_view plain) {
    while (!plain.empty()) {
        auto piece = static_cast<uInt>(std::min<std::size_t>(plain.size(), 1u << 30));
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
        m_stream.avail_in = piece;
        Deflate(Z_NO_FLUSH);
        m_plainSize += piece;
        plain.remove_prefix(piece);
    }
}

std::uint64_t StreamingBlock::StoredSizeIfEndedNow() {
    Deflate(Z_SYNC_FLUSH);
    return m_file.Offset() - m_start + kFinishBytes;
}

std::uint64_t StreamingBlock::Finish() {
    Deflate(Z_FINISH);
    m_open = false;
    // The zlib stream ends with the adler32 of the plain bytes too: the header repeats it.
    std::string adler;
    AppendU32(adler, static_cast<std::uint32_t>(m_stream.adler));
    m_file.PatchAt(m_start + 4, adler);
    return m_file.Offset() - m_start;
}

}  // namespace folion::mdx
