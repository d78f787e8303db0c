// The buffered stream under a text file: our own, so that binary and text mode behave the same
// on every OS. In text mode each CR LF pair is delivered as LF and a byte 0x1A ends the file; in
// binary mode bytes pass unchanged. A stream is opened either for reading or for writing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/platform.h"

namespace folion {

class BufferedStream {
public:
    void attach(platform::FileHandle file, bool textMode, bool forWriting);
    void detach();
    // Bytes already buffered are raw, so the mode can change while reading.
    void setTextMode(bool textMode) { m_textMode = textMode; }

    // The byte offset in the file of the next byte to read or write.
    std::int64_t position() const;
    platform::OsError error() const { return m_error; }
    void clearError() { m_error = 0; }

    // Reads up to `count` bytes; fewer at the end of the file or on an error.
    std::size_t read(void* buffer, std::size_t count);
    // Reads bytes into `buffer` up to `max` of them, stopping after the first LF. Returns how
    // many were stored: 0 when nothing was delivered (the end of the file, or an error).
    std::size_t readByteChunk(char* buffer, std::size_t max);
    // Up to `count` bytes ahead, as they lie in the file, without consuming them.
    std::string_view peek(std::size_t count);
    void skip(std::size_t count);

    // For a reader that finds its own way through the buffer (binary mode): the bytes buffered
    // ahead of the read position, valid until the next read. skip() consumes them.
    std::string_view buffered() const { return {bytes() + m_begin, available()}; }
    // The same as whole units, two bytes each in the file's order; a last odd byte is left out.
    std::u16string_view bufferedUnits();
    // One read of the file into the buffer, behind the bytes still buffered: false when it
    // brought nothing (the end of the file, an error, or a full buffer).
    bool readMore();
    // A last odd byte of the file cannot make a unit: a wide reader that meets it drops it, and
    // the file ends there. Kept after an error, which the next read reports.
    void dropOddByte();
    bool textMode() const { return m_textMode; }

    // Writing keeps the bytes until the buffer is full or flush() is called; a failed write
    // shows in error().
    void write(const void* bytes, std::size_t count);
    // Room for `count` bytes at the end of the buffer, for a writer that makes its bytes in
    // place: flushed first when the buffer has less. Null when the buffer is smaller, or the
    // flush failed. wrote() then counts the bytes made there.
    char* writeRoom(std::size_t count);
    void wrote(std::size_t count) { m_end += count; }
    platform::OsError flush();
    // Counts bytes that went to the file past the buffer, so that position() stays true, and
    // hands them to the write tap like the buffered ones.
    void noteWrittenAround(std::string_view bytes);
    // Hands every run of bytes that goes to the file, once it is there, to `tap` too.
    void setWriteTap(std::function<void(std::string_view)> tap) { m_writeTap = std::move(tap); }

    // The buffer's size, in bytes. A page is read once, often only as far as its title: a
    // larger buffer bought nothing. The source text is written in one long run: a quarter of
    // the writes of 64 KB, while the dictionary's feed still holds four pieces at a time.
    static constexpr std::size_t kReadBufferSize = 1 << 16;
    static constexpr std::size_t kWriteBufferSize = 1 << 18;

private:
    char* bytes() const { return reinterpret_cast<char*>(m_buffer.get()); }
    std::size_t available() const { return m_end - m_begin; }
    bool fill();
    int getTextByte();

    platform::FileHandle m_file = platform::kNoFile;
    bool m_textMode = false;
    bool m_forWriting = false;
    // Not a vector: a page is opened, read and closed in far less time than zeroing it takes.
    // Units, so that a wide reader may read them where they lie; bytes for everyone else.
    std::unique_ptr<char16_t[]> m_buffer;
    std::size_t m_capacity = 0;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    // Reading: the offset just past the buffered bytes. Writing: the offset of the first
    // buffered byte.
    std::int64_t m_fileOffset = 0;
    bool m_atEnd = false;
    platform::OsError m_error = 0;
    std::function<void(std::string_view)> m_writeTap;
};

}  // namespace folion
