#include "mdx/SourceText.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "mdx/Block.h"
#include "mdx/BlockCompressor.h"
#include "mdx/DictionaryFile.h"
#include "platform/unicode.h"
#include "text/UnitScan.h"

namespace folion::mdx {

namespace {

constexpr std::size_t kReadChunk = 1 << 18;
constexpr std::string_view kNoBreakSpace = "\xC2\xA0";

[[noreturn]] void FailAtLine(BuildProblemKind kind, std::int64_t line, std::int64_t count = 0) {
    BuildProblem problem{kind};
    problem.line = line;
    problem.count = count;
    throw BuildFailure{problem};
}

std::string_view Trimmed(std::string_view text) {
    std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos) return {};
    return text.substr(begin, text.find_last_not_of(" \t") + 1 - begin);
}

// Splits bytes into lines at LF (narrow) or at the unit 0A 00 (wide), calling
// onLine(line without its end, offset of the byte after the line's end). A CR before the LF
// belongs to the end. Whatever follows the last LF is a line too when it is not empty.
template <typename OnLine>
class LineSplitter {
public:
    LineSplitter(bool wide, OnLine onLine) : m_wide(wide), m_onLine(std::move(onLine)) {}

    void Add(std::string_view bytes, std::uint64_t offset) {
        std::size_t begin = 0;
        for (std::size_t end = FindEnd(bytes, 0); end != std::string_view::npos;
             end = FindEnd(bytes, begin)) {
            std::size_t endSize = m_wide ? 2 : 1;
            if (m_pending.empty()) {
                Emit(bytes.substr(begin, end - begin), offset + end + endSize);
            } else {
                m_pending.append(bytes.substr(begin, end - begin));
                Emit(m_pending, offset + end + endSize);
                m_pending.clear();
            }
            begin = end + endSize;
        }
        m_pending.append(bytes.substr(begin));
    }

    void Finish(std::uint64_t endOffset) {
        if (m_wide && m_pending.size() % 2 != 0) m_pending.pop_back();
        if (!m_pending.empty()) Emit(m_pending, endOffset);
        m_pending.clear();
    }

private:
    std::size_t FindEnd(std::string_view bytes, std::size_t from) const {
        if (!m_wide) return bytes.find('\n', from);
        // Every piece handed in starts on a unit and, but for the last, has an even size: a unit
        // starts at each even index.
        for (std::size_t at = bytes.find('\n', from); at != std::string_view::npos;
             at = bytes.find('\n', at + 1)) {
            if (at % 2 == 0 && at + 1 < bytes.size() && bytes[at + 1] == '\0') return at;
        }
        return std::string_view::npos;
    }

    void Emit(std::string_view line, std::uint64_t next) {
        std::size_t crSize = m_wide ? 2 : 1;
        bool endsWithCr = m_wide ? line.size() >= 2 && line[line.size() - 2] == '\r' &&
                                       line[line.size() - 1] == '\0'
                                 : !line.empty() && line.back() == '\r';
        if (endsWithCr) line.remove_suffix(crSize);
        m_onLine(line, next);
    }

    bool m_wide;
    OnLine m_onLine;
    std::string m_pending;
};

// A line as UTF-8; `hasNul` tells whether it holds a zero character. `units` is room for the
// units of a UTF-16 line, kept from one line to the next.
std::string_view AsUtf8(std::string_view line, bool wide, std::u16string& units,
                        std::string& buffer, bool& hasNul) {
    if (!wide) {
        hasNul = line.find('\0') != std::string_view::npos;
        return line;
    }
    std::size_t count = line.size() / 2;
    units.resize(count);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(units.data(), line.data(), count * 2);
    } else {
        const auto* in = reinterpret_cast<const unsigned char*>(line.data());
        for (std::size_t i = 0; i < count; ++i)
            units[i] = static_cast<char16_t>(in[2 * i] | (in[2 * i + 1] << 8));
    }
    hasNul = scan::firstOf(units, scan::exactUnit(u'\0')) != scan::kNotFound;
    buffer.resize(count * platform::unicode::kMaxUtf8PerUnit);
    char* end = platform::unicode::encodeUtf8Text(units, buffer.data());
    buffer.resize(static_cast<std::size_t>(end - buffer.data()));
    return buffer;
}

bool LooksLikeUtf16(std::string_view first) {
    if (first.size() < 2) return false;
    if (first.starts_with("\xFE\xFF")) return true;
    return (first[0] == '\0') != (first[1] == '\0');
}

}  // namespace

class SourceText::FileBytes : public TextBytes {
public:
    explicit FileBytes(const WideText& path) {
        platform::OsError error = 0;
        m_file = std::make_unique<InputFile>(path, error);
        if (error != 0) FailWith(BuildProblemKind::SourceUnreadable, path, error);
    }
    std::size_t Read(char* buffer, std::size_t size) override { return m_file->Read(buffer, size); }

private:
    std::unique_ptr<InputFile> m_file;
};

