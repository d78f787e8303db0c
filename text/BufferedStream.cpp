#include "text/BufferedStream.h"

#include <algorithm>
#include <cstring>

#include "platform/FileSystem.h"

namespace folion {

namespace {
constexpr char kLineFeed = '\n';
constexpr char kCarriageReturn = '\r';
constexpr char kTextEnd = 0x1A;
}  // namespace

void BufferedStream::attach(platform::FileHandle file, bool textMode, bool forWriting) {
    m_file = file;
    m_textMode = textMode;
    m_forWriting = forWriting;
    std::size_t capacity = forWriting ? kWriteBufferSize : kReadBufferSize;
    if (m_capacity != capacity) {
        m_buffer.reset(new char16_t[capacity / 2]);
        m_capacity = capacity;
    }
    m_begin = m_end = 0;
    m_fileOffset = 0;
    m_atEnd = false;
    m_error = 0;
}

// Bytes not yet flushed are dropped here, and the file itself is left open.
void BufferedStream::detach() {
    m_file = platform::kNoFile;
    m_begin = m_end = 0;
    m_fileOffset = 0;
}

std::int64_t BufferedStream::position() const {
    // Pending bytes lie ahead of the file offset when writing and behind it when reading. With
    // 65536 bytes read and 100 of them consumed, the position is 65536 - 65436 = 100; with 65536
    // written and 10 pending, it is 65546.
    if (m_forWriting) return m_fileOffset + static_cast<std::int64_t>(m_end);
    return m_fileOffset - static_cast<std::int64_t>(available());
}

// Moves what is left to the front and reads more behind it; false when nothing more came.
bool BufferedStream::fill() {
    if (m_atEnd || m_error != 0 || available() == m_capacity) return false;
    if (m_begin > 0) {
        std::memmove(bytes(), bytes() + m_begin, available());
        m_end -= m_begin;
        m_begin = 0;
    }
    std::size_t got = 0;
    m_error = platform::fileSystem().readFile(m_file, bytes() + m_end, m_capacity - m_end, got);
    if (m_error == 0 && got == 0) m_atEnd = true;
    m_end += got;
    m_fileOffset += static_cast<std::int64_t>(got);
    return got > 0;
}

// The next byte as text mode delivers it, or -1 at the end (or on an error).
int BufferedStream::getTextByte() {
    if (available() == 0 && !fill()) return -1;
    char byte = bytes()[m_begin];
    if (byte == kTextEnd) {
        m_atEnd = true;
        return -1;
    }
    ++m_begin;
    if (byte == kCarriageReturn) {
        if (available() == 0) fill();
        if (available() > 0 && bytes()[m_begin] == kLineFeed) {
            ++m_begin;
            return kLineFeed;
        }
    }
    return static_cast<unsigned char>(byte);
}

std::size_t BufferedStream::read(void* buffer, std::size_t count) {
    auto* out = static_cast<char*>(buffer);
    std::size_t stored = 0;
    while (stored < count) {
        if (m_textMode) {
            int byte = getTextByte();
            if (byte < 0) break;
            out[stored++] = static_cast<char>(byte);
            continue;
        }
        if (available() == 0 && !fill()) break;
        std::size_t n = std::min(count - stored, available());
        std::memcpy(out + stored, bytes() + m_begin, n);
        m_begin += n;
        stored += n;
    }
    return stored;
}

std::size_t BufferedStream::readByteChunk(char* buffer, std::size_t max) {
    std::size_t stored = 0;
    while (stored < max) {
        if (m_textMode) {
            int byte = getTextByte();
            if (byte < 0) break;
            buffer[stored++] = static_cast<char>(byte);
            if (byte == kLineFeed) break;
            continue;
        }
        if (available() == 0 && !fill()) break;
        std::size_t n = std::min(max - stored, available());
        const char* start = bytes() + m_begin;
        if (const void* lineFeed = std::memchr(start, kLineFeed, n))
            n = static_cast<std::size_t>(static_cast<const char*>(lineFeed) - start) + 1;
        std::memcpy(buffer + stored, start, n);
        m_begin += n;
        stored += n;
        if (buffer[stored - 1] == kLineFeed) break;
    }
    return stored;
}

std::u16string_view BufferedStream::bufferedUnits() {
    // Units are read where they lie, so they must lie at an even place of the buffer; only a
    // read of an odd count before can have moved them off it.
    if (m_begin % 2 != 0) {
        std::memmove(bytes(), bytes() + m_begin, available());
        m_end -= m_begin;
        m_begin = 0;
    }
    return std::u16string_view(m_buffer.get() + m_begin / 2, available() / 2);
}

bool BufferedStream::readMore() { return fill(); }

void BufferedStream::dropOddByte() {
    if (m_error == 0) m_begin = m_end;
}

std::string_view BufferedStream::peek(std::size_t count) {
    while (available() < count && fill()) {
    }
    return std::string_view(bytes() + m_begin, std::min(count, available()));
}

// Only buffered bytes can be skipped; peek() first to have them there.
void BufferedStream::skip(std::size_t count) { m_begin += std::min(count, available()); }

void BufferedStream::write(const void* bytesToWrite, std::size_t count) {
    const auto* in = static_cast<const char*>(bytesToWrite);
    while (count > 0) {
        if (m_end == m_capacity && flush() != 0) return;
        std::size_t n = std::min(count, m_capacity - m_end);
        std::memcpy(bytes() + m_end, in, n);
        m_end += n;
        in += n;
        count -= n;
    }
}

char* BufferedStream::writeRoom(std::size_t count) {
    if (count > m_capacity) return nullptr;
    if (m_capacity - m_end < count && flush() != 0) return nullptr;
    return bytes() + m_end;
}

// Flush before writing around the buffer, or the pending bytes reach the file and the tap after
// newer ones.
void BufferedStream::noteWrittenAround(std::string_view bytes) {
    m_fileOffset += static_cast<std::int64_t>(bytes.size());
    if (m_writeTap) m_writeTap(bytes);
}

platform::OsError BufferedStream::flush() {
    if (!m_forWriting || m_end == 0) return m_error;
    platform::OsError error = platform::fileSystem().writeFile(m_file, bytes(), m_end);
    if (error != 0) {
        m_error = error;
        return error;
    }
    if (m_writeTap) m_writeTap(std::string_view(bytes(), m_end));
    m_fileOffset += static_cast<std::int64_t>(m_end);
    m_end = 0;
    return 0;
}

}  // namespace folion
