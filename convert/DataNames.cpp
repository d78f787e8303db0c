/*
 * Chooses the flat data folder name for each file it is handed and compares file contents, so that
 * files whose names collide can share one copy. Assign replaces unsuitable characters, then tries
 * the plain name and numbered ones against m_holders, whose keys are folded names. On a collision,
 * size and hash rule out different files cheaply before the bytes are compared. The order of calls
 * matters: the first file to ask for a name holds it, and Holds and Unheld know only the names
 * assigned so far.
 */
#include "convert/DataNames.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/platform.h"
#include "platform/unicode.h"
#include "text/UpperCase.h"

namespace folion {

namespace {

// Appends a code point as UTF-16. Above 0xFFFF it becomes a surrogate pair: 0x1F600 less 0x10000
// is 0xF600, whose upper bits give 0xD83D and whose low ten bits give 0xDE00. An unpaired
// surrogate is below 0x10000 and goes out unchanged.
void AppendCharacter(char32_t character, std::u16string& out) {
    if (character < 0x10000) {
        out += static_cast<char16_t>(character);
        return;
    }
    character -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (character >> 10));
    out += static_cast<char16_t>(0xDC00 + (character & 0x3FF));
}

// Reads up to `size` bytes, fewer only at the end of the file.
platform::OsError ReadFull(platform::FileHandle file, char* buffer, std::size_t size,
                           std::size_t& got) {
    got = 0;
    while (got < size) {
        std::size_t piece = 0;
        if (platform::OsError error =
                platform::fileSystem().readFile(file, buffer + got, size - got, piece))
            return error;
        // A successful read of no bytes is the end of the file; without this test the loop would
        // not end.
        if (piece == 0) break;
        got += piece;
    }
    return 0;
}

// Compares from the current position of both handles, so they must be freshly opened. Any failure
// to get a size or to read counts as different.
bool SameContents(platform::FileHandle a, platform::FileHandle b) {
    std::int64_t sizeA = 0, sizeB = 0;
    if (platform::fileSystem().fileSize(a, sizeA) != 0 ||
        platform::fileSystem().fileSize(b, sizeB) != 0 || sizeA != sizeB)
        return false;
    constexpr std::size_t kChunk = 1 << 16;
    std::vector<char> bufferA(kChunk), bufferB(kChunk);
    for (;;) {
        std::size_t gotA = 0, gotB = 0;
        // The counts are compared again although the sizes matched, since a file can change while
        // it is read.
        if (ReadFull(a, bufferA.data(), kChunk, gotA) != 0 ||
            ReadFull(b, bufferB.data(), kChunk, gotB) != 0 || gotA != gotB ||
            std::memcmp(bufferA.data(), bufferB.data(), gotA) != 0)
            return false;
        // Both counts are equal here, so one short chunk means that both files ended. Files of
        // exactly 65536 bytes take a second pass that reads nothing.
        if (gotA < kChunk) return true;
    }
}

// The size and an FNV-1a hash of the file's bytes, once.
void Know(const WideText& path, DataNames::Digest& digest) {
    if (digest.isKnown) return;
    // Set before the file is opened, so that a file that cannot be opened is not tried again at
    // each collision.
    digest.isKnown = true;
    platform::FileHandle file = platform::kNoFile;
    if (platform::fileSystem().openFile(path.view(), platform::OpenMode::Read, file) != 0) return;
    constexpr std::size_t kChunk = 1 << 16;
    std::vector<char> buffer(kChunk);
    std::uint64_t hash = 0xCBF29CE484222325ULL;
    std::int64_t size = 0;
    bool readable = true;
    for (;;) {
        std::size_t got = 0;
        if (ReadFull(file, buffer.data(), kChunk, got) != 0) {
            readable = false;
            break;
        }
        for (std::size_t i = 0; i < got; ++i)
            hash = (hash ^ static_cast<unsigned char>(buffer[i])) * 0x100000001B3ULL;
        size += static_cast<std::int64_t>(got);
        if (got < kChunk) break;
    }
    platform::fileSystem().closeFile(file);
    // After a read error the size and hash cover only part of the file; Assign checks isReadable
    // before it compares them.
    digest = {true, readable, size, hash};
}

}  // namespace

