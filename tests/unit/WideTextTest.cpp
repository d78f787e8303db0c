/*
 * Exercises the cut-outs, searches, in-place edits, joins, comparisons and copies of WideText.
 * Most tests run a table of cases through one loop, and the cut and search tables hold lambdas
 * that share a single constant six-unit text, so those calls must leave their source alone. Edits
 * that change a text in place build a fresh one per case or per test. The last two tests have no
 * answers written down: they compare the searches with an exact search in a lowered copy, or with
 * the finds of std::u16string.
 */
#include "text/WideText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>

#include "tests/TestText.h"
#include "text/Exceptions.h"

namespace folion {
namespace {

// Six units, so that the edge cases read as "at the length" and "past it".
const WideText kSix(u"abcdef");

// One row of the cut-out table. The call is stored as a function so that one loop can run leftOf,
// rightOf and both forms of midOf; its spelling in `call` is what a failure prints.
struct CutCase {
    const char* call;
    std::function<WideText(const WideText&)> cut;
    // A view is enough here, because the expected texts are string literals and live as long as
    // the program.
    std::u16string_view expected;
};

// A negative start is moved to 0 without shortening the count: midOf(-3, 2) becomes midOf(0, 2)
// and gives "ab", not an empty text. Moving it first also lets midOf(-5, INT_MAX) pass, since 0 +
// INT_MAX still fits. An oversize count is cut to what is left, so midOf(2, 100) takes the 4 units
// from index 2.
TEST(WideTextTest, CutOutsClampNegativeAndOversizeCounts) {
    const CutCase cases[] = {
        {"leftOf(-1)", [](const WideText& t) { return t.leftOf(-1); }, u""},
        {"leftOf(0)", [](const WideText& t) { return t.leftOf(0); }, u""},
        {"leftOf(3)", [](const WideText& t) { return t.leftOf(3); }, u"abc"},
        {"leftOf(6)", [](const WideText& t) { return t.leftOf(6); }, u"abcdef"},
        {"leftOf(11)", [](const WideText& t) { return t.leftOf(11); }, u"abcdef"},
        {"leftOf(INT_MIN)", [](const WideText& t) { return t.leftOf(INT32_MIN); }, u""},
        {"leftOf(INT_MAX)", [](const WideText& t) { return t.leftOf(INT32_MAX); }, u"abcdef"},
        {"rightOf(-1)", [](const WideText& t) { return t.rightOf(-1); }, u""},
        {"rightOf(0)", [](const WideText& t) { return t.rightOf(0); }, u""},
        {"rightOf(2)", [](const WideText& t) { return t.rightOf(2); }, u"ef"},
        {"rightOf(6)", [](const WideText& t) { return t.rightOf(6); }, u"abcdef"},
        {"rightOf(11)", [](const WideText& t) { return t.rightOf(11); }, u"abcdef"},
        {"rightOf(INT_MIN)", [](const WideText& t) { return t.rightOf(INT32_MIN); }, u""},
        {"midOf(2, 100)", [](const WideText& t) { return t.midOf(2, 100); }, u"cdef"},
        {"midOf(1, 2)", [](const WideText& t) { return t.midOf(1, 2); }, u"bc"},
        {"midOf(5, 1)", [](const WideText& t) { return t.midOf(5, 1); }, u"f"},
        {"midOf(6, 1)", [](const WideText& t) { return t.midOf(6, 1); }, u""},
        {"midOf(7, 1)", [](const WideText& t) { return t.midOf(7, 1); }, u""},
        {"midOf(-3, 2)", [](const WideText& t) { return t.midOf(-3, 2); }, u"ab"},
        {"midOf(1, -1)", [](const WideText& t) { return t.midOf(1, -1); }, u""},
        {"midOf(-5, INT_MAX)", [](const WideText& t) { return t.midOf(-5, INT32_MAX); }, u"abcdef"},
        {"midOf(0, INT_MAX)", [](const WideText& t) { return t.midOf(0, INT32_MAX); }, u"abcdef"},
        {"midOf(2)", [](const WideText& t) { return t.midOf(2); }, u"cdef"},
        {"midOf(0)", [](const WideText& t) { return t.midOf(0); }, u"abcdef"},
        {"midOf(-4)", [](const WideText& t) { return t.midOf(-4); }, u"abcdef"},
        {"midOf(6)", [](const WideText& t) { return t.midOf(6); }, u""},
        {"midOf(9)", [](const WideText& t) { return t.midOf(9); }, u""},
        {"midOf(INT_MAX)", [](const WideText& t) { return t.midOf(INT32_MAX); }, u""},
    };
    for (const CutCase& c : cases) {
        EXPECT_EQ(c.cut(kSix).units(), c.expected) << c.call;
        // The cases share kSix, so a cut that wrote into its source would also spoil the cases
        // after it. This names the call that did it.
        EXPECT_EQ(kSix.units(), u"abcdef") << c.call << " changed its source";
    }
}

// With a length of 0, positive counts and negative starts have nothing to reach, and the answer is
// an empty text rather than an exception.
TEST(WideTextTest, CutOutsOfAnEmptyTextAreEmpty) {
    const WideText empty;
    EXPECT_TRUE(empty.leftOf(3).isEmpty());
    EXPECT_TRUE(empty.rightOf(3).isEmpty());
    EXPECT_TRUE(empty.midOf(0, 3).isEmpty());
    EXPECT_TRUE(empty.midOf(-1).isEmpty());
}

TEST(WideTextTest, MidOfPastTheLargestLengthIsAnInvalidArgument) {
    // start + count is checked after the clamping to 0, so only a start above 0 can overflow.
    EXPECT_THROW(kSix.midOf(1, INT32_MAX), CInvalidArgException);
    // The sum would be one more than an int32 can hold. The start alone lies far past the end, yet
    // that does not turn the call into an empty cut: the overflow is reported first.
    EXPECT_THROW(kSix.midOf(INT32_MAX, 1), CInvalidArgException);
    // INT32_MAX + 0 still fits, so this is only a start past the end, which is allowed.
    EXPECT_NO_THROW(kSix.midOf(INT32_MAX, 0));
}

TEST(WideTextTest, CutOutsCountUnitsNotCharacters) {
    // U+1F600 is two units; nothing keeps a surrogate pair together.
    const WideText smile(u"a\U0001F600b");
    // The units are 'a', D83D, DE00 and 'b'. leftOf(2) therefore ends between the two halves,
    // midOf(2, 1) is the low half alone, and rightOf(3) starts at index 1 and happens to keep the
    // pair whole.
    EXPECT_EQ(smile.length(), 4);
    EXPECT_EQ(smile.leftOf(2).units(), std::u16string(u"a\xD83D"));
    EXPECT_EQ(smile.midOf(2, 1).units(), std::u16string(u"\xDE00"));
    EXPECT_EQ(smile.rightOf(3).units(), u"\U0001F600b");
}

// The same shape as CutCase, for calls that answer with an index or -1.
struct SearchCase {
    const char* call;
    std::function<std::int32_t(const WideText&)> search;
    std::int32_t expected;
};

// The number given to lastIndexOf is an end that is not itself searched: "before 3" looks at
// indexes 0 to 2 and finds 'c' at 2, "before 2" stops short of it. An end past the length counts
// as the length, so 99 finds 'f' at 5. In "any of five" the matching 'd' comes last in the set, so
// the whole set has to be considered.
TEST(WideTextTest, SearchesAnswerMinusOneOutsideTheirStartRules) {
    // The text form accepts start == length (an empty sub is found there); the unit form does
    // not, since no unit lies at the length.
    const SearchCase cases[] = {
        {"sub \"cd\"", [](const WideText& t) { return t.indexOf(u"cd"); }, 2},
        {"sub \"cd\" from 2", [](const WideText& t) { return t.indexOf(u"cd", 2); }, 2},
        {"sub \"cd\" from 3", [](const WideText& t) { return t.indexOf(u"cd", 3); }, -1},
        {"sub \"def\" from 3", [](const WideText& t) { return t.indexOf(u"def", 3); }, 3},
        {"sub \"efg\" (runs past the end)", [](const WideText& t) { return t.indexOf(u"efg"); },
         -1},
        {"sub \"CD\" (case is exact)", [](const WideText& t) { return t.indexOf(u"CD"); }, -1},
        {"sub \"cd\" from -1", [](const WideText& t) { return t.indexOf(u"cd", -1); }, -1},
        {"empty sub", [](const WideText& t) { return t.indexOf(u""); }, 0},
        {"empty sub from 4", [](const WideText& t) { return t.indexOf(u"", 4); }, 4},
        {"empty sub from 6", [](const WideText& t) { return t.indexOf(u"", 6); }, 6},
        {"empty sub from 7", [](const WideText& t) { return t.indexOf(u"", 7); }, -1},
        {"empty sub from -1", [](const WideText& t) { return t.indexOf(u"", -1); }, -1},
        {"WideText sub from 1", [](const WideText& t) { return t.indexOf(WideText(u"ef"), 1); }, 4},
        {"empty WideText sub from 6", [](const WideText& t) { return t.indexOf(WideText(), 6); },
         6},
        {"empty WideText sub from 7", [](const WideText& t) { return t.indexOf(WideText(), 7); },
         -1},
        {"unit 'a'", [](const WideText& t) { return t.indexOf(u'a'); }, 0},
        {"unit 'f' from 5", [](const WideText& t) { return t.indexOf(u'f', 5); }, 5},
        {"unit 'a' from 1", [](const WideText& t) { return t.indexOf(u'a', 1); }, -1},
        {"unit 'f' from 6", [](const WideText& t) { return t.indexOf(u'f', 6); }, -1},
        {"unit 'a' from -1", [](const WideText& t) { return t.indexOf(u'a', -1); }, -1},
        {"unit 'A'", [](const WideText& t) { return t.indexOf(u'A'); }, -1},
        {"any of \"fa\"", [](const WideText& t) { return t.indexOfAny(u"fa"); }, 0},
        {"any of \"fa\" from 1", [](const WideText& t) { return t.indexOfAny(u"fa", 1); }, 5},
        {"any of \"fa\" from 6", [](const WideText& t) { return t.indexOfAny(u"fa", 6); }, -1},
        {"any of \"fa\" from -1", [](const WideText& t) { return t.indexOfAny(u"fa", -1); }, -1},
        {"any of none", [](const WideText& t) { return t.indexOfAny(u""); }, -1},
        {"any of five", [](const WideText& t) { return t.indexOfAny(u"vwxyd"); }, 3},
        {"last 'c' before 6", [](const WideText& t) { return t.lastIndexOf(u'c', 6); }, 2},
        {"last 'c' before 3", [](const WideText& t) { return t.lastIndexOf(u'c', 3); }, 2},
        {"last 'c' before 2", [](const WideText& t) { return t.lastIndexOf(u'c', 2); }, -1},
        {"last 'a' before 1", [](const WideText& t) { return t.lastIndexOf(u'a', 1); }, 0},
        {"last 'a' before 0", [](const WideText& t) { return t.lastIndexOf(u'a', 0); }, -1},
        {"last 'a' before -1", [](const WideText& t) { return t.lastIndexOf(u'a', -1); }, -1},
        {"last 'f' before 99", [](const WideText& t) { return t.lastIndexOf(u'f', 99); }, 5},
    };
    for (const SearchCase& c : cases)
        EXPECT_EQ(c.search(kSix), c.expected) << c.call;
}

TEST(WideTextTest, SearchesFindTheFirstOccurrenceAtOrAfterStart) {
    const WideText twice(u"<a><a>");
    EXPECT_EQ(twice.indexOf(u"<a>"), 0);
    // Starting at 1 skips the match at 0, and the next one begins at 3. A search that ignored its
    // start would answer 0.
    EXPECT_EQ(twice.indexOf(u"<a>", 1), 3);
    EXPECT_EQ(twice.indexOf(u'<', 1), 3);
    // Without an end, lastIndexOf searches the whole text.
    EXPECT_EQ(twice.lastIndexOf(u'<'), 3);
}

TEST(WideTextTest, SearchesOfAnEmptyText) {
    const WideText empty;
    // Start 0 equals the length here, so the empty sub is found; start 1 is already past it.
    EXPECT_EQ(empty.indexOf(u""), 0);
    EXPECT_EQ(empty.indexOf(u"", 1), -1);
    EXPECT_EQ(empty.indexOf(u"a"), -1);
    EXPECT_EQ(empty.indexOf(u'a'), -1);
    EXPECT_EQ(empty.lastIndexOf(u'a'), -1);
}

// The folder part of a path is leftOf(lastIndexOf('\\')), with no test for -1 in between. That
// works because leftOf takes a negative count as 0, so a bare file name has an empty folder part.
TEST(WideTextTest, LastIndexOfMissingBackslashCutsToNothing) {
    const WideText path(u"C:\\site\\page.htm");
    EXPECT_EQ(path.lastIndexOf(u'\\'), 7);
    EXPECT_EQ(path.leftOf(path.lastIndexOf(u'\\')).units(), u"C:\\site");
    // A leading backslash is at 0, so cutting there gives an empty text as well. Only the index
    // tells this case from a missing backslash.
    EXPECT_EQ(WideText(u"\\page").lastIndexOf(u'\\'), 0);

    const WideText name(u"page.htm");
    EXPECT_EQ(name.lastIndexOf(u'\\'), -1);
    EXPECT_TRUE(name.leftOf(name.lastIndexOf(u'\\')).isEmpty());
}

struct AppendCase {
    std::u16string_view source;
    // An upper bound, not a promise: 9 units asked of "xyz" append 3.
    std::int32_t n;
    std::u16string_view expected;
};

TEST(WideTextTest, AppendTakesAtMostTheSourcesUnits) {
    const AppendCase cases[] = {
        {u"xyz", 0, u"ab"},    {u"xyz", 2, u"abxy"}, {u"xyz", 3, u"abxyz"},
        {u"xyz", 9, u"abxyz"}, {u"", 4, u"ab"},
    };
    for (const AppendCase& c : cases) {
        // append changes the text in place, so each case needs its own.
        WideText text(u"ab");
        text.append(WideText(c.source), c.n);
        EXPECT_EQ(text.units(), c.expected) << "append " << c.n;
    }
}

// Unlike the cut-outs, append does not take a negative count as 0.
TEST(WideTextTest, AppendOfNegativeCountIsAnInvalidArgument) {
    WideText text(u"ab");
    EXPECT_THROW(text.append(WideText(u"xyz"), -1), CInvalidArgException);
    // The count is refused before anything is written, so a caller that catches the exception
    // still has its old text.
    EXPECT_EQ(text.units(), u"ab");
}

// Source and target are the same object, so the source's length must be settled before the text
// grows. The first call makes 3 + 2 = 5 units; the second cuts INT32_MAX down to those 5 and makes
// 10. Reading units from a buffer that the growth had replaced would show up here.
TEST(WideTextTest, AppendOfItself) {
    WideText text(u"abc");
    text.append(text, 2);
    EXPECT_EQ(text.units(), u"abcab");
    text.append(text, INT32_MAX);
    EXPECT_EQ(text.units(), u"abcababcab");
}

TEST(WideTextTest, LowerAsciiLowersOnlyTheCapitalsAToZ) {
    struct Case {
        std::u16string_view text;
        std::u16string_view expected;
    };
    // The row of non-ASCII capitals holds letters that do have lower-case forms, so a lowering
    // that followed Unicode or the locale would fail it. In the surrogate row only the Q between
    // the two lone halves changes.
    const Case cases[] = {
        {u"HTML Title", u"html title"},
        {u"AZ", u"az"},
        // Neighbours of A and Z, and capitals outside ASCII, stay as they are.
        {u"@[`{", u"@[`{"},
        {u"\u00C4\uFF28\u03A3\u0416", u"\u00C4\uFF28\u03A3\u0416"},
        {u"\xD800Q\xDFFF", u"\xD800q\xDFFF"},
        {u"", u""},
    };
    for (const Case& c : cases) {
        WideText text(c.text);
        text.lowerAscii();
        EXPECT_EQ(text.units(), c.expected);
        // Lowering works unit for unit. An equal length is what lets an index found in a lowered
        // text be used in the original.
        EXPECT_EQ(text.length(), static_cast<std::int32_t>(c.text.size()));
    }
}

// "title" is found at 1 in the copy, and midOf(1, 5) of the original then gives the name in its
// own letter case.
TEST(WideTextTest, LoweredAsciiLeavesTheOriginal) {
    const WideText title(u"<TITLE>");
    const WideText lowered = loweredAscii(title);
    EXPECT_EQ(lowered.units(), u"<title>");
    EXPECT_EQ(title.units(), u"<TITLE>");
    // An index found in the lowered copy is valid in the original.
    EXPECT_EQ(title.midOf(lowered.indexOf(u"title"), 5).units(), u"TITLE");
}

// The result counts slashes turned, not backslashes present: "a\\b" already has one and answers 0.
TEST(WideTextTest, SlashesToBackslashesCountsWhatItChanged) {
    struct Case {
        std::u16string_view text;
        std::int32_t changed;
        std::u16string_view expected;
    };
    const Case cases[] = {
        {u"images/icons/a.png", 2, u"images\\icons\\a.png"},
        {u"//", 2, u"\\\\"},
        {u"a\\b", 0, u"a\\b"},
        {u"plain", 0, u"plain"},
        {u"", 0, u""},
    };
    for (const Case& c : cases) {
        WideText text(c.text);
        EXPECT_EQ(text.slashesToBackslashes(), c.changed);
        EXPECT_EQ(text.units(), c.expected);
    }
}

TEST(WideTextTest, ReplaceAllTakesNonOverlappingOccurrencesOnce) {
    struct Case {
        std::u16string_view text;
        std::u16string_view oldText;
        std::u16string_view newText;
        // The number of replacements made, which replaceAll returns.
        std::int32_t count;
        std::u16string_view expected;
    };
    // In "aaa" the match at 0 uses up two units and the search goes on at 2, where a single 'a' is
    // left: one replacement, "ba". The rows cover results that shrink, keep their length and grow,
    // such as "abab" going from 4 units to 8. An empty old text matches nothing, so it changes
    // nothing and answers 0.
    const Case cases[] = {
        {u"a&amp;b&amp;c", u"&amp;", u"&", 2, u"a&b&c"},
        {u"aaa", u"aa", u"b", 1, u"ba"},
        {u"aaaa", u"aa", u"b", 2, u"bb"},
        // The inserted text is never searched again, so new may hold old.
        {u"a/b", u"/", u"//", 1, u"a//b"},
        {u"abab", u"ab", u"abab", 2, u"abababab"},
        {u"x", u"x", u"xyx", 1, u"xyx"},
        {u"aa", u"aa", u"", 1, u""},
        {u"a-b-c", u"-", u"", 2, u"abc"},
        {u"abc", u"x", u"y", 0, u"abc"},
        {u"ABC", u"b", u"y", 0, u"ABC"},
        {u"abc", u"", u"x", 0, u"abc"},
        {u"", u"a", u"b", 0, u""},
        {u"ab", u"abc", u"x", 0, u"ab"},
    };
    for (const Case& c : cases) {
        WideText text(c.text);
        EXPECT_EQ(text.replaceAll(WideText(c.oldText), WideText(c.newText)), c.count)
            << "in " << ::testing::PrintToString(std::u16string(c.text));
        EXPECT_EQ(text.units(), c.expected);
    }
}

TEST(WideTextTest, ReplaceAllWithAMissingNewTextRemoves) {
    WideText text(u"<b>bold</b><b>");
    // A null pointer makes a text that acts as an empty one. The cast selects the constructor that
    // takes a pointer.
    const WideText missing(static_cast<const char16_t*>(nullptr));
    // The two matches are the opening tags at the start and the end; "</b>" has a slash after '<'
    // and stays.
    EXPECT_EQ(text.replaceAll(WideText(u"<b>"), missing), 2);
    EXPECT_EQ(text.units(), u"bold</b>");
}

// Texts, literals and single units can be joined, with a literal on either side. Each join yields
// a new text, so the operands are compared once more at the end.
TEST(WideTextTest, JoiningKeepsBothSides) {
    const WideText folder(u"C:\\site");
    const WideText name(u"page.htm");
    EXPECT_EQ((folder + u"\\" + name).units(), u"C:\\site\\page.htm");
    EXPECT_EQ((u"\\" + name).units(), u"\\page.htm");
    EXPECT_EQ((folder + u'\\').units(), u"C:\\site\\");
    EXPECT_EQ((folder + WideText()).units(), u"C:\\site");
    EXPECT_EQ((WideText() + u"").units(), u"");
    EXPECT_EQ(folder.units(), u"C:\\site");
    EXPECT_EQ(name.units(), u"page.htm");
}

TEST(WideTextTest, EqualityIsExact) {
    const WideText upper(u"HTML");
    EXPECT_FALSE(upper == u"html");
    EXPECT_TRUE(loweredAscii(upper) == u"html");
    EXPECT_TRUE(upper == WideText(u"HTML"));
    // A shorter text that is a prefix is tried on both sides, so a comparison that stopped at the
    // end of either one would fail.
    EXPECT_FALSE(upper == WideText(u"HTM"));
    EXPECT_FALSE(WideText(u"HTM") == upper);
    EXPECT_FALSE(upper == WideText(u"HTML "));
    EXPECT_TRUE(WideText() == u"");
    EXPECT_TRUE(WideText(u"\xD800") == u"\xD800");
    // Lone surrogates are compared as plain units. Converting both sides to UTF-8 first could turn
    // each into U+FFFD and make them equal.
    EXPECT_FALSE(WideText(u"\xD800") == u"\xDC00");
}

// The copy goes through four different edits, "a/b", "a\\b", "a\\b!" and "a\\c!", and any of them
// that wrote into storage shared with the original would show there.
TEST(WideTextTest, CopiesNeverShareChanges) {
    WideText original(u"A/b");
    WideText copy = original;
    copy.lowerAscii();
    copy.slashesToBackslashes();
    copy.append(u"!");
    copy.replaceAll(WideText(u"b"), WideText(u"c"));
    EXPECT_EQ(copy.units(), u"a\\c!");
    EXPECT_EQ(original.units(), u"A/b");

    WideText assigned;
    assigned = original;
    // The other direction: here the source changes, and the text assigned from it must keep the
    // old units.
    original = u"other";
    EXPECT_EQ(assigned.units(), u"A/b");
}

TEST(WideTextTest, TextsEndAtTheFirstZeroUnit) {
    // The explicit length of 5 keeps the zero and the units after it. Built from the literal
    // alone, the string would already end at "ab" and the checks on views and strings would prove
    // nothing.
    const std::u16string withZero(u"ab\0cd", 5);
    EXPECT_EQ(WideText(withZero.c_str()).units(), u"ab");
    EXPECT_EQ(WideText(std::u16string_view(withZero)).units(), u"ab");
    EXPECT_EQ(WideText(std::u16string(withZero)).units(), u"ab");
    EXPECT_EQ(WideText(std::u16string_view(u"\0x", 2)).length(), 0);

    WideText appended(u"x");
    appended.append(std::u16string_view(withZero));
    // A zero unit adds nothing, so the text stays "xab" and does not gain a unit that would end it
    // early.
    appended.append(u'\0');
    EXPECT_EQ(appended.units(), u"xab");
    EXPECT_EQ((WideText(u"x") + withZero.c_str()).units(), u"xab");
}

// The tag tests look for a lower-case literal in a line of any letter case, as in a lowered copy.
TEST(WideTextTest, CaseBlindSearchFindsWhatALoweredCopyWould) {
    struct Case {
        const char16_t* text;
        const char16_t* sub;
        std::int32_t start;
    };
    // The type is spelled out in each row because a braced list in a range-for needs elements of
    // one known type.
    for (const Case& c : {
             Case{u"<A HREF=\"x\">", u"href=", 0},
             Case{u"<a href=\"x\">", u"href=", 0},
             Case{u"<a HrEf=\"x\"> href=", u"href=", 4},
             Case{u"</BODY>", u"</body>", 0},
             Case{u"</BOD", u"</body>", 0},
             Case{u"hre", u"href=", 0},
             Case{u"abc", u"", 1},
             Case{u"abc", u"", 3},
             Case{u"abc", u"a", 4},
             Case{u"abc", u"a", -1},
             Case{u"\u00C0\u00E0 A", u"a", 0},
             Case{u"", u"a", 0},
         }) {
        WideText text(c.text);
        WideText lowered = loweredAscii(text);
        // The expected index is not in the table but comes from the exact search in the lowered
        // copy, so both searches must share their start rules: an empty sub in "abc" is found from
        // 3, and nothing is found from 4 or -1. In the third row "HrEf=" begins at 3, so a search
        // from 4 must pass it and find the later "href=" at 13.
        EXPECT_EQ(text.indexOfCaseBlind(c.sub, c.start), lowered.indexOf(c.sub, c.start))
            << "\"" << test::Utf8(text.view()) << "\"";
    }
}

// The searches against the standard library's on random lines of tag-like text: the exact ones
// against std::u16string's find, the case-blind one against find in a copy lowered by hand.
TEST(WideTextTest, SearchesAnswerAsTheStandardFindsOnRandomLines) {
    // "hre" next to other pieces makes starts of a match that break off, and '@', '[', '`' and '{'
    // are the neighbours of the letters. No piece holds a zero unit: WideText would end there
    // while std::u16string runs on, and the two could no longer be compared.
    const std::u16string pieces[] = {u"<",      u"a",      u"A",      u"href=", u"HREF=",
                                     u"hre",    u"@",      u"[",      u"`",     u"{",
                                     u"\xD83D", u"\xDE00", u"\xFFFF", u" ",     u"</p>"};
    // The fixed seed repeats the same lines on each run with a given standard library.
    std::mt19937 random(7);
    // Gives an index from 0 to n - 1. n must be at least 1, since 0 - 1 wraps to the largest size.
    auto pick = [&random](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    auto piecesOf = [&](std::size_t count) {
        std::u16string units;
        for (std::size_t i = 0; i < count; ++i)
            units += pieces[pick(std::size(pieces))];
        return units;
    };
    for (int round = 0; round < 5000; ++round) {
        const std::u16string units = piecesOf(pick(40));
        // None, one or two pieces, so about a third of the rounds search for an empty sub.
        std::u16string sub = piecesOf(pick(3));
        const WideText text(units);
        // Runs from -1 to the length, both included: for 6 units, pick(8) gives 0 to 7 and the
        // start is -1 to 6. That takes in the refused negative start and the start at the very
        // end.
        const auto start = static_cast<std::int32_t>(pick(units.size() + 2)) - 1;
        // The start rules of WideText around the standard find. A negative start has to be
        // answered before the cast, which would make it a huge index, and npos becomes -1.
        auto expected = [&](const std::u16string& in, const std::u16string& what) {
            if (start < 0 || static_cast<std::size_t>(start) > in.size()) return -1;
            std::size_t found = in.find(what, static_cast<std::size_t>(start));
            return found == std::u16string::npos ? -1 : static_cast<std::int32_t>(found);
        };
        SCOPED_TRACE(test::Utf8(units) + " / " + test::Utf8(sub));
        EXPECT_EQ(text.indexOf(WideText(sub), start), expected(units, sub));
        // The text is lowered by the range check below rather than by lowerAscii, so the reference
        // does not lean on that method.
        std::u16string lowered = units;
        for (char16_t& unit : lowered) {
            if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit + 0x20);
        }
        std::u16string lowerSub = sub;
        std::transform(lowerSub.begin(), lowerSub.end(), lowerSub.begin(), lowerAsciiUnit);
        EXPECT_EQ(text.indexOfCaseBlind(lowerSub, start), expected(lowered, lowerSub));
        // A capital in the sub is never found case-blind: no lowered unit is one.
        if (sub != lowerSub) {
            EXPECT_EQ(text.indexOfCaseBlind(sub, start), -1);
        }
        // sub[0] needs a sub that has a unit.
        if (!sub.empty() && start < text.length()) {
            // A start of -1 is raised to 0 only to keep the cast in range; what is found then is
            // dropped, as the expected answer for a negative start is -1.
            std::size_t unitFound =
                units.find(sub[0], static_cast<std::size_t>(std::max(start, 0)));
            EXPECT_EQ(text.indexOf(sub[0], start),
                      start < 0 || unitFound == units.npos ? -1 : static_cast<int>(unitFound));
            // The set is cut to its first four units for both sides, as a single piece such as
            // "HREF=" already has five.
            std::size_t anyFound =
                units.find_first_of(sub.substr(0, 4), static_cast<std::size_t>(std::max(start, 0)));
            EXPECT_EQ(text.indexOfAny(std::u16string_view(sub).substr(0, 4), start),
                      start < 0 || anyFound == units.npos ? -1 : static_cast<int>(anyFound));
        }
        if (!sub.empty()) {
            // rfind includes the index it is given, while lastIndexOf stops before it, hence start
            // - 1: an end of 6 becomes rfind from 5. With an end of 0 or less there is nothing to
            // search, and start - 1 would turn into a huge index.
            std::size_t lastFound =
                start <= 0 ? units.npos : units.rfind(sub[0], static_cast<std::size_t>(start - 1));
            EXPECT_EQ(text.lastIndexOf(sub[0], start),
                      lastFound == units.npos ? -1 : static_cast<int>(lastFound));
        }
    }
}

}  // namespace
}  // namespace folion