SourceText::SourceText(const WideText& path, WideText recordsPath)
    : m_ownBytes(std::make_unique<FileBytes>(path)),
      m_bytes(m_ownBytes.get()),
      m_recordsPath(std::move(recordsPath)),
      m_keysPath(m_recordsPath + u".keys"),
      m_blocksPath(m_recordsPath + u".blocks"),
      m_scratchFiles({m_keysPath, m_blocksPath}) {
    ReadMark();
}

SourceText::SourceText(TextBytes& bytes, WideText recordsPath)
    : m_bytes(&bytes),
      m_recordsPath(std::move(recordsPath)),
      m_keysPath(m_recordsPath + u".keys"),
      m_blocksPath(m_recordsPath + u".blocks"),
      m_scratchFiles({m_keysPath, m_blocksPath}) {
    ReadMark();
}

SourceText::~SourceText() { m_blocks.reset(); }

void SourceText::ReadMark() {
    char first[3] = {};
    std::size_t got = 0;
    while (got < sizeof first) {
        std::size_t more = m_bytes->Read(first + got, sizeof first - got);
        if (more == 0) break;
        got += more;
    }
    std::string_view mark(first, got);
    std::size_t markSize = 0;
    if (mark.starts_with("\xFF\xFE")) {
        m_wide = true;
        markSize = 2;
    } else if (mark.starts_with("\xEF\xBB\xBF")) {
        markSize = 3;
    } else if (LooksLikeUtf16(mark)) {
        FailAtLine(BuildProblemKind::Utf16WithoutMark, 1);
    }
    m_afterMark.assign(mark.substr(markSize));
}

SourceEntries SourceText::ReadEntries(const std::function<void(const BuildProblem&)>& warn,
                                      ExtraKeys* extraKeys) {
    SourceEntries entries;
    std::int64_t lineNumber = 0;
    std::int64_t firstBlank = 0;  // a blank line where a headword belongs
    bool inEntry = false;
    std::string body;
    std::u16string units;
    std::string utf8;
    std::string keyLine;
    std::string currentKey;  // of the entry being read, for the extra keys
    OutputFile records(m_recordsPath);
    OutputFile keys(m_keysPath);
    OutputFile blocks(m_blocksPath);
    // A big record is compressed on a thread of its own while this one reads on: with the keys
    // read here too, this thread would otherwise hold back the run that writes the text.
    BlockCompressor compressor(1, true);
    std::deque<std::size_t> compressing;  // the entries whose blocks are in the compressor
    std::string spareBody;                // the room of a body compressed, for the next one
    auto storeOldestBlock = [&] {
        CompressedRecords block = compressor.TakeOldest();
        SourceEntry& entry = entries[compressing.front()];
        compressing.pop_front();
        entry.blockOffset = blocks.Offset();
        entry.blockSize = block.stored.size();
        blocks.Write(block.stored);
        spareBody = std::move(block.plain);
    };
    std::int64_t lastKeyLine = 0;
    auto onLine = [&](std::string_view line, std::uint64_t) {
        ++lineNumber;
        bool hasNul = false;
        std::string_view text = AsUtf8(line, m_wide, units, utf8, hasNul);
        if (hasNul) FailAtLine(BuildProblemKind::NulInText, lineNumber);
        if (inEntry) {
            if (Trimmed(text) == "</>") {
                if (extraKeys != nullptr) extraKeys->OnEntry(currentKey, body);
                m_record.Finish();
                SourceEntry& entry = entries.back();
                entry.recordSize = body.size();
                // A record compressed here is read back as its block: its plain bytes need not
                // go to the scratch file too.
                if (body.size() >= kRecordBlockTarget && body.size() <= kLargestGroupInMemory) {
                    compressing.push_back(entries.size() - 1);
                    compressor.Submit(std::move(body));
                    body = std::move(spareBody);
                    while (compressor.InFlight() >= compressor.Capacity())
                        storeOldestBlock();
                } else {
                    entry.recordOffset = records.Offset();
                    records.Write(body);
                }
                inEntry = false;
            } else {
                m_record.AddLine(text);
            }
            return;
        }
        // A CR that does not end the line would end it for some readers and stay in the key for
        // others: it becomes a space, as in the headwords of a run.
        if (text.find('\r') != std::string_view::npos) {
            keyLine.assign(text);
            std::replace(keyLine.begin(), keyLine.end(), '\r', ' ');
            text = keyLine;
        }
        std::string_view key = Trimmed(text);
        if (key.empty()) {
            if (firstBlank == 0) firstBlank = lineNumber;
            return;
        }
        // A blank line or a closing line where a headword belongs is an entry without one.
        if (firstBlank != 0) FailAtLine(BuildProblemKind::EmptyHeadword, firstBlank);
        if (key == "</>") FailAtLine(BuildProblemKind::EmptyHeadword, lineNumber);
        if (key.size() > kMaxKeyLength)
            FailAtLine(BuildProblemKind::HeadwordTooLong, lineNumber,
                       static_cast<std::int64_t>(key.size()));
        if (key.size() > kLongKeyLength) {
            BuildProblem problem{BuildProblemKind::LongHeadword};
            problem.line = lineNumber;
            problem.count = static_cast<std::int64_t>(key.size());
            warn(problem);
        }
        keys.Write(key);
        if (extraKeys != nullptr) currentKey.assign(key);
        entries.push_back({static_cast<std::uint32_t>(key.size())});
        lastKeyLine = lineNumber;
        body.clear();
        m_record.Begin(body);
        inEntry = true;
    };
    LineSplitter splitter(m_wide, onLine);
    // A wide text is split on whole units: a piece of odd size keeps its last byte for the next.
    std::string chunk = m_afterMark;
    std::size_t carried = chunk.size();
    chunk.resize(kReadChunk);
    std::uint64_t offset = 0;
    for (;;) {
        std::size_t got = carried + m_bytes->Read(chunk.data() + carried, chunk.size() - carried);
        if (got == carried) break;
        std::size_t whole = m_wide ? got & ~std::size_t{1} : got;
        splitter.Add(std::string_view(chunk.data(), whole), offset);
        offset += whole;
        carried = got - whole;
        if (carried != 0) chunk[0] = chunk[whole];
    }
    if (carried != 0) splitter.Add(std::string_view(chunk.data(), carried), offset);
    splitter.Finish(offset + carried);
    if (inEntry) FailAtLine(BuildProblemKind::UnterminatedEntry, lastKeyLine);
    if (entries.empty()) FailAtLine(BuildProblemKind::NoEntry, 0);
    while (compressor.InFlight() > 0)
        storeOldestBlock();
    records.Close();
    keys.Close();
    blocks.Close();
    platform::OsError error = 0;
    m_records = std::make_unique<InputFile>(m_recordsPath, error);
    if (error != 0) FailWith(BuildProblemKind::SourceUnreadable, m_recordsPath, error);
    m_blocks = std::make_unique<InputFile>(m_blocksPath, error);
    if (error != 0) FailWith(BuildProblemKind::SourceUnreadable, m_blocksPath, error);
    return entries;
}

