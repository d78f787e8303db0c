/*
 * Checks, on short literal strings, the rules that turn titles, headings and anchors into the keys
 * a reader can look up. Most rules are free functions whose result depends on their arguments
 * alone, so each test stands by itself and can run in any order. Two of them work in pairs: the
 * affixes found over all titles are handed to the cleaning of each one, and the prefix of an
 * anchor is handed to the function that spells its word. AnchorPrefixes alone gathers state from
 * call to call, so its test depends on the order of its steps.
 */
#include "keys/KeyText.h"

#include <gtest/gtest.h>

#include "keys/AnchorWords.h"
#include "keys/TitleAffixes.h"

namespace folion::keys {
namespace {

// Numbering goes only when its shape is certain and some text is left after it. "17.5 Utility
// Functions" loses its dotted number, but the bare 3 of "3 Ways to Start" may belong to the
// phrase. "A.1." is cut where "A." could be an initial, and "Chapter 3." stays whole because
// nothing would remain.
TEST(KeyTextTest, NumberingGoesFromTheFrontOfTitlesAndHeadings) {
    struct Case {
        const char* text;
        const char* expected;
    };
    for (const Case& c : {
             Case{"3.7. Paintbrush", "Paintbrush"},
             Case{"17.5 Utility Functions", "Utility Functions"},
             Case{"A.1. Building", "Building"},
             Case{"Chapter 3. Getting Started", "Getting Started"},
             Case{"Appendix B. Reporting Bugs", "Reporting Bugs"},
             Case{"Part IV: Reference", "Reference"},
             Case{"1) First steps", "First steps"},
             Case{"3. Data model", "Data model"},
             Case{"第3章 安装", "安装"},
             Case{"第三节：配置", "配置"},
             // What only looks like numbering stays.
             Case{"3 Ways to Start", "3 Ways to Start"},
             Case{"A. Lincoln", "A. Lincoln"},
             Case{"Python 3.11", "Python 3.11"},
             Case{"X11 Forwarding", "X11 Forwarding"},
             Case{"Chapter 3.", "Chapter 3."},
             Case{"3.7.", "3.7."},
             Case{"Part Two: Rest", "Part Two: Rest"},
         }) {
        EXPECT_EQ(WithoutNumbering(c.text), c.expected) << c.text;
    }
}

// Every run of white space, ASCII or not, is one space; what is not white space stays, bytes that
// are no UTF-8 too (a lone 0xA0 reads as the no-break space it would be in Latin-1).
TEST(KeyTextTest, SpacesCollapseToOne) {
    struct Case {
        std::string_view text;
        std::string_view expected;
    };
    for (const Case& c : {
             // Some literals below are split in two because a hex escape takes in every hex digit
             // after it: "\x80b" would be read as one escape, not as a byte and a letter. The
             // zero-width space (E2 80 8B) counts as white space here, and the cut-off E2 80 at
             // the end of a text must come through unchanged.
             Case{"  os.path  \r\n\t join\f", "os.path join"},
             Case{"New\xC2\xA0\xC2\xA0York", "New York"},
             Case{"a\xE3\x80\x80"
                  "b\xE2\x80\x8B"
                  "c\xE2\x80\xAF"
                  "d\xE2\x81\x9F"
                  "e",
                  "a b c d e"},
             Case{"\xE2\x80\x83lead and trail\xE2\x80\x82", "lead and trail"},
             Case{"caf\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87", "caf\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87"},
             Case{"x\x01y\x7F z", "x\x01y\x7F z"},
             Case{"a\xA0"
                  "b\xFF c\xE2\x80",
                  "a b\xFF c\xE2\x80"},
             Case{" \n ", ""},
         }) {
        EXPECT_EQ(CollapseSpaces(c.text), c.expected) << c.text;
    }
}

// Readers fold case, white space and ASCII punctuation away when they look a word up.
TEST(KeyTextTest, KeysThatReadersCannotTellApartFoldAlike) {
    EXPECT_EQ(FoldKey("Print"), FoldKey("print()"));
    EXPECT_EQ(FoldKey(".gif"), FoldKey("GIF"));
    EXPECT_EQ(FoldKey("New\xC2\xA0York"), FoldKey("new york"));
    // Case folds beyond ASCII here, unlike in MdxSortKey, which leaves bytes over 0x7F as they
    // are.
    EXPECT_EQ(FoldKey("\xC3\x89t\xC3\xA9"), FoldKey("\xC3\xA9T\xC3\x89"));  // Été, éTÉ
    EXPECT_NE(FoldKey("os.path"), FoldKey("os.pathx"));
    // Keys of nothing but punctuation keep it.
    EXPECT_NE(FoldKey("!="), FoldKey("=="));
    // Only the punctuation is kept in such a key; the spaces around it still go.
    EXPECT_EQ(FoldKey("!="), FoldKey(" != "));
}

TEST(KeyTextTest, AHeadIsWhatComesBeforeTheFirstSeparator) {
    EXPECT_EQ(HeadOf("os.path \xE2\x80\x94 Common pathname manipulations"), "os.path");
    EXPECT_EQ(HeadOf("Utility Functions (GNU Octave)"), "Utility Functions");
    EXPECT_EQ(HeadOf("Tools | My Site"), "Tools");
    // A hyphen with no spaces around it does not separate, and a text without a separator has an
    // empty head, not the whole text as its head.
    EXPECT_EQ(HeadOf("Built-in Functions"), "");
    EXPECT_EQ(HeadOf("re: regular expressions"), "re");
    // A colon separates only when a space follows it, so the bar is the first separator here.
    EXPECT_EQ(HeadOf("a:b | c"), "a:b");
    EXPECT_EQ(HeadOf("x \xC2\xBB y \xE2\x80\x93 z"), "x");
    EXPECT_EQ(HeadOf(": nothing before"), "");
    // The offset is that of the space before the hyphen: "one-two" fills bytes 0 to 6.
    EXPECT_EQ(FirstSeparator("one-two - three"), 7u);
    EXPECT_EQ(WithoutPermalinkMarks("Options\xC2\xB6"), "Options");
    EXPECT_EQ(WithoutPermalinkMarks("Options \xC2\xB6 #"), "Options");
}

TEST(KeyTextTest, DottedNamesGiveEveryShorterName) {
    EXPECT_TRUE(IsDottedIdentifier("os.path.join"));
    EXPECT_TRUE(IsDottedIdentifier("print"));
    EXPECT_TRUE(IsDottedIdentifier("_thread.lock2"));
    for (const char* not_a_name : {"index-abs", "os..path", ".os", "os.", "3d", "a b", ""})
        EXPECT_FALSE(IsDottedIdentifier(not_a_name)) << not_a_name;
    // The tails run from longest to shortest and leave out the full name itself.
    EXPECT_EQ(DottedTails("os.path.join"), (std::vector<std::string_view>{"path.join", "join"}));
    EXPECT_TRUE(DottedTails("print").empty());
}

TEST(KeyTextTest, TheAffixMostTitlesShareIsCutFromEach) {
    std::vector<std::string_view> titles = {
        "os.path \xE2\x80\x94 Common pathname manipulations \xE2\x80\x94 Python 3.11.2 "
        "documentation",
        "Built-in Functions \xE2\x80\x94 Python 3.11.2 documentation",
        "3. Data model \xE2\x80\x94 Python 3.11.2 documentation",
        "Glossary \xE2\x80\x94 Python 3.11.2 documentation",
        "Copyright",
    };
    TitleAffixes affixes = FindTitleAffixes(titles);
    // The suffix starts with the space before its dash, so cutting it leaves no trailing space.
    // The first title has two dashes, and only the part from the second is shared.
    EXPECT_EQ(affixes.suffix, " \xE2\x80\x94 Python 3.11.2 documentation");
    EXPECT_EQ(affixes.prefix, "");
    EXPECT_EQ(CleanTitle(titles[0], affixes), "os.path \xE2\x80\x94 Common pathname manipulations");
    // Cleaning takes off the numbering as well as the affix.
    EXPECT_EQ(CleanTitle(titles[2], affixes), "Data model");
    EXPECT_EQ(CleanTitle("Copyright", affixes), "Copyright");

    // An affix of fewer than half the titles, or of fewer than three, is the page's own.
    EXPECT_EQ(FindTitleAffixes({"A - Site", "B - Site"}).suffix, "");
    // Three titles share the suffix, which is enough by count, but 3 of 7 is less than half.
    EXPECT_EQ(FindTitleAffixes({"A - Site", "B - Site", "C - Site", "D", "E", "F", "G"}).suffix,
              "");
    TitleAffixes octave = FindTitleAffixes({"Utility Functions (GNU Octave (version 7.3.0))",
                                            "Sums (GNU Octave (version 7.3.0))",
                                            "Index (GNU Octave (version 7.3.0))"});
    // The cut is at the outer parenthesis, though " (version 7.3.0))" is shared by every title
    // too.
    EXPECT_EQ(octave.suffix, " (GNU Octave (version 7.3.0))");
    EXPECT_EQ(FindTitleAffixes({"Site | A", "Site | B", "Site | C"}).prefix, "Site | ");
}

TEST(KeyTextTest, AnchorsSpellWordsOnceTheirPrefixAndEscapesAreGone) {
    struct Case {
        const char* anchor;
        const char* prefix;
        const char* word;
    };
    // An underscore with four hex digits stands for a character: _002c is a comma and _005f an
    // underscore. Other hyphens become spaces and a final "-1" is dropped, so
    // "answers_002c-incorrect-1" gives "answers, incorrect". An empty word means that the anchor
    // spells nothing worth a key.
    for (const Case& c : {
             Case{"index-abs", "index-", "abs"},
             Case{"XREFabs", "XREF", "abs"},
             Case{"index-answers_002c-incorrect-1", "index-", "answers, incorrect"},
             Case{"XREFnum_005fcolumns", "XREF", "num_columns"},
             Case{"module-os.path", "module-", "os.path"},
             Case{"envvar-PYTHONPATH", "envvar-", "PYTHONPATH"},
             Case{"index-0", "index-", ""},          // a number
             Case{"index-12a", "index-", ""},        // more digits than letters
             Case{"cmdoption-c", "cmdoption-", ""},  // one letter
             Case{"idm22640", "", ""},
             Case{"top", "", ""},
         }) {
        EXPECT_EQ(AnchorPrefix(c.anchor), std::string_view(c.prefix)) << c.anchor;
        // Anchors without a prefix are checked for that alone; their word column is not read.
        if (*c.prefix) {
            EXPECT_EQ(AnchorWord(c.anchor, c.prefix), c.word) << c.anchor;
        }
    }
}

TEST(KeyTextTest, APrefixIsLearnedFromManyAnchorsOnManyPages) {
    AnchorPrefixes prefixes;
    for (std::size_t page = 0; page < 4; ++page) {
        for (int i = 0; i < 10; ++i)
            prefixes.Add("index-word" + std::to_string(i), page);
    }
    EXPECT_FALSE(prefixes.IsLearned("index-")) << "40 anchors, but on 4 pages only";
    // One anchor more, but on a fifth page: it is the number of pages that was short, not the
    // number of anchors.
    prefixes.Add("index-last", 4);
    EXPECT_TRUE(prefixes.IsLearned("index-"));
    EXPECT_FALSE(prefixes.IsLearned("module-"));
}

}  // namespace
}  // namespace folion::keys