WideText FoldedName(const WideText& name) {
    std::u16string_view units = name.view();
    std::u16string folded;
    folded.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t character = units[i];
        if (platform::unicode::isHighSurrogate(units[i]) && i + 1 < units.size() &&
            platform::unicode::isLowSurrogate(units[i + 1])) {
            // A pair is joined before folding, because half of it has no upper case of its own:
            // 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            character = 0x10000 + ((character - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        AppendCharacter(UpperCase(character), folded);
    }
    return WideText(std::move(folded));
}

// The number goes before the last extension, which keeps the file's type: "style.css" with 2
// becomes "style~2.css". A name without a dot, or whose only dot comes first, gets it at the end:
// ".abc~2".
WideText NumberedName(const WideText& name, std::int32_t number) {
    std::string digits = std::to_string(number);
    WideText suffix = u"~" + WideText(std::u16string(digits.begin(), digits.end()));
    std::int32_t dot = name.lastIndexOf(u'.');
    if (dot <= 0) return name + suffix;
    return name.leftOf(dot) + suffix + name.midOf(dot);
}

namespace {

// A "\\" inside a POSIX file name, as the program holds it (platform/posix.cpp).
constexpr char16_t kBackslashInName = 0xF05C;

// "?" and "#" would end the path in a URL that names the file; the slashes would split the name
// into folders.
bool IsRefusedInName(char16_t unit) {
    return unit < 0x20 || unit == u'?' || unit == u'#' || unit == u'\\' || unit == u'/' ||
           unit == u':' || unit == u'*' || unit == u'"' || unit == u'<' || unit == u'>' ||
           unit == u'|' || unit == kBackslashInName;
}

// The names Windows takes for devices whatever their extension ("nul.txt" too), compared
// case-blind; the digits include the superscripts ¹ ² ³, which Windows reads as 1 2 3 there.
bool IsDeviceName(std::u16string_view stem) {
    WideText lowered = loweredAscii(WideText(stem));
    for (const char16_t* device : {u"con", u"prn", u"aux", u"nul", u"conin$", u"conout$"}) {
        if (lowered == device) return true;
    }
    if (lowered.length() != 4) return false;
    char16_t digit = lowered[3];
    return (lowered.startsWith(u"com") || lowered.startsWith(u"lpt")) &&
           ((digit >= u'1' && digit <= u'9') || digit == u'\u00B9' || digit == u'\u00B2' ||
            digit == u'\u00B3');
}

}  // namespace

// Different names can come out equal ("a?b" and "a#b" both give "a_b"); Assign tells them apart by
// number.
WideText SafeDataName(const WideText& name) {
    std::u16string safe(name.view());
    for (char16_t& unit : safe) {
        if (IsRefusedInName(unit)) unit = u'_';
    }
    // Windows drops dots and blanks at the end of a name, so the file would land under another
    // name than the one recorded.
    for (std::size_t end = safe.size(); end > 0 && (safe[end - 1] == u'.' || safe[end - 1] == u' ');
         --end)
        safe[end - 1] = u'_';
    // Windows reads "CON .txt" as CON too: blanks before the extension do not count.
    std::size_t stemEnd = std::min(safe.find(u'.'), safe.size());
    std::size_t stemLength = stemEnd;
    while (stemLength > 0 && safe[stemLength - 1] == u' ')
        --stemLength;
    // The underscore goes in before the first dot, or at the end when there is none: "nul.txt"
    // becomes "nul_.txt", "CON .txt" becomes "CON _.txt".
    if (IsDeviceName(std::u16string_view(safe).substr(0, stemLength)))
        safe.insert(stemEnd, 1, u'_');
    return WideText(std::move(safe));
}

// Two paths to one file match by identity without reading. A file that is missing or cannot be
// opened gives false, which makes CopyToData write the copy.
bool SameBytes(const WideText& a, const WideText& b) {
    platform::FileInfo infoA, infoB;
    if (platform::fileSystem().fileInfo(a.view(), infoA) == 0 &&
        platform::fileSystem().fileInfo(b.view(), infoB) == 0 && infoA.identity == infoB.identity)
        return true;
    platform::FileHandle fileA = platform::kNoFile, fileB = platform::kNoFile;
    bool same = platform::fileSystem().openFile(a.view(), platform::OpenMode::Read, fileA) == 0 &&
                platform::fileSystem().openFile(b.view(), platform::OpenMode::Read, fileB) == 0 &&
                SameContents(fileA, fileB);
    if (fileA != platform::kNoFile) platform::fileSystem().closeFile(fileA);
    if (fileB != platform::kNoFile) platform::fileSystem().closeFile(fileB);
    return same;
}

