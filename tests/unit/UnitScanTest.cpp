#include "text/UnitScan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace folion {
namespace {

using namespace std::string_literals;
using scan::kNotFound;

// Units that sit next to what the scans look for: the neighbours of the letters' case bit
// ('@' '[' '`' '{' are not letters, yet differ from one by that bit), a zero, surrogates and
// the top unit, whose lanes compare as negative numbers.
const std::u16string kAlphabet = u"aAzZ@[`{<=\r\n\0x\xD800\xDC00\xFFFF\x8000\x7FFF"s;

// A text of `length` units, all `filler` but for `unit` at `at`.
std::u16string textWith(std::size_t length, char16_t filler, std::size_t at, char16_t unit) {
    std::u16string text(length, filler);
    text[at] = unit;
    return text;
}

// Every length up to three steps, and around the larger block sizes.
std::vector<std::size_t> lengths() {
    std::vector<std::size_t> all;
    for (std::size_t n = 0; n <= 48; ++n)
        all.push_back(n);
    for (std::size_t n : {63, 64, 65, 127, 128, 129, 1000})
        all.push_back(n);
    return all;
}

// Each scan, plain and vector, finds a match at every place of every length, and finds nothing
// where only a near-match lies: the vector steps and their moved-back last step have no place
// they miss or invent.
TEST(UnitScanTest, FindsAMatchAtEveryPlaceAndNoNearMatch) {
    struct Case {
        const char* name;
        scan::UnitMatch match;
        char16_t hit;
        char16_t nearMiss;
    };
    const Case cases[] = {
        {"exact '<'", scan::exactUnit(u'<'), u'<', u'='},
        {"exact 'a' misses 'A'", scan::exactUnit(u'a'), u'a', u'A'},
        {"exact zero", scan::exactUnit(u'\0'), u'\0', u'\x8000'},
        {"exact U+FFFF", scan::exactUnit(u'\xFFFF'), u'\xFFFF', u'\xFFFE'},
        {"case-blind 'a' takes 'A'", scan::caseBlindUnit(u'a'), u'A', u'@'},
        {"case-blind 'a' takes 'a'", scan::caseBlindUnit(u'a'), u'a', u'\x0141'},
        {"case-blind 'z' misses '['", scan::caseBlindUnit(u'z'), u'Z', u'['},
        {"case-blind 'z' misses '{'", scan::caseBlindUnit(u'z'), u'z', u'{'},
        {"case-blind '`' is exact", scan::caseBlindUnit(u'`'), u'`', u'@'},
        {"case-blind '@' is exact", scan::caseBlindUnit(u'@'), u'@', u'`'},
        {"case-blind '<' is exact", scan::caseBlindUnit(u'<'), u'<', u'\x1C'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.match.matches(c.hit));
        ASSERT_FALSE(c.match.matches(c.nearMiss));
        for (std::size_t n : lengths()) {
            std::u16string misses(n, c.nearMiss);
            EXPECT_EQ(scan::plain::firstOf(misses, c.match), kNotFound) << n;
            EXPECT_EQ(scan::firstOf(misses, c.match), kNotFound) << n;
            for (std::size_t at = 0; at < n; ++at) {
                std::u16string text = textWith(n, c.nearMiss, at, c.hit);
                EXPECT_EQ(scan::plain::firstOf(text, c.match), at) << n;
                EXPECT_EQ(scan::firstOf(text, c.match), at) << n << " " << at;
            }
        }
    }
}

TEST(UnitScanTest, LastAndAnyFindAMatchAtEveryPlace) {
    const scan::UnitSet tagUnits = scan::UnitSet::of(u"<=\r");
    for (std::size_t n : lengths()) {
        EXPECT_EQ(scan::lastOf(std::u16string(n, u'x'), u'<'), kNotFound) << n;
        EXPECT_EQ(scan::firstOfAny(std::u16string(n, u'x'), tagUnits), kNotFound) << n;
        for (std::size_t at = 0; at < n; ++at) {
            // A second match before the one to find, for the backwards scan.
            std::u16string text = textWith(n, u'x', at, u'<');
            if (at > 0) text[at / 2] = u'<';
            EXPECT_EQ(scan::lastOf(text, u'<'), at) << n << " " << at;
            EXPECT_EQ(scan::plain::lastOf(text, u'<'), at) << n << " " << at;
            for (char16_t unit : {u'<', u'=', u'\r'}) {
                text = textWith(n, u'\n', at, unit);
                EXPECT_EQ(scan::firstOfAny(text, tagUnits), at) << n << " " << at;
                EXPECT_EQ(scan::plain::firstOfAny(text, tagUnits), at) << n << " " << at;
            }
        }
    }
}

TEST(UnitScanTest, PairNeedsBothUnitsInOrder) {
    const scan::UnitMatch open = scan::exactUnit(u'<');
    const scan::UnitMatch letterB = scan::caseBlindUnit(u'b');
    for (std::size_t n : lengths()) {
        if (n < 2) {
            EXPECT_EQ(scan::firstPairOf(std::u16string(n, u'<'), open, letterB), kNotFound);
            continue;
        }
        for (std::size_t at = 0; at + 1 < n; ++at) {
            SCOPED_TRACE(testing::Message() << n << " " << at);
            // Halves of the pair all around, never side by side in order.
            std::u16string text(n, u'<');
            text[at + 1] = u'B';
            for (std::size_t i = 0; i < at; ++i)
                text[i] = i % 2 == 0 ? u'b' : u'a';
            EXPECT_EQ(scan::firstPairOf(text, open, letterB), at);
            EXPECT_EQ(scan::plain::firstPairOf(text, open, letterB), at);
            text[at + 1] = u'\x0142';  // 'b' | 0x100: not a letter's other case
            EXPECT_EQ(scan::firstPairOf(text, open, letterB), kNotFound);
        }
        // The first unit last: there is no unit after it.
        std::u16string last(n, u'x');
        last[n - 1] = u'<';
        EXPECT_EQ(scan::firstPairOf(last, open, scan::exactUnit(u'x')), kNotFound);
    }
}

TEST(UnitScanTest, UnitSetRepeatsItsLastUnit) {
    const scan::UnitSet one = scan::UnitSet::of(u"<");
    EXPECT_TRUE(one.holds(u'<'));
    EXPECT_FALSE(one.holds(u'\0'));
    const scan::UnitSet four = scan::UnitSet::of(u"abcd");
    for (char16_t unit : u"abcd"s.substr(0, 4))
        EXPECT_TRUE(four.holds(unit));
    EXPECT_FALSE(four.holds(u'e'));
}

std::vector<std::size_t> EveryOfAny(std::u16string_view text, const scan::UnitSet& set) {
    std::vector<std::size_t> places;
    scan::forEachOfAny(text, set, [&places](std::size_t at) {
        places.push_back(at);
        return true;
    });
    return places;
}

std::vector<std::size_t> EveryOfAnyPlainly(std::u16string_view text, const scan::UnitSet& set) {
    std::vector<std::size_t> places;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (set.holds(text[at])) places.push_back(at);
    }
    return places;
}

