/*
 * Adds search keys to a dictionary source text by copying it entry by entry. TextLines gives the
 * lines of UTF-8 or UTF-16LE text as UTF-8, WriteWithKeys passes each entry through a KeyIndex and
 * on to TextWriter, and TextWriter puts the lines back into the encoding that was read. The keys'
 * own entries come last, because the index hands them over only when finished. WriteKeysIntoText
 * then renames the finished copy over the source.
 */
#include "frontend/KeysInText.h"

#include <memory>
#include <string>
#include <string_view>

#include "keys/KeyIndex.h"
#include "mdx/Files.h"
#include "platform/FileSystem.h"
#include "platform/platform.h"
#include "platform/unicode.h"

namespace folion {

namespace {

constexpr std::size_t kChunk = 1 << 20;

// Found by TextLines and written again by TextWriter; None is handled as UTF-8 without a mark.
enum class Mark { None, Utf8, Utf16 };

// Blanks alone give an empty view, which WriteWithKeys takes for no headword.
std::string_view Trimmed(std::string_view text) {
    std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos) return {};
    return text.substr(begin, text.find_last_not_of(" \t") + 1 - begin);
}

// A source text, line by line in UTF-8, without its line ends.
class TextLines {
public:
    explicit TextLines(const WideText& path) {
        platform::OsError error = 0;
        m_file = std::make_unique<mdx::InputFile>(path, error);
        if (error != 0) mdx::FailWith(mdx::BuildProblemKind::SourceUnreadable, path, error);
        // Three bytes cover the longer mark. Behind FF FE the third is half a UTF-16 unit, so it
        // waits in m_pending; without a mark all three are text already.
        std::string first = ReadBytes(3);
        if (first.starts_with("\xFF\xFE")) {
            m_mark = Mark::Utf16;
            m_pending = first.substr(2);
        } else if (first.starts_with("\xEF\xBB\xBF")) {
            m_mark = Mark::Utf8;
        } else {
            m_buffer = first;
        }
    }

    Mark TextMark() const { return m_mark; }

    bool Next(std::string& line) {
        for (;;) {
            std::size_t end = m_buffer.find('\n', m_used);
            if (end != std::string::npos || m_ended) {
                if (end == std::string::npos) {
                    if (m_used >= m_buffer.size()) return false;
                    end = m_buffer.size();
                }
                line.assign(m_buffer, m_used, end - m_used);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                // After a last line without a line end this passes the buffer's size, and the next
                // call returns false.
                m_used = end + 1;
                return true;
            }
            // What stays is the beginning of a line whose end is not read yet; Fill appends behind
            // it.
            m_buffer.erase(0, m_used);
            m_used = 0;
            Fill();
        }
    }

private:
    std::string ReadBytes(std::size_t size) {
        std::string bytes(size, '\0');
        bytes.resize(m_file->Read(bytes.data(), size));
        return bytes;
    }

    void Fill() {
        std::string fresh = ReadBytes(kChunk);
        // A read shorter than kChunk is taken for the end of the file.
        bool more = fresh.size() == kChunk;
        std::string bytes = m_pending + fresh;
        m_pending.clear();
        if (bytes.empty()) {
            m_ended = true;
            return;
        }
        if (m_mark != Mark::Utf16) {
            m_buffer.append(bytes);
            return;
        }
        // Whole units only, and a pair's first half waits for its second.
        std::u16string units(bytes.size() / 2, u'\0');
        // Low byte first: 41 00 becomes 0x0041. The casts keep a byte from 0x80 up from being
        // sign-extended where char is signed.
        for (std::size_t i = 0; i < units.size(); ++i)
            units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                             static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
        std::size_t usable = units.size();
        if (more && usable > 0 && platform::unicode::isHighSurrogate(units[usable - 1])) --usable;
        for (std::size_t i = 0; i < usable; ++i)
            platform::unicode::appendUtf8(units, i, m_buffer);
        // Keeps an odd byte, a held-back first half, or both: after the mark, 1 + 1048576 bytes
        // make 524288 units and leave one byte, or three when the last unit is a first half.
        if (more) m_pending = bytes.substr(2 * usable);
    }

