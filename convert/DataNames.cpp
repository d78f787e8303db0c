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
        if (piece == 0) break;
        got += piece;
    }
    return 0;
}

bool SameContents(platform::FileHandle a, platform::FileHandle b) {
    std::int64_t sizeA = 0, sizeB = 0;
    if (platform::fileSystem().fileSize(a, sizeA) != 0 ||
        platform::fileSystem().fileSize(b, sizeB) != 0 || sizeA != sizeB)
        return false;
    constexpr std::size_t kChunk = 1 << 16;
    std::vector<char> bufferA(kChunk), bufferB(kChunk);
    for (;;) {
        std::size_t gotA = 0, gotB = 0;
        if (ReadFull(a, bufferA.data(), kChunk, gotA) != 0 ||
            ReadFull(b, bufferB.data(), kChunk, gotB) != 0 || gotA != gotB ||
            std::memcmp(bufferA.data(), bufferB.data(), gotA) != 0)
            return false;
        if (gotA < kChunk) return true;
    }
}

// The size and an FNV-1a hash of the file's bytes, once.
void Know(const WideText& path, DataNames::Digest& digest) {
    if (digest.isKnown) return;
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
            character = 0x10000 + ((character - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        AppendCharacter(UpperCase(character), folded);
    }
    return WideText(std::move(folded));
}

WideText NumberedName(const WideText& name, std::int32_t number) {
    std::string digits = std::to_string(number);
    WideText suffix = u"~" + WideText(std::u16string(digits.begin(), digits.end()));
    std::int32_t dot = name.lastIndexOf(u'.');
    if (dot <= 0) return name + suffix;
    return name.leftOf(dot) + suffix + name.midOf(dot);
}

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

DataNames::Assigned DataNames::Assign(const WideText& path, const WideText& name) {
    Digest digest;
    for (std::int32_t number = 1;; ++number) {
        WideText candidate = number == 1 ? name : NumberedName(name, number);
        auto [found, isNew] =
            m_holders.try_emplace(FoldedName(candidate), Holder{path, candidate, digest});
        if (isNew) return {candidate, false, number > 1};
        // Only files whose names collide can share: the same bytes under another name keep
        // their own name.
        Holder& holder = found->second;
        Know(holder.path, holder.digest);
        Know(path, digest);
        if (holder.digest.isReadable && digest.isReadable && holder.digest.size == digest.size &&
            holder.digest.hash == digest.hash && SameBytes(holder.path, path))
            return {holder.name, true, number > 1};
    }
}

WideText DataNames::Unheld(const WideText& name) const {
    for (std::int32_t number = 1;; ++number) {
        WideText candidate = number == 1 ? name : NumberedName(name, number);
        if (!m_holders.contains(FoldedName(candidate))) return candidate;
    }
}

}  // namespace folion
