// The dictionary writer: a source text and a few data files in, NAME.mdx and NAME.mdd out, read
// back by the tests' strict reader, which checks every checksum, size and count, the key order,
// records inside their blocks and the block ends GoldenDict 1.5.0 can follow. The same text
// handed over in pieces, as a run hands it over while it writes it, must give the same files,
// or fail on the same line.
//
// Input: one byte of options, then the text.
//   bit 0: the source text is the input as it is, any bytes: the build either succeeds with a
//          well-formed file or refuses and leaves nothing behind.
//   Otherwise the input is entries, so that every key and body can be looked for in the files:
//   0x1E separates entries, 0x1F lines (the first line is the key), and whatever follows a 0x1D
//   is data files separated by 0x1F. Line ends inside the pieces become spaces.
//   bit 1: UTF-16LE with its mark (each byte of 0x80 and over becomes one character: 0xA0 the
//          no-break space, the others CJK ideographs) instead of UTF-8
//   bit 2: UTF-8 with its mark
//   bit 3: LF line ends instead of CR LF
//   bit 4: the entries repeated many times, so that keys and records fill several blocks
//   bit 5: each data file stretched to tens of kilobytes that hardly compress, as pictures do
#include <gtest/gtest-spi.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "mdx/DictionaryBuild.h"
#include "tests/MdxFileReader.h"

namespace folion::fuzz {

namespace {

constexpr std::string_view kNoBreakSpace = "\xC2\xA0";

struct Entry {
    std::string key;  // UTF-8, as it is in the text
    std::vector<std::string> body;
};

struct DataFile {
    std::string name;  // inside the data folder, with '/'
    std::string bytes;
};

class QuietListener : public mdx::BuildListener {};

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (std::size_t at; (at = text.find(separator)) != text.npos; text.remove_prefix(at + 1))
        pieces.push_back(text.substr(0, at));
    pieces.push_back(text);
    return pieces;
}

std::string Trimmed(std::string_view text) {
    std::size_t begin = text.find_first_not_of(" \t");
    if (begin == text.npos) return {};
    return std::string(text.substr(begin, text.find_last_not_of(" \t") + 1 - begin));
}

std::string OneLine(std::string_view piece) {
    std::string line(piece);
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return line;
}

// In UTF-16 mode a byte of 0x80 and over stands for one character of two or three bytes.
std::string WidenedUtf8(std::string_view piece) {
    std::string out;
    for (unsigned char byte : piece)
        AppendUtf8(static_cast<char32_t>(byte < 0x80 || byte == 0xA0 ? byte : 0x4E00 + byte), out);
    return out;
}

// Any bytes of a fuzzed key or text as UTF-16LE, bytes that are not UTF-8 as lone surrogates.
std::string Utf16Le(std::string_view utf8) { return LittleEndian(Utf16KeepingBadBytes(utf8)); }

std::string SourceText(const std::vector<Entry>& entries, bool wide, bool mark, bool lf) {
    std::string text;
    std::string end = lf ? "\n" : "\r\n";
    for (const Entry& entry : entries) {
        text += entry.key + end;
        for (const std::string& line : entry.body)
            text += line + end;
        text += "</>" + end;
    }
    if (wide) return "\xFF\xFE" + Utf16Le(text);
    return mark ? "\xEF\xBB\xBF" + text : text;
}

// Whether the text must be refused: an entry without a headword, or a zero character.
bool IsBadText(const std::vector<Entry>& entries) {
    if (entries.empty()) return true;
    for (const Entry& entry : entries) {
        std::string key = Trimmed(entry.key);
        if (key.empty() || key == "</>" || key.find('\0') != key.npos) return true;
        for (const std::string& line : entry.body) {
            if (line.find('\0') != line.npos) return true;
        }
    }
    return false;
}

// A record as the reader shows it, with the escaped backticks of "`digits`" runs put back.
std::string Unescaped(std::string record) {
    for (std::size_t at; (at = record.find("&#96;")) != record.npos;)
        record.replace(at, 5, "`");
    return record;
}

using KeyAndRecord = std::pair<std::string, std::string>;

// Every entry of the text, and an alias with plain spaces for each distinct key that holds a
// no-break space.
std::vector<KeyAndRecord> ExpectedEntries(const std::vector<Entry>& entries) {
    std::vector<KeyAndRecord> expected;
    std::vector<std::string> aliased;
    for (const Entry& entry : entries) {
        std::string key = Trimmed(entry.key);
        std::string record;
        for (std::size_t i = 0; i < entry.body.size(); ++i)
            record += (i > 0 ? "\r\n" : "") + entry.body[i];
        expected.emplace_back(key, Unescaped(record));
        if (key.find(kNoBreakSpace) == key.npos ||
            std::find(aliased.begin(), aliased.end(), key) != aliased.end())
            continue;
        aliased.push_back(key);
        std::string alias = key;
        for (std::size_t at; (at = alias.find(kNoBreakSpace)) != alias.npos;)
            alias.replace(at, 2, " ");
        alias = Trimmed(alias);
        if (!alias.empty()) expected.emplace_back(alias, Unescaped("@@@LINK=" + key));
    }
    std::sort(expected.begin(), expected.end());
    return expected;
}

std::vector<KeyAndRecord> ExpectedDataFiles(const std::vector<DataFile>& files) {
    std::vector<KeyAndRecord> expected;
    for (const DataFile& file : files) {
        if (file.bytes.empty()) continue;  // skipped with a warning
        std::string key = "\\" + file.name;
        std::replace(key.begin(), key.end(), '/', '\\');
        expected.emplace_back(Utf16Le(key), file.bytes);
    }
    std::sort(expected.begin(), expected.end());
    return expected;
}

// Reads the file with the strict reader; a check that fails there is a broken invariant.
test::MdxFileContents ReadBack(const fs::path& path) {
    ::testing::TestPartResultArray failures;
    test::MdxFileContents contents;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        contents = test::ReadMdxFile(path);
    }
    if (failures.size() > 0) {
        std::fprintf(stderr, "%s: %s\n", path.filename().c_str(),
                     failures.GetTestPartResult(0).message());
        Broken("the strict reader accepts the file");
    }
    return contents;
}