std::string_view SourceText::Record(const SourceEntry& entry) {
    auto size = static_cast<std::size_t>(entry.recordSize);
    if (size > m_readBackSize) {
        m_readBack = std::make_unique<char[]>(size);
        m_readBackSize = size;
    }
    m_records->Seek(entry.recordOffset);
    if (m_records->Read(m_readBack.get(), size) != entry.recordSize)
        FailWith(BuildProblemKind::DataFileChanged, m_recordsPath, 0);
    return std::string_view(m_readBack.get(), size);
}

void SourceText::ReadKeys(const SourceEntries& entries,
                          const std::function<void(std::size_t, std::string_view)>& onKey) {
    platform::OsError error = 0;
    InputFile keys(m_keysPath, error);
    if (error != 0) FailWith(BuildProblemKind::SourceUnreadable, m_keysPath, error);
    std::string buffer;
    std::size_t used = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::size_t size = entries[i].keySize;
        if (buffer.size() - used < size) {
            // The keys are read in pieces, each key whole within one.
            buffer.erase(0, used);
            used = 0;
            std::size_t kept = buffer.size();
            buffer.resize(std::max<std::size_t>(kReadChunk, size));
            buffer.resize(kept + keys.Read(buffer.data() + kept, buffer.size() - kept));
            if (buffer.size() < size) FailWith(BuildProblemKind::DataFileChanged, m_keysPath, 0);
        }
        onKey(i, std::string_view(buffer).substr(used, size));
        used += size;
    }
}

std::string SourceText::StoredBlock(const SourceEntry& entry) {
    std::string stored(static_cast<std::size_t>(entry.blockSize), '\0');
    m_blocks->Seek(entry.blockOffset);
    if (m_blocks->Read(stored.data(), stored.size()) != stored.size())
        FailWith(BuildProblemKind::DataFileChanged, m_blocksPath, 0);
    return stored;
}

std::string AliasKey(std::string_view key) {
    if (key.find(kNoBreakSpace) == std::string_view::npos) return {};
    std::string alias;
    for (std::size_t i = 0; i < key.size();) {
        if (key.substr(i, 2) == kNoBreakSpace) {
            alias += ' ';
            i += 2;
        } else {
            alias += key[i++];
        }
    }
    return std::string(Trimmed(alias));
}

}  // namespace folion::mdx
