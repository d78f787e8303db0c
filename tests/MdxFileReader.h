// Reads a .mdx or .mdd file back the slow, strict way and checks its structure on the way: every
// checksum, every size and count, the first and last keys of each key block, the key order
// MDict searches in, records that end inside their block, and the block ends GoldenDict 1.5.0
// can follow. The public readers check far less (readmdict falls back to a scan when the key
// section is wrong), so the tests check the structure here.
//
// Written from the format's description, not from the writer, so that it does not share the
// writer's mistakes.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/TestText.h"

namespace folion::test {

struct MdxFileContents {
    std::string header;                // the header text as UTF-8 (its XML), without CR LF and NUL
    std::vector<std::string> keys;     // in file order; .mdd keys as UTF-16LE bytes
    std::vector<std::string> records;  // in file order; .mdx records without their NUL
    std::vector<std::uint64_t> recordBlockPlainSizes;
    std::vector<std::uint64_t> keyBlockCounts;
    bool ok = false;  // every check passed
};

namespace mdxfile {

inline std::uint64_t BigEndian(const std::string& bytes, std::size_t at, int size) {
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

inline std::uint32_t Adler(const std::string& bytes) {
    return static_cast<std::uint32_t>(adler32(adler32(0, nullptr, 0),
                                              reinterpret_cast<const Bytef*>(bytes.data()),
                                              static_cast<uInt>(bytes.size())));
}

// A compressed block: type 2 (zlib), the adler32 of the plain bytes, the zlib stream.
inline std::string Inflate(const std::string& block, std::uint64_t plainSize) {
    EXPECT_GT(block.size(), 8u) << "a block of 8 bytes or fewer";
    EXPECT_EQ(block.substr(0, 4), std::string("\x02\0\0\0", 4)) << "not a zlib block";
    std::string plain(plainSize, '\0');
    uLongf size = static_cast<uLongf>(plainSize);
    int status = uncompress(reinterpret_cast<Bytef*>(plain.data()), &size,
                            reinterpret_cast<const Bytef*>(block.data() + 8),
                            static_cast<uLong>(block.size() - 8));
    EXPECT_EQ(status, Z_OK) << "the zlib stream does not inflate to the plain size given";
    EXPECT_EQ(size, plainSize);
    EXPECT_EQ(BigEndian(block, 4, 4), Adler(plain)) << "block adler32";
    return plain;
}

// MDict's folded order: .mdx keys (bytes) lose ASCII other than letters and digits and have
// A-Z lowered; .mdd keys (UTF-16 units) have A-Z lowered, and compare as little-endian pairs.
inline std::string FoldedKey(const std::string& key, bool wide) {
    std::string folded;
    for (std::size_t i = 0; i < key.size(); i += wide ? 2 : 1) {
        unsigned char c = static_cast<unsigned char>(key[i]);
        bool ascii = !wide || key[i + 1] == '\0';
        bool letterOrDigit =
            (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!wide && c < 0x80 && !letterOrDigit) continue;
        if (ascii && c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
        folded += static_cast<char>(c);
        if (wide) folded += key[i + 1];
    }
    return folded;
}

}  // namespace mdxfile

// Reads and checks the file; `wide` for a .mdd (UTF-16LE keys, raw records).
inline MdxFileContents ReadMdxFile(const std::string& bytes, bool wide) {
    using namespace mdxfile;
    // Outside a test (a fuzz target) the caller collects the failures with its own reporter.
    auto failures = [] {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        return test ? test->result()->total_part_count() : 0;
    };
    const int failuresBefore = failures();
    MdxFileContents contents;
    const std::size_t unit = wide ? 2 : 1;
    std::size_t at = 0;
    auto take = [&](std::size_t size) {
        std::string piece = bytes.substr(at, size);
        EXPECT_EQ(piece.size(), size) << "the file ends early";
        at += size;
        return piece;
    };
    auto number = [&]() { return BigEndian(take(8), 0, 8); };

    std::size_t headerSize = BigEndian(take(4), 0, 4);
    std::string header = take(headerSize);
    std::string check = take(4);
    std::uint32_t adler = 0;
    for (int i = 3; i >= 0; --i)
        adler = (adler << 8) | static_cast<unsigned char>(check[i]);
    EXPECT_EQ(adler, Adler(header)) << "header adler32 (little-endian)";
    EXPECT_EQ(header.substr(header.size() - 6), std::string("\r\0\n\0\0\0", 6));
    contents.header = FromUtf16Le(header.substr(0, header.size() - 6));

    std::string preamble = take(40);
    EXPECT_EQ(BigEndian(take(4), 0, 4), Adler(preamble)) << "key preamble adler32";
    std::uint64_t keyBlocks = BigEndian(preamble, 0, 8);
    std::uint64_t entries = BigEndian(preamble, 8, 8);
    std::uint64_t indexPlain = BigEndian(preamble, 16, 8);
    std::uint64_t indexStored = BigEndian(preamble, 24, 8);
    std::uint64_t keyBlocksStored = BigEndian(preamble, 32, 8);
    std::string index = Inflate(take(indexStored), indexPlain);

    std::vector<std::uint64_t> offsets;
    std::size_t ix = 0;
    std::uint64_t storedSum = 0;
    for (std::uint64_t block = 0; block < keyBlocks; ++block) {
        std::uint64_t count = BigEndian(index, ix, 8);
        ix += 8;
        std::size_t firstLength = BigEndian(index, ix, 2) * unit;
        std::string first = index.substr(ix + 2, firstLength);
        EXPECT_EQ(index.substr(ix + 2 + firstLength, unit), std::string(unit, '\0'));
        ix += 2 + firstLength + unit;
        std::size_t lastLength = BigEndian(index, ix, 2) * unit;
        std::string last = index.substr(ix + 2, lastLength);
        EXPECT_EQ(index.substr(ix + 2 + lastLength, unit), std::string(unit, '\0'));
        ix += 2 + lastLength + unit;
        std::uint64_t stored = BigEndian(index, ix, 8);
        std::uint64_t plainSize = BigEndian(index, ix + 8, 8);
        ix += 16;
        storedSum += stored;
        std::string plain = Inflate(take(stored), plainSize);
        std::size_t p = 0;
        std::vector<std::string> blockKeys;
        while (p < plain.size()) {
            offsets.push_back(BigEndian(plain, p, 8));
            p += 8;
            std::size_t end = p;
            while (end + unit <= plain.size() && plain.substr(end, unit) != std::string(unit, '\0'))
                end += unit;
            blockKeys.push_back(plain.substr(p, end - p));
            p = end + unit;
        }
        EXPECT_EQ(blockKeys.size(), count) << "key count of block " << block;
        if (!blockKeys.empty()) {
            EXPECT_EQ(first, blockKeys.front()) << "first key of block " << block;
            EXPECT_EQ(last, blockKeys.back()) << "last key of block " << block;
        }
        contents.keyBlockCounts.push_back(count);
        contents.keys.insert(contents.keys.end(), blockKeys.begin(), blockKeys.end());
    }
    EXPECT_EQ(ix, index.size()) << "key block index holds more than its blocks";
    EXPECT_EQ(storedSum, keyBlocksStored) << "key blocks' stored size";
    EXPECT_EQ(contents.keys.size(), entries) << "entry count";
    for (std::size_t i = 1; i < contents.keys.size(); ++i) {
        EXPECT_LE(FoldedKey(contents.keys[i - 1], wide), FoldedKey(contents.keys[i], wide))
            << "keys out of MDict's order at " << i;
    }

    std::uint64_t recordBlocks = number();
    EXPECT_EQ(number(), entries) << "record count";
    EXPECT_EQ(number(), recordBlocks * 16) << "record index size";
    std::uint64_t recordsStored = number();
    std::vector<std::pair<std::uint64_t, std::uint64_t>> sizes;  // stored, plain
    std::uint64_t storedTotal = 0;
    for (std::uint64_t block = 0; block < recordBlocks; ++block) {
        std::uint64_t stored = number();
        sizes.emplace_back(stored, number());
        storedTotal += stored;
    }
    EXPECT_EQ(storedTotal, recordsStored) << "record blocks' stored size";

    std::uint64_t runningPlain = 0, runningStored = 0;
    std::size_t key = 0;
    for (std::size_t block = 0; block < sizes.size(); ++block) {
        std::string plain = Inflate(take(sizes[block].first), sizes[block].second);
        contents.recordBlockPlainSizes.push_back(plain.size());
        std::uint64_t blockStart = runningPlain;
        runningPlain += plain.size();
        runningStored += sizes[block].first;
        if (block + 1 < sizes.size()) {
            EXPECT_LE(runningStored, runningPlain)
                << "block " << block << " ends where GoldenDict 1.5.0 loses the next records";
        }
        // The records that begin in this block must end in it.
        for (; key < offsets.size() && offsets[key] < runningPlain; ++key) {
            std::uint64_t end = key + 1 < offsets.size() ? offsets[key + 1] : runningPlain;
            EXPECT_GE(offsets[key], blockStart);
            EXPECT_LE(offsets[key], end) << "record offsets fall at " << key;
            EXPECT_LE(end, runningPlain) << "record " << key << " runs past its block";
            std::string record = plain.substr(offsets[key] - blockStart, end - offsets[key]);
            if (!wide) {
                EXPECT_TRUE(!record.empty() && record.back() == '\0') << "record without NUL";
                record.pop_back();
                EXPECT_EQ(record.find('\0'), std::string::npos) << "NUL inside record " << key;
            }
            contents.records.push_back(record);
        }
    }
    EXPECT_EQ(contents.records.size(), contents.keys.size()) << "records for every key";
    if (!offsets.empty()) {
        EXPECT_EQ(offsets.front(), 0u);
    }
    EXPECT_EQ(at, bytes.size()) << "bytes after the last record block";
    contents.ok = failures() == failuresBefore;
    return contents;
}

inline MdxFileContents ReadMdxFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ReadMdxFile(bytes, path.extension() == ".mdd");
}

}  // namespace folion::test
