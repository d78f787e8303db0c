#include "text/StdioFileEx.h"

#include <algorithm>
#include <bit>

#include "platform/unicode.h"
#include "text/Exceptions.h"
#include "text/LineCut.h"
#include "text/UnitScan.h"

namespace folion {

namespace {

constexpr std::size_t kChunk = 128;
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Reads one line in chunks of at most 128 units through `readChunk`, as the platform's stream
// does: a chunk ends after the first LF or at 128 units. A zero unit ends the line's text, and
// the rest of the chunk that held it is dropped. Returns false when the first read delivered
// nothing and the stream failed.
template <typename Units, typename ReadChunk, typename BetweenChunks>
bool readChunkedLine(Units& line, ReadChunk readChunk, BetweenChunks betweenChunks) {
    using Unit = typename Units::value_type;
    for (;;) {
        std::size_t before = line.size();
        line.resize(before + kChunk);
        std::size_t got = readChunk(line.data() + before, kChunk);
        auto chunkEnd = line.begin() + static_cast<std::ptrdiff_t>(before + got);
        auto zero =
            std::find(line.begin() + static_cast<std::ptrdiff_t>(before), chunkEnd, Unit(0));
        std::size_t chunkLength = static_cast<std::size_t>(zero - line.begin()) - before;
        line.resize(before + chunkLength);
        if (got == 0) return true;
        if (chunkLength < kChunk || line.back() == Unit('\n')) return true;
        betweenChunks();
    }
}

template <typename Units, typename ReadChunk>
bool readChunkedLine(Units& line, ReadChunk readChunk) {
    return readChunkedLine(line, readChunk, [] {});
}

// A line longer than this is decoded while it is read (when its code page allows), and the
// buffer that held it is given back afterwards: a page that is one line of 100 MB must not hold
// its bytes, its text and a growing copy of either at once.
constexpr std::size_t kLongLine = std::size_t{1} << 20;
// Text is written in pieces of this many units, so that a long line is never copied whole.
constexpr std::int32_t kWritePiece = 1 << 15;

// One U+FFFD for each maximal invalid sequence, as every other decoding of page text gives.
void appendUtf8(std::string_view bytes, std::u16string& units) {
    platform::unicode::decodeUtf8Text(bytes, units);
}

// Where UTF-8 can be cut at or before `cut` without cutting a character: before a byte that
// cannot go on one, or after three that can, since no lead byte lies near enough before them
// to take the next. A cut there decodes as the whole does.
std::size_t utf8CutAtOrBefore(std::string_view bytes, std::size_t cut) {
    auto continues = [&bytes](std::size_t i) {
        return (static_cast<unsigned char>(bytes[i]) & 0xC0) == 0x80;
    };
    while (cut > 0 && continues(cut) &&
           !(cut >= 3 && continues(cut - 1) && continues(cut - 2) && continues(cut - 3)))
        --cut;
    return cut;
}

template <typename Units>
void removeCrLf(Units& line) {
    using Unit = typename Units::value_type;
    std::size_t n = line.size();
    if (n >= 2 && line[n - 2] == Unit('\r') && line[n - 1] == Unit('\n')) line.resize(n - 2);
}

std::size_t findByte(std::string_view bytes, char byte) { return bytes.find(byte); }

// Wide files are UTF-16LE, read where their units lie in the stream's buffer: on a big-endian
// machine a unit is looked for, and copied out, with its bytes swapped.
constexpr bool kLittleEndian = std::endian::native == std::endian::little;

constexpr char16_t asStored(char16_t unit) {
    return kLittleEndian ? unit : static_cast<char16_t>((unit << 8) | (unit >> 8));
}

std::size_t findStoredUnit(std::u16string_view units, char16_t unit) {
    return scan::firstOf(units, scan::exactUnit(asStored(unit)));
}

void appendStoredUnits(std::u16string_view stored, std::u16string& units) {
    std::size_t at = units.size();
    units.append(stored);
    if constexpr (!kLittleEndian) {
        for (std::size_t i = at; i < units.size(); ++i)
            units[i] = asStored(units[i]);
    }
}

}  // namespace

CStdioFileEx::CStdioFileEx() : m_defaultCodePage(platform::ansiCodePage()) {}

CStdioFileEx::TextKind CStdioFileEx::KindOfMark(std::string_view firstBytes) {
    if (firstBytes.starts_with(kUtf16LeMark)) return TextKind::Utf16LeWithMark;
    if (firstBytes.starts_with(kUtf8Mark)) return TextKind::Utf8WithMark;
    return TextKind::Other;
}

CStdioFileEx::TextKind CStdioFileEx::ProbeTextKind(const WideText& path) {
    CFile probe;
    if (!probe.Open(path, modeRead)) return TextKind::Other;
    char bytes[3] = {};
    unsigned got = 0;
    // Short reads are allowed: keep reading until the mark's three bytes or the end.
    while (got < sizeof bytes) {
        unsigned n = probe.Read(bytes + got, sizeof bytes - got);
        if (n == 0) break;
        got += n;
    }
    return KindOfMark(std::string_view(bytes, got));
}

bool CStdioFileEx::IsWideTextFile(const WideText& path) {
    return ProbeTextKind(path) == TextKind::Utf16LeWithMark;
}

bool CStdioFileEx::Open(const WideText& path, unsigned flags) {
    m_bWideText = false;
    m_textKind = TextKind::Other;
    m_codePage = m_defaultCodePage;
    bool writing = (flags & (modeCreate | modeWrite)) != 0;
    if ((flags & typeWideText) != 0) {
        m_bWideText = true;
    } else if ((flags & typeText) != 0 && !writing && (flags & typeByteOrderMark) == 0) {
        m_bWideText = IsWideTextFile(path);
    }
    if (m_bWideText) flags = (flags & ~typeText) | typeBinary;
    if (!CStdioFile::Open(path, flags)) return false;

    if ((flags & typeByteOrderMark) != 0 && !writing) {
        m_textKind = KindOfMark(m_stream.peek(kUtf8Mark.size()));
        if (m_textKind == TextKind::Utf16LeWithMark) {
            // Wide files are binary; the mark itself is dropped by the first read.
            m_bWideText = true;
            m_stream.setTextMode(false);
        } else if (m_textKind == TextKind::Utf8WithMark) {
            m_stream.skip(kUtf8Mark.size());
            m_codePage = platform::utf8CodePage();
        }
    }
    return true;
}

void CStdioFileEx::FailRead() {
    platform::OsError error = m_stream.error();
    m_stream.clearError();
    Fail(CFileException::genericException, error);
}

// The chunk rules, applied over the buffered bytes (LineCut): a line that lies in the buffer
// whole is decoded from there, and only one that goes on past it is gathered first.
bool CStdioFileEx::ReadNarrowLine(std::u16string& units) {
    if (m_stream.textMode()) return ReadNarrowLineInChunks(units);
    std::string& bytes = m_byteLine;
    bytes.clear();
    units.clear();
    std::string_view line;
    bool inBuffer = false;
    LineCut<char> cut;
    for (;;) {
        std::string_view ahead = m_stream.buffered();
        if (ahead.empty()) {
            if (!m_stream.readMore()) break;
            continue;
        }
        LineCut<char>::Piece piece = cut.take(ahead, findByte);
        std::string_view text = ahead.substr(0, piece.text);
        // Skipped bytes stay where they lie until the next read.
        m_stream.skip(piece.length);
        if (piece.ends && bytes.empty()) {
            line = text;
            inBuffer = true;
            break;
        }
        bytes.append(text);
        DecodeLongLineAhead(units);
        if (piece.ends) break;
    }
    if (!inBuffer) line = bytes;
    if (line.empty() && units.empty() && m_stream.error() != 0) FailRead();
    bool hasText = DecodeLine(line, units);
    if (bytes.capacity() > kLongLine) std::string().swap(bytes);
    return hasText;
}

// In UTF-8 a long line can be decoded up to a place where no character is cut while the rest is
// still being read. The last two bytes stay behind, for the CR LF end.
void CStdioFileEx::DecodeLongLineAhead(std::u16string& units) {
    std::string& bytes = m_byteLine;
    if (bytes.size() < kLongLine || m_codePage != platform::utf8CodePage()) return;
    // The rest of the file bounds the line's units: room for them at once, rather than
    // doubling the text as it grows.
    if (units.empty()) units.reserve(bytes.size() + (GetLength() - GetPosition()));
    std::size_t cut = utf8CutAtOrBefore(bytes, bytes.size() - 2);
    appendUtf8(std::string_view(bytes).substr(0, cut), units);
    bytes.erase(0, cut);
}

// The line's text without its CR LF end, decoded behind what was decoded ahead; true when there
// is any.
bool CStdioFileEx::DecodeLine(std::string_view text, std::u16string& units) {
    if (text.ends_with("\r\n")) text.remove_suffix(2);
    bool hasText = !text.empty() || !units.empty();
    if (m_codePage == platform::utf8CodePage()) {
        appendUtf8(text, units);
    } else {
        platform::decode(m_codePage, text, units);
    }
    return hasText;
}

// Text mode turns CR LF into LF and ends the file at 0x1A as it reads, so its lines are read in
// the stream's own chunks.
bool CStdioFileEx::ReadNarrowLineInChunks(std::u16string& units) {
    std::string& bytes = m_byteLine;
    bytes.clear();
    units.clear();
    readChunkedLine(
        bytes, [this](char* into, std::size_t max) { return m_stream.readByteChunk(into, max); },
        [this, &units] { DecodeLongLineAhead(units); });
    if (bytes.empty() && units.empty() && m_stream.error() != 0) FailRead();
    bool hasText = DecodeLine(bytes, units);
    if (bytes.capacity() > kLongLine) std::string().swap(bytes);
    return hasText;
}

void CStdioFileEx::ReadWideLine(std::u16string& units) {
    LineCut<char16_t> cut;
    for (;;) {
        std::u16string_view ahead = m_stream.bufferedUnits();
        if (ahead.empty()) {
            // One read, as the stream's unit reader makes it: when that brings no whole unit, a
            // last odd byte ends the file.
            m_stream.readMore();
            ahead = m_stream.bufferedUnits();
            if (ahead.empty()) {
                m_stream.dropOddByte();
                break;
            }
        }
        LineCut<char16_t>::Piece piece = cut.take(ahead, findStoredUnit);
        appendStoredUnits(ahead.substr(0, piece.text), units);
        m_stream.skip(piece.length * 2);
        if (piece.ends) break;
    }
    if (units.empty() && m_stream.error() != 0) FailRead();
    removeCrLf(units);
}

bool CStdioFileEx::ReadString(WideText& line) {
    line.clear();
    std::u16string& units = line.mutableUnits();
    if (!m_bWideText) return ReadNarrowLine(units);
    if (GetPosition() == 0) {
        char mark[2];
        Read(mark, sizeof mark);
    }
    ReadWideLine(units);
    return !units.empty();
}

void CStdioFileEx::SetWriteTap(std::function<void(std::string_view)> tap) {
    m_stream.setWriteTap(std::move(tap));
}

void CStdioFileEx::WriteString(const WideText& text) { WriteUnits(text.view()); }

void CStdioFileEx::WriteUnits(std::u16string_view units) {
    if (m_bWideText && GetPosition() == 0) {
        // Straight to the file, ahead of anything the stream holds.
        CFile::Write(kUtf16LeMark.data(), static_cast<unsigned>(kUtf16LeMark.size()));
        m_stream.noteWrittenAround(kUtf16LeMark);
    }
    if (m_bWideText && kLittleEndian) {
        // The units' bytes are the file's already.
        m_stream.write(units.data(), units.size() * sizeof(char16_t));
        if (m_stream.error() != 0) Fail(CFileException::diskFull, m_stream.error());
        return;
    }
    std::u16string_view rest = units;
    while (!rest.empty()) {
        std::size_t size = std::min(rest.size(), static_cast<std::size_t>(kWritePiece));
        // A surrogate pair stays in one piece, for the code pages that can hold it.
        if (size < rest.size() && platform::unicode::isHighSurrogate(rest[size - 1])) --size;
        WritePiece(rest.substr(0, size));
        rest.remove_prefix(size);
    }
}

void CStdioFileEx::WritePiece(std::u16string_view units) {
    using platform::unicode::kMaxUtf8PerUnit;
    if (m_bWideText) {
        m_encoded.resize(units.size() * 2);
        for (std::size_t i = 0; i < units.size(); ++i) {
            m_encoded[2 * i] = static_cast<char>(units[i] & 0xFF);
            m_encoded[2 * i + 1] = static_cast<char>(units[i] >> 8);
        }
    } else if (m_codePage == platform::utf8CodePage()) {
        // Made where it goes: in the stream's buffer when the piece's most bytes fit there.
        if (char* room = m_stream.writeRoom(units.size() * kMaxUtf8PerUnit)) {
            m_stream.wrote(
                static_cast<std::size_t>(platform::unicode::encodeUtf8Text(units, room) - room));
        } else if (m_stream.error() == 0) {
            m_encoded.resize(units.size() * kMaxUtf8PerUnit);
            m_encoded.resize(static_cast<std::size_t>(
                platform::unicode::encodeUtf8Text(units, m_encoded.data()) - m_encoded.data()));
            m_stream.write(m_encoded.data(), m_encoded.size());
        }
        if (m_stream.error() != 0) Fail(CFileException::diskFull, m_stream.error());
        return;
    } else {
        platform::encode(m_codePage, units, m_encoded);
    }
    m_stream.write(m_encoded.data(), m_encoded.size());
    if (m_stream.error() != 0) Fail(CFileException::diskFull, m_stream.error());
}

}  // namespace folion