std::vector<KeyAndRecord> Pairs(const test::MdxFileContents& contents) {
    std::vector<KeyAndRecord> pairs;
    for (std::size_t i = 0; i < contents.keys.size() && i < contents.records.size(); ++i)
        pairs.emplace_back(contents.keys[i], contents.records[i]);
    return pairs;
}

std::vector<std::string> FolderNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(folder))
        names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct Build {
    mdx::DictionaryResult result;
    fs::path folder;
};

mdx::DictionaryRequest RequestIn(const fs::path& folder, std::string_view text,
                                 const std::vector<DataFile>& files) {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    WriteBytes(folder / "txt" / "coverted.txt", text);
    fs::create_directories(folder / "data");
    for (const DataFile& file : files)
        WriteBytes(folder / "data" / file.name, file.bytes);
    mdx::DictionaryRequest request;
    request.sourceText = ProgramPath(folder / "txt" / "coverted.txt");
    request.dataFolder = ProgramPath(folder / "data");
    request.outputFolder = ProgramPath(folder);
    request.name = WideText(u"dict");
    request.title = WideText(u"Fuzz");
    return request;
}

// The same build from the text handed over in pieces of a size the text picks, into a folder of
// its own: the files, or the failure, must be the same.
void CheckBuiltAlong(std::string_view text, const std::vector<DataFile>& files,
                     const Build& whole) {
    fs::path folder = ScratchFolder() / "along";
    mdx::DictionaryRequest request = RequestIn(folder, text, files);
    std::size_t pieceSize = 1 + text.size() % 13;
    QuietListener listener;
    mdx::DictionaryResult along;
    {
        mdx::DictionaryAlongRun build(ProgramPath(folder / "txt" / "coverted.txt.entries"));
        for (std::size_t at = 0; at < text.size(); at += pieceSize)
            build.Add(text.substr(at, pieceSize));
        along = build.Finish(request, listener);
    }
    Require(along.built == whole.result.built, "a text handed over in pieces builds alike");
    if (!along.built) {
        Require(along.failure.kind == whole.result.failure.kind &&
                    along.failure.line == whole.result.failure.line,
                "a text handed over in pieces fails on the same line");
    } else {
        for (const char* name : {"dict.mdx", "dict.mdd"}) {
            bool exists = fs::exists(whole.folder / name);
            Require(exists == fs::exists(folder / name) &&
                        (!exists || ReadBytes(whole.folder / name) == ReadBytes(folder / name)),
                    "a text handed over in pieces gives the same files");
        }
    }
    Require(FolderNames(folder / "txt") == std::vector<std::string>{"coverted.txt"},
            "a build alongside leaves no scratch file");
}

Build RunBuild(std::string_view text, const std::vector<DataFile>& files) {
    fs::path folder = ScratchFolder() / "mdxData";
    mdx::DictionaryRequest request = RequestIn(folder, text, files);
    QuietListener listener;
    Build build{mdx::BuildDictionary(request, listener), folder};
    CheckBuiltAlong(text, files, build);
    return build;
}

void CheckOutcome(const Build& build, bool hasData) {
    std::vector<std::string> names = FolderNames(build.folder);
    if (!build.result.built) {
        Require(names == std::vector<std::string>{"data", "txt"},
                "a refused build leaves no file behind");
        return;
    }
    std::vector<std::string> expected{"data", "dict.mdx", "txt"};
    if (hasData) expected.insert(expected.begin() + 1, "dict.mdd");
    Require(names == expected,
            "a build leaves its .mdx, its .mdd when there is data, nothing else");
}