// The vector scans against the plain ones on random texts over the units that matter, at every
// alignment the cut-outs give.
TEST(UnitScanTest, VectorScansAnswerAsThePlainOnesOnRandomTexts) {
    std::mt19937 random(20240601);
    auto pick = [&random](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    auto unit = [&] { return kAlphabet[pick(kAlphabet.size())]; };
    for (int round = 0; round < 20000; ++round) {
        std::u16string text(pick(90), u'x');
        // Mostly one filler, so that matches are sparse and the steps run on.
        char16_t filler = unit();
        for (char16_t& u : text)
            u = pick(6) == 0 ? unit() : filler;
        std::size_t offset = text.empty() ? 0 : pick(std::min<std::size_t>(text.size(), 9));
        std::u16string_view view = std::u16string_view(text).substr(offset);
        char16_t a = unit();
        char16_t b = unit();
        auto match = pick(2) == 0 ? scan::exactUnit(a) : scan::caseBlindUnit(a);
        auto second = pick(2) == 0 ? scan::exactUnit(b) : scan::caseBlindUnit(b);
        std::u16string setUnits;
        for (std::size_t i = pick(4) + 1; i > 0; --i)
            setUnits += unit();
        const scan::UnitSet set = scan::UnitSet::of(setUnits);
        SCOPED_TRACE(testing::Message() << "round " << round);
        EXPECT_EQ(scan::firstOf(view, match), scan::plain::firstOf(view, match));
        EXPECT_EQ(scan::firstPairOf(view, match, second),
                  scan::plain::firstPairOf(view, match, second));
        EXPECT_EQ(scan::firstOfAny(view, set), scan::plain::firstOfAny(view, set));
        EXPECT_EQ(scan::lastOf(view, a), scan::plain::lastOf(view, a));
        EXPECT_EQ(EveryOfAny(view, set), EveryOfAnyPlainly(view, set));
    }
}

// Every place of a unit of the set, and the visit that ends the walk early: every place the walk
// visits is the next one, and none comes after the one that said stop.
TEST(UnitScanTest, EachOfAnyVisitsEveryPlaceInOrderUntilTold) {
    const scan::UnitSet tags = scan::UnitSet::of(u"<=");
    for (std::size_t n : {0, 1, 15, 16, 17, 31, 32, 33, 50}) {
        std::u16string text(n, u'x');
        for (std::size_t at = 0; at < n; at += 3)
            text[at] = at % 2 == 0 ? u'<' : u'=';
        EXPECT_EQ(EveryOfAny(text, tags), EveryOfAnyPlainly(text, tags)) << n;
        std::vector<std::size_t> seen;
        scan::forEachOfAny(text, tags, [&seen](std::size_t at) {
            seen.push_back(at);
            return seen.size() < 3;
        });
        std::vector<std::size_t> all = EveryOfAnyPlainly(text, tags);
        all.resize(std::min<std::size_t>(all.size(), 3));
        EXPECT_EQ(seen, all) << n;
    }
}

}  // namespace
}  // namespace folion
