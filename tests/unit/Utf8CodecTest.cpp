// The UTF-8 decoder and encoder of platform/unicode.h, both forms of each (the plain one and the
// vector one that widens and narrows ASCII 16 at a step), against references written here from
// the definitions.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/unicode.h"
#include "tests/TestText.h"

namespace folion::platform {
namespace {

using test::AppendUtf16;
using test::NextUtf8Character;

// Whether `prefix` can be completed to a well-formed character: the second byte's range is an
// interval with one of these ends for every lead, and the bytes after it take any of 80..BF.
bool StartsACharacter(std::string_view prefix) {
    for (unsigned char second : {0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF}) {
        for (std::size_t length = prefix.size(); length <= 4; ++length) {
            std::string whole(prefix);
            if (whole.size() == 1 && length > 1) whole += static_cast<char>(second);
            while (whole.size() < length)
                whole += '\x80';
            char32_t ignored = 0;
            if (whole.size() == length && NextUtf8Character(whole, 0, ignored) == length)
                return true;
        }
    }
    return false;
}

// The bytes from `i` on as the decoder takes them: a whole character (`valid`), or else the
// maximal subpart there, the longest start of a character, at least one byte.
std::size_t SequenceAt(std::string_view bytes, std::size_t i, char32_t& code, bool& valid) {
    std::size_t length = NextUtf8Character(bytes, i, code);
    valid = length > 0;
    if (valid) return length;
    for (std::size_t k = std::min<std::size_t>(3, bytes.size() - i); k >= 2; --k) {
        if (StartsACharacter(bytes.substr(i, k))) return k;
    }
    return 1;
}

// What decodeUtf8Sequences must give: each invalid sequence shown as "[N]", N its length.
std::u16string ExpectedWithSequences(std::string_view bytes) {
    std::u16string units;
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t code = 0;
        bool valid = false;
        std::size_t length = SequenceAt(bytes, i, code, valid);
        if (valid) {
            AppendUtf16(code, units);
        } else {
            units += u'[';
            units += static_cast<char16_t>(u'0' + length);
            units += u']';
        }
        i += length;
    }
    return units;
}

std::u16string ExpectedText(std::string_view bytes) {
    std::u16string units;
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t code = 0;
        bool valid = false;
        i += SequenceAt(bytes, i, code, valid);
        AppendUtf16(valid ? code : unicode::kReplacement, units);
    }
    return units;
}

// The decoder's three ways in, and the plain form of each where it has one: all must agree with
// the references.
void ExpectDecodedAsDefined(std::string_view bytes) {
    SCOPED_TRACE(testing::PrintToString(std::string(bytes)));
    const std::u16string text = ExpectedText(bytes);
    // Appended to what the output holds already.
    std::u16string decoded = u"x";
    unicode::decodeUtf8Text(bytes, decoded);
    EXPECT_EQ(decoded, u"x" + text);
    decoded = u"x";
    unicode::detail::decodeText<unicode::detail::PlainAscii>(bytes, decoded);
    EXPECT_EQ(decoded, u"x" + text);

    auto showSequence = [](std::string_view sequence, std::u16string& out) {
        out += u'[';
        out += static_cast<char16_t>(u'0' + sequence.size());
        out += u']';
    };
    const std::u16string withSequences = ExpectedWithSequences(bytes);
    decoded.clear();
    unicode::decodeUtf8Sequences(bytes, decoded, showSequence);
    EXPECT_EQ(decoded, withSequences);
    decoded.clear();
    unicode::detail::decodeSequences<unicode::detail::PlainAscii>(bytes, decoded, showSequence);
    EXPECT_EQ(decoded, withSequences);
}

// Bytes that end an ASCII run: whole characters, a cut one, bytes that begin nothing.
const std::string kBreaks[] = {"\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80",  "\xE4\xB8", "\xFF",
                               "\x80",     "\xED\xA0\x80", std::string(1, '\0')};

TEST(Utf8CodecTest, DecodesABreakAtEveryPlaceOfAnAsciiRun) {
    for (std::size_t n = 0; n <= 48; ++n) {
        for (std::size_t at = 0; at <= n; ++at) {
            for (const std::string& intruder : kBreaks) {
                std::string bytes(n, 'a');
                bytes.insert(at, intruder);
                ExpectDecodedAsDefined(bytes);
            }
        }
    }
}

TEST(Utf8CodecTest, DecodesRandomBytesAsDefined) {
    const std::string pieces[] = {
        "a",
        "<p>",
        "\r\n",
        "\xC3\xA9",
        "\xE4\xB8\xAD",
        "\xF0\x9F\x98\x80",
        "\xE4\xB8",
        "\xF0\x9F\x98",
        "\xF4\x90\x80",
        "\xC1\xBF",
        "\xE0\x9F\xBF",
        "\xED\xA0\x80",
        "\xFF",
        "\x80",
        "\xBF",
        "\xF8",
        std::string(1, '\0'),
        std::string(20, 'x'),
    };
    std::mt19937 random(11);
    auto pick = [&random](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    for (int round = 0; round < 3000; ++round) {
        std::string bytes;
        // Mostly short, some longer than the decoder's staging buffer of 512 units.
        std::size_t count = round % 10 == 0 ? 200 + pick(200) : pick(30);
        for (std::size_t i = 0; i < count; ++i)
            bytes += pieces[pick(std::size(pieces))];
        ExpectDecodedAsDefined(bytes);
        if (HasFailure()) return;
    }
}

// The encoder puts each character as appendUtf8 does, a lone surrogate as U+FFFD.
void ExpectEncodedAsEachCharacter(std::u16string_view text) {
    std::string expected;
    for (std::size_t i = 0; i < text.size(); ++i)
        unicode::appendUtf8(text, i, expected);
    std::string room(text.size() * unicode::kMaxUtf8PerUnit, '\0');
    room.resize(static_cast<std::size_t>(unicode::encodeUtf8Text(text, room.data()) - room.data()));
    EXPECT_EQ(room, expected) << test::Utf8(text);
    room.assign(text.size() * unicode::kMaxUtf8PerUnit, '\0');
    char* end = unicode::detail::encodeText<unicode::detail::PlainAscii>(text, room.data());
    room.resize(static_cast<std::size_t>(end - room.data()));
    EXPECT_EQ(room, expected) << test::Utf8(text);
}

TEST(Utf8CodecTest, EncodesABreakAtEveryPlaceOfAnAsciiRun) {
    const std::u16string breaks[] = {u"\u00E9", u"\u4E2D", u"\U0001F600", u"\xD83D",
                                     u"\xDE00", u"\x0080", u"\xFF7F"};
    for (std::size_t n = 0; n <= 48; ++n) {
        for (std::size_t at = 0; at <= n; ++at) {
            for (const std::u16string& intruder : breaks) {
                std::u16string text(n, u'a');
                text.insert(at, intruder);
                ExpectEncodedAsEachCharacter(text);
            }
        }
    }
}

TEST(Utf8CodecTest, EncodesRandomUnitsAsEachCharacter) {
    const char16_t units[] = {u'a',     u'<',      u'\0',     u'\x7F',   u'\x80',  u'\x7FF',
                              u'\x800', u'\xD83D', u'\xDE00', u'\xFFFF', u'\xFF00'};
    std::mt19937 random(5);
    auto pick = [&random](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    for (int round = 0; round < 3000; ++round) {
        std::u16string text(pick(70), u'a');
        for (char16_t& unit : text) {
            if (pick(5) == 0) unit = units[pick(std::size(units))];
        }
        ExpectEncodedAsEachCharacter(text);
    }
}

}  // namespace
}  // namespace folion::platform
