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
    // The same for UTF-16LE units, two bytes each (binary mode only). A last odd byte of the
    // file is consumed and ends the file: it cannot make a unit.
    std::size_t readUnitChunk(char16_t* buffer, std::size_t max);
    // Up to `count` bytes ahead, as they lie in the file, without consuming them.
    std::string_view peek(std::size_t count);
    void skip(std::size_t count);

    // Writing keeps the bytes until the buffer is full or flush() is called; a failed write
    // shows in error().
    void write(const void* bytes, std::size_t count);
    platform::OsError flush();
    // Counts bytes that went to the file past the buffer, so that position() stays true, and
    // hands them to the write tap like the buffered ones.
    void noteWrittenAround(std::string_view bytes);
    // Hands every run of bytes that goes to the file, once it is there, to `tap` too.
    void setWriteTap(std::function<void(std::string_view)> tap) { m_writeTap = std::move(tap); }

private:
    static constexpr std::size_t kBufferSize = 1 << 16;

    std::size_t available() const { return m_end - m_begin; }
    bool fill();
    int getTextByte();

    platform::FileHandle m_file = platform::kNoFile;
    bool m_textMode = false;
    bool m_forWriting = false;
    // Not a vector: a page is opened, read and closed in far less time than zeroing it takes.
    std::unique_ptr<char[]> m_buffer;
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