    std::unique_ptr<mdx::InputFile> m_file;
    Mark m_mark = Mark::None;
    std::string m_pending;  // bytes read but not yet converted
    std::string m_buffer;
    std::size_t m_used = 0;
    bool m_ended = false;
};

// Lines written in the text's own encoding, each ended by CR LF.
class TextWriter {
public:
    TextWriter(const WideText& path, Mark mark) : m_out(path), m_mark(mark) {
        if (mark == Mark::Utf16) m_out.Write("\xFF\xFE");
        if (mark == Mark::Utf8) m_out.Write("\xEF\xBB\xBF");
    }

    void Line(std::string_view utf8) {
        if (m_mark != Mark::Utf16) {
            m_out.Write(utf8);
            m_out.Write("\r\n");
            return;
        }
        m_units.clear();
        platform::unicode::decodeUtf8Text(utf8, m_units);
        m_units.append(u"\r\n");
        m_bytes.resize(m_units.size() * 2);
        for (std::size_t i = 0; i < m_units.size(); ++i) {
            m_bytes[2 * i] = static_cast<char>(m_units[i] & 0xFF);
            m_bytes[2 * i + 1] = static_cast<char>(m_units[i] >> 8);
        }
        m_out.Write(m_bytes);
    }

    // Lines joined by `separator`, each written as a line.
    void Lines(std::string_view text, std::string_view separator) {
        // An empty text still writes one empty line, so WriteWithKeys checks bodyLines before it
        // hands over a body.
        for (std::size_t begin = 0;;) {
            std::size_t end = text.find(separator, begin);
            Line(text.substr(begin, end == std::string_view::npos ? end : end - begin));
            if (end == std::string_view::npos) return;
            begin = end + separator.size();
        }
    }

    void Close() { m_out.Close(); }

private:
    mdx::OutputFile m_out;
    Mark m_mark;
    std::u16string m_units;
    std::string m_bytes;
};

// Writes the text at `path` with its keys into `temporary`; gives how many keys it wrote.
std::int64_t WriteWithKeys(const WideText& path, const WideText& temporary) {
    TextLines lines(path);
    TextWriter out(temporary, lines.TextMark());
    keys::KeyIndex index;
    std::string line;
    std::string headword;
    std::string body;
    bool inEntry = false;
    std::size_t bodyLines = 0;
    while (lines.Next(line)) {
        if (!inEntry) {
            out.Line(line);
            // The line itself went out untrimmed; the index gets the trimmed headword.
            headword.assign(Trimmed(line));
            inEntry = !headword.empty();
            body.clear();
            bodyLines = 0;
            continue;
        }
        if (Trimmed(line) != "</>") {
            // Counts lines instead of testing body, since the first line may be empty: an empty
            // line and then x give CR LF x.
            if (bodyLines++ > 0) body.append("\r\n");
            body.append(line);
            continue;
        }
        // Comes before the body is written, because the index puts the anchors into it.
        index.AddEntry(headword, body);
        if (bodyLines > 0) out.Lines(body, "\r\n");
        out.Line(line);
        inEntry = false;
    }
    // A text that ends inside an entry is not a source text; the rest goes as it was.
    if (inEntry && bodyLines > 0) out.Lines(body, "\r\n");
    std::int64_t keys = 0;
    index.Finish([&](std::string_view key, std::string_view record) {
        out.Line(key);
        out.Lines(record, "\n");
        out.Line("</>");
        ++keys;
    });
    out.Close();
    return keys;
}

}  // namespace

KeysInTextResult WriteKeysIntoText(const WideText& sourceText) {
    KeysInTextResult result;
    WideText temporary = sourceText + kTextWithKeysEnding;
    try {
        mdx::OwnFiles own({temporary});
        result.keys = WriteWithKeys(sourceText, temporary);
        // The text is closed by now: Windows replaces no file that is open.
        if (platform::OsError error =
                platform::fileSystem().renameFile(temporary.view(), sourceText.view()))
            mdx::FailWith(mdx::BuildProblemKind::WriteFailed, sourceText, error);
        // Set last: when the rename fails, keys is filled already but written stays false.
        result.written = true;
    } catch (const mdx::BuildFailure& failure) {
        result.failure = failure.problem;
    } catch (const std::bad_alloc&) {
        result.failure = mdx::BuildProblem{mdx::BuildProblemKind::OutOfMemory};
    }
    return result;
}

}  // namespace folion