void CheckRawText(std::string_view text) {
    Build build = RunBuild(text, {});
    CheckOutcome(build, false);
    if (!build.result.built) return;
    test::MdxFileContents contents = ReadBack(build.folder / "dict.mdx");
    Require(contents.keys.size() ==
                static_cast<std::size_t>(build.result.entries + build.result.aliases),
            "one key for each entry and alias");
    for (const std::string& key : contents.keys) {
        Require(!key.empty() && Trimmed(key) == key, "keys are trimmed and never empty");
        Require(key.find_first_of(std::string_view("\0\r\n", 3)) == key.npos,
                "no zero, CR or LF inside a key");
    }
}

constexpr int kRepeats = 400;
constexpr std::size_t kStretchedFile = 40000;

// The bytes repeated to `size`, mixed with a pseudo-random stream so that zlib finds little to
// pack.
std::string Stretched(std::string_view bytes, std::size_t size) {
    std::string out;
    out.reserve(size);
    std::uint32_t state = static_cast<unsigned char>(bytes[0]);
    for (std::size_t i = 0; out.size() < size; ++i) {
        state = state * 1103515245u + 12345u;
        out += static_cast<char>(bytes[i % bytes.size()] ^ (state >> 24));
    }
    return out;
}

void CheckEntries(std::string_view input, std::uint8_t options) {
    bool wide = (options & 2) != 0, mark = (options & 4) != 0, lf = (options & 8) != 0;
    std::vector<std::string_view> parts = Split(input, '\x1D');
    std::vector<Entry> entries;
    for (std::string_view piece : Split(parts[0], '\x1E')) {
        if (piece.empty()) continue;
        std::vector<std::string_view> lines = Split(piece, '\x1F');
        Entry entry;
        entry.key = wide ? WidenedUtf8(OneLine(lines[0])) : OneLine(lines[0]);
        for (std::size_t i = 1; i < lines.size(); ++i) {
            std::string line = wide ? WidenedUtf8(OneLine(lines[i])) : OneLine(lines[i]);
            // A body line that reads "</>" ends its entry: that is the format, not the writer.
            if (Trimmed(line) == "</>") line += '.';
            entry.body.push_back(line);
        }
        entries.push_back(entry);
    }
    if (options & 16) {
        std::vector<Entry> once = entries;
        for (int i = 1; i < kRepeats; ++i)
            entries.insert(entries.end(), once.begin(), once.end());
    }
    std::vector<DataFile> files;
    if (parts.size() > 1) {
        std::vector<std::string_view> pieces = Split(input.substr(parts[0].size() + 1), '\x1F');
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            std::string name = (i % 2 ? "Img" : "img") + std::to_string(i) + ".png";
            std::string bytes(pieces[i]);
            if ((options & 32) && !bytes.empty()) bytes = Stretched(bytes, kStretchedFile);
            files.push_back({i % 3 == 2 ? "sub/" + name : name, bytes});
        }
    }
    std::vector<KeyAndRecord> expectedFiles = ExpectedDataFiles(files);
    // Without a mark, a text that begins like one is read as what the mark says.
    std::string text = SourceText(entries, wide, mark, lf);
    if (!wide && !mark) {
        for (std::string_view lookalike : {"\xFF\xFE", "\xFE\xFF", "\xEF\xBB\xBF"}) {
            if (text.starts_with(lookalike)) return;
        }
    }

    Build build = RunBuild(text, files);
    bool bad = IsBadText(entries);
    Require(build.result.built == !bad, "a build succeeds exactly when the text is good");
    CheckOutcome(build, !expectedFiles.empty());
    if (bad) return;

    test::MdxFileContents mdx = ReadBack(build.folder / "dict.mdx");
    std::vector<KeyAndRecord> pairs = Pairs(mdx);
    for (KeyAndRecord& pair : pairs)
        pair.second = Unescaped(pair.second);
    std::sort(pairs.begin(), pairs.end());
    Require(pairs == ExpectedEntries(entries), "every entry and alias comes back, key and body");
    if (expectedFiles.empty()) return;
    std::vector<KeyAndRecord> data = Pairs(ReadBack(build.folder / "dict.mdd"));
    std::sort(data.begin(), data.end());
    Require(data == expectedFiles, "every data file comes back byte for byte");
}

}  // namespace

int FuzzOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::uint8_t options = data[0];
    std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    if (options & 1) {
        CheckRawText(input);
    } else {
        CheckEntries(input, options);
    }
    return 0;
}

}  // namespace folion::fuzz