bool HoldsBytes(const WideText& path, std::string_view bytes) {
    platform::FileHandle file = platform::kNoFile;
    if (platform::fileSystem().openFile(path.view(), platform::OpenMode::Read, file) != 0)
        return false;
    std::int64_t size = 0;
    bool same = platform::fileSystem().fileSize(file, size) == 0 &&
                size == static_cast<std::int64_t>(bytes.size());
    constexpr std::size_t kChunk = 1 << 16;
    std::vector<char> buffer(same ? kChunk : 0);
    for (std::size_t at = 0; same;) {
        std::size_t got = 0;
        // The bound is checked before memcmp, which would otherwise read past `bytes` if the file
        // grew after its size was taken.
        same = ReadFull(file, buffer.data(), kChunk, got) == 0 && at + got <= bytes.size() &&
               std::memcmp(buffer.data(), bytes.data() + at, got) == 0;
        at += got;
        if (got < kChunk) {
            same = same && at == bytes.size();
            break;
        }
    }
    platform::fileSystem().closeFile(file);
    return same;
}

// On a read error `bytes` keeps what was read before it, so the caller must check the result
// first.
platform::OsError ReadWholeFile(const WideText& path, std::string& bytes) {
    bytes.clear();
    platform::FileHandle file = platform::kNoFile;
    if (platform::OsError error =
            platform::fileSystem().openFile(path.view(), platform::OpenMode::Read, file))
        return error;
    constexpr std::size_t kChunk = 1 << 16;
    platform::OsError error = 0;
    for (;;) {
        std::size_t at = bytes.size(), got = 0;
        bytes.resize(at + kChunk);
        error = ReadFull(file, bytes.data() + at, kChunk, got);
        // Cuts off the unfilled part of the chunk: a file of 100000 bytes grows to 65536, then
        // 131072, and is cut to 100000.
        bytes.resize(at + got);
        if (error != 0 || got < kChunk) break;
    }
    platform::fileSystem().closeFile(file);
    return error;
}

// If "Logo.png" is held, "logo.png" with the same bytes shares that name; with other bytes it
// becomes "logo~2.png", and a third file equal to the second shares "logo~2.png".
DataNames::Assigned DataNames::Assign(const WideText& path, const WideText& ownName,
                                      const ShareTest& mayShare) {
    WideText name = SafeDataName(ownName);
    Digest digest;
    for (std::int32_t number = 1;; ++number) {
        WideText candidate = number == 1 ? name : NumberedName(name, number);
        // try_emplace leaves an existing holder untouched. A new one takes the digest along if an
        // earlier collision already worked it out, so the file is not hashed again.
        auto [found, isNew] =
            m_holders.try_emplace(FoldedName(candidate), Holder{path, candidate, digest});
        if (isNew) return {candidate, false, number > 1};
        // Only files whose names collide can share: the same bytes under another name keep
        // their own name.
        Holder& holder = found->second;
        Know(holder.path, holder.digest);
        Know(path, digest);
        // Equal hashes do not prove equal bytes, so SameBytes has the last word on content. An
        // empty mayShare lets the bytes alone decide.
        if (holder.digest.isReadable && digest.isReadable && holder.digest.size == digest.size &&
            holder.digest.hash == digest.hash && SameBytes(holder.path, path) &&
            (!mayShare || mayShare(holder.path, path)))
            return {holder.name, true, number > 1};
    }
}

// The name is not reserved, and a later Assign could still take it; GiveDataNames therefore asks
// after its last file has been named.
WideText DataNames::Unheld(const WideText& name) const {
    for (std::int32_t number = 1;; ++number) {
        WideText candidate = number == 1 ? name : NumberedName(name, number);
        if (!Holds(candidate)) return candidate;
    }
}

bool DataNames::Holds(const WideText& name) const { return m_holders.contains(FoldedName(name)); }

WideText DataNameText(const WideText& name, const platform::CodePage& pageCodePage) {
    return WideText(platform::nameAsText(name.view(), pageCodePage));
}

}  // namespace folion
