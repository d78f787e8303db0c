/*
 * Reads short hand-written pages, shaped like the output of several documentation generators, and
 * compares what ReadPage finds with the exact result expected. ReadPage takes a title, a body and
 * a flag, which is true in the tests that expect index entries. Its PageFacts carry the keys,
 * anchors, twins, a target for pages that only send the reader on, and the index entries. Twins go
 * on to WithAnchorTwins or AddAnchorTwins together with the body they were read from. Small
 * helpers flatten or search the keys, and the first two tests share one Sphinx page.
 */
#include "keys/PageReading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace folion::keys {
namespace {

using KeyTuple = std::tuple<KeyRule, std::string, std::string>;  // rule, text, anchor

// Flattens the keys into tuples that compare as a whole, in the order ReadPage gave them, so a
// missing, extra or misplaced key fails a test. The label is left out and has to be checked on its
// own. The tuples own their strings and outlive the facts.
std::vector<KeyTuple> KeysOf(const PageFacts& facts) {
    std::vector<KeyTuple> keys;
    for (const PageKey& key : facts.keys)
        keys.emplace_back(key.rule, key.text, key.anchor);
    return keys;
}

// A page as Sphinx writes it: a sidebar first, the module's section, its heading with a
// permalink mark, described objects and a glossary.
constexpr const char* kSphinxPage =
    "<div class=\"sphinxsidebar\"><h3>Table of Contents</h3>\r\n"
    "<ul><li><a href=\"#\">os.path</a></li></ul></div>\r\n"
    "<section id=\"module-os.path\">\r\n"
    "<span id=\"os-path-common\"></span><h1><a class=\"reference internal\" "
    "href=\"#module-os.path\"><code class=\"xref\"><span class=\"pre\">os.path</span></code></a> "
    "\xE2\x80\x94 Common pathname manipulations<a class=\"headerlink\" href=\"#module-os.path\">"
    "\xC2\xB6</a></h1>\r\n"
    "<p>Some text.</p>\r\n"
    "<dl class=\"py function\">\r\n"
    "<dt class=\"sig sig-object py\" id=\"os.path.join\">\r\n"
    "<span class=\"sig-prename descclassname\"><span class=\"pre\">os.path.</span></span>"
    "<span class=\"sig-name descname\"><span class=\"pre\">join</span></span>(<em>path</em>)"
    "<a class=\"headerlink\" href=\"#os.path.join\">\xC2\xB6</a></dt>\r\n"
    "<dd><p>Join.</p></dd>\r\n"
    "</dl>\r\n"
    "<dl class=\"glossary\">\r\n"
    "<dt id=\"term-argument\">argument<a class=\"headerlink\" href=\"#term-argument\">"
    "\xC2\xB6</a></dt>\r\n"
    "<dd><p>A value passed to a function.</p></dd>\r\n"
    "</dl>\r\n"
    "</section>";

// The heading gives two keys: the name before the dash and the whole line. A described name is
// also keyed by each shorter tail, so os.path.join gives path.join and join as well. No text
// includes the permalink mark, and the argument list in brackets is dropped. The heading is keyed
// to module-os.path although the span os-path-common stands closer to it. The sidebar's heading
// has no anchor before it and gives nothing.
TEST(PageReadingTest, ASphinxPageGivesItsHeadingsAndDescribedNames) {
    PageFacts facts = ReadPage("os.path", kSphinxPage, false);
    std::string heading = "os.path \xE2\x80\x94 Common pathname manipulations";
    EXPECT_EQ(KeysOf(facts), (std::vector<KeyTuple>{
                                 {KeyRule::Heading, "os.path", "module-os.path"},
                                 {KeyRule::Heading, heading, "module-os.path"},
                                 {KeyRule::Term, "os.path.join", "os.path.join"},
                                 {KeyRule::Term, "path.join", "os.path.join"},
                                 {KeyRule::Term, "join", "os.path.join"},
                                 {KeyRule::Term, "argument", "term-argument"},
                             }));
    // Index 2 is the first described name, after the two heading keys.
    EXPECT_EQ(facts.keys[2].label, "os.path.join");
    EXPECT_EQ(facts.mainAnchor, "module-os.path");
    // The few words of the sidebar come before the heading, and that little still counts as the
    // top.
    EXPECT_TRUE(facts.mainAtTop);
    EXPECT_FALSE(facts.sendsTo);
}

// A long menu before the heading hides it from a reader sent to the top of the page.
TEST(PageReadingTest, AHeadingBelowALongMenuIsNotAtTheTop) {
    // Sixty entries put 770 characters of menu text before the page. The page itself is unchanged,
    // so the main anchor must stay the same and only mainAtTop may flip.
    std::string menu = "<div>";
    for (int i = 0; i < 60; ++i)
        menu += "<p><a href=\"#x\">Menu entry " + std::to_string(i) + "</a></p>";
    PageFacts facts = ReadPage("os.path", menu + "</div>" + kSphinxPage, false);
    EXPECT_EQ(facts.mainAnchor, "module-os.path");
    EXPECT_FALSE(facts.mainAtTop);
}

// Texinfo: the heading follows an empty <span id>, a definition shows its name in <strong>.
TEST(PageReadingTest, ATexinfoPageGivesItsSectionAndDefinitions) {
    // The section number 17.5 is cut from the heading's key. The anchor is the empty span just
    // before the heading, not the enclosing div that also has an id. The definition is keyed to
    // its own dt id rather than to XREFabs before it, and its category, its argument and the link
    // mark stay out of the name.
    PageFacts facts =
        ReadPage("Utility Functions",
                 "<div class=\"section-level-extent\" id=\"Utility-Functions\">\r\n"
                 "<div class=\"nav-panel\"><p>Next: <a href=\"entry://Sums\">Sums</a></p></div>\r\n"
                 "<span id=\"Utility-Functions-1\"></span><h3 class=\"section\">17.5 Utility "
                 "Functions</h3>\r\n"
                 "<span id=\"XREFabs\"></span><dl class=\"def\">\r\n"
                 "<dt id=\"index-abs\"><span class=\"category\">: </span><span><em></em> "
                 "<strong>abs</strong> <em>(<var>z</var>)</em><a href='#index-abs' "
                 "class='copiable-anchor'> &para;</a></span></dt>\r\n"
                 "<dd><p>Absolute value.</p></dd></dl>",
                 false);
    EXPECT_EQ(KeysOf(facts),
              (std::vector<KeyTuple>{{KeyRule::Heading, "Utility Functions", "Utility-Functions-1"},
                                     {KeyRule::Term, "abs", "index-abs"}}));
    // Anchors are listed in document order whether or not a key uses them: the outer div and
    // XREFabs appear here but in no key above.
    EXPECT_EQ(facts.anchors,
              (std::vector<std::string_view>{"Utility-Functions", "Utility-Functions-1", "XREFabs",
                                             "index-abs"}));
}

// DocBook: a heading deep in the title page of the section whose id is its own, an <a id>
// inside a heading, and glossary terms keyed to the anchor before them.
TEST(PageReadingTest, ADocBookPageGivesItsSectionsAndTerms) {
    // A Word key takes the latest anchor before it, even across text: brush falls to the sect1 id,
    // while Opacity and Flow come after the options anchor and take that. The sect2 div has no id,
    // so the anchor inside its heading serves. Numbers such as 3.7.1. are cut, along with the
    // space after them, which may be a no-break space.
    PageFacts facts = ReadPage(
        "3.7.\xC2\xA0Paintbrush",
        "<div class=\"sect1\" id=\"gimp-tool-paintbrush\"><div class=\"titlepage\"><div><div>"
        "<h2 class=\"title\">3.7.\xC2\xA0Paintbrush</h2></div></div></div>\r\n"
        "<p>The <span class=\"glossterm\">brush</span> paints.</p>\r\n"
        "<div class=\"sect2\"><div class=\"titlepage\"><div><div><h3 class=\"title\">"
        "<a id=\"paintbrush-options\"></a>3.7.1. Options</h3></div></div></div>\r\n"
        "<dl><dt><span class=\"term\">Opacity</span></dt><dd><p>How much.</p></dd></dl>\r\n"
        "<p><dfn>Flow</dfn> is the rate.</p></div></div>",
        false);
    EXPECT_EQ(KeysOf(facts), (std::vector<KeyTuple>{
                                 {KeyRule::Heading, "Paintbrush", "gimp-tool-paintbrush"},
                                 {KeyRule::Word, "brush", "gimp-tool-paintbrush"},
                                 {KeyRule::Heading, "Options", "paintbrush-options"},
                                 {KeyRule::Word, "Opacity", "paintbrush-options"},
                                 {KeyRule::Word, "Flow", "paintbrush-options"},
                             }));
}

// A glossary term is an element whose class list names "term" or "glossterm", and no other.
TEST(PageReadingTest, ATermIsWhatItsClassSaysIsOne) {
    // The first anchor is there because a term without one gives no key. The class list splits at
    // a tab or line break as well as a space, so Seven counts, and Six counts through its second
    // class.
    PageFacts facts =
        ReadPage("p",
                 "<a id=\"w\"></a><span class=\"x term\">One</span>"
                 "<span class=\"terms\">Two</span><span class=\"xterm\">Three</span>"
                 "<span class=\"glossterm\">Four</span>"
                 "<span class=\"noglossterm\">Five</span>"
                 "<span class=\"gloss term\">Six</span>"
                 "<em class=\"\tterm\n\">Seven</em><span class=\"term-x\">Eight</span>",
                 false);
    std::vector<std::string> words;
    for (const PageKey& key : facts.keys) {
        if (key.rule == KeyRule::Word) words.emplace_back(key.text);
    }
    EXPECT_EQ(words, (std::vector<std::string>{"One", "Four", "Six", "Seven"}));
}

// An anchor serves a heading only when no text lies between them. Overview has no anchor before
// it, the word "more" cuts Details off from x, and the dt has no id of its own.
TEST(PageReadingTest, HeadingsAndTermsWithoutAnAnchorGiveNoKey) {
    PageFacts facts = ReadPage("p",
                               "<h2>Overview</h2><p>text</p><a name=\"x\"></a><p>more</p>"
                               "<h2>Details</h2><dl><dt>term</dt><dd>d</dd></dl>",
                               false);
    EXPECT_TRUE(facts.keys.empty()) << "text between the anchor and the heading";
}

// Readers scroll only to <a name> and <a id>: every other id gets a twin in front of its
// element, or in front of the link it lies in (a link inside a link would end the first).
TEST(PageReadingTest, ElementIdsGetATwinThatReadersScrollTo) {
    // Each id shows one case: a is a plain element, b lies in a link, c already has a named
    // anchor, d is inside an svg and e sits on a link itself, so the last three get no twin. The
    // id f"g has a quote in it, which must be escaped because the twin's name is written in double
    // quotes.
    std::string body =
        "<p id=\"a\">x</p><a href=\"entry://B\"><span id=\"b\">y</span></a>"
        "<a name=\"c\"></a><h2 id=\"c\">Z</h2><svg><g id=\"d\"/></svg><a id=\"e\">w</a>"
        "<p id='f\"g'>q</p>";
    PageFacts facts = ReadPage("p", body, false);
    EXPECT_EQ(WithAnchorTwins(body, facts.twins),
              "<a name=\"a\"></a><p id=\"a\">x</p><a name=\"b\"></a><a href=\"entry://B\">"
              "<span id=\"b\">y</span></a><a name=\"c\"></a><h2 id=\"c\">Z</h2><svg><g id=\"d\"/>"
              "</svg><a id=\"e\">w</a><a name=\"f&quot;g\"></a><p id='f\"g'>q</p>");
    // A body that has its twins already gets none again.
    std::string twinned = WithAnchorTwins(body, facts.twins);
    EXPECT_TRUE(ReadPage("p", twinned, false).twins.empty());
    // The same written into the body the twins were read from, whose ids they view.
    std::string inPlace = body;
    // The temporary PageFacts lives until the statement ends, so the twins last through the call.
    // Their ids may point into the string being lengthened, so each must be used before the bytes
    // under it move.
    AddAnchorTwins(inPlace, ReadPage("p", inPlace, false).twins);
    EXPECT_EQ(inPlace, twinned);
}

// An anchor read otherwise than it is written (a reference in it, or in a tag that is read by its
// states: upper case, an unquoted value) is read as a browser reads it, and outlives the tag.
TEST(PageReadingTest, AnchorsWrittenWithReferencesReadAsTheyRead) {
    // Only the spelling of the tag and attribute is free of case: the value C keeps its capital.
    std::string body =
        "<p id=\"a&amp;b\">x</p><P ID=C>y</P><A NAME=\"d&#233;\"></A><h2 id=\"e&lt;\">E</h2>"
        "<div id=f>z</div>";
    PageFacts read = ReadPage("p", body, false);
    // The text a&b occurs nowhere in the body, so its view needs storage that the facts keep
    // alive. Moving the facts must leave that storage in place; a short string kept inline would
    // change address and leave the view dangling.
    PageFacts facts = std::move(read);
    EXPECT_EQ(facts.anchors, (std::vector<std::string_view>{"a&b", "C", "d\xC3\xA9", "e<", "f"}));
    // Names are escaped again on the way out, so a&b is written with its reference. The upper-case
    // named anchor counts as one and gets no twin.
    EXPECT_EQ(WithAnchorTwins(body, facts.twins),
              "<a name=\"a&amp;b\"></a><p id=\"a&amp;b\">x</p><a name=\"C\"></a><P ID=C>y</P>"
              "<A NAME=\"d&#233;\"></A><a name=\"e&lt;\"></a><h2 id=\"e&lt;\">E</h2>"
              "<a name=\"f\"></a><div id=f>z</div>");
}

TEST(PageReadingTest, APageThatOnlySendsTheReaderOnLeadsWhereItSends) {
    struct Case {
        std::string body;
        const char* sendsTo;  // null: a page of its own
    };
    // Added to a page that would otherwise send the reader to New, this much text makes it a page
    // of its own.
    const std::string longText(300, 'x');
    for (const Case& c : {
             Case{"<p>This page has moved to <a href=\"entry://New Page#top\">New Page</a>.</p>",
                  "New Page#top"},
             Case{"<meta http-equiv=\"Refresh\" content=\"0; url=new.html\">"
                  "<p><a href=\"entry://New\">here</a> or <a href=\"https://x.org/\">there</a></p>",
                  "New"},
             Case{"<p>See <a href=\"entry://New\">New</a>.</p><p>" + longText + "</p>", nullptr},
             Case{"<p><a href=\"entry://A\">A</a> <a href=\"entry://B\">B</a></p>", nullptr},
             Case{"<p><a href=\"entry://p#x\">itself</a></p>", nullptr},
         }) {
        PageFacts facts = ReadPage("p", c.body, false);
        if (c.sendsTo == nullptr) {
            EXPECT_FALSE(facts.sendsTo) << c.body;
        } else {
            // ASSERT ends the test here when there is no target; the next line would otherwise
            // read through an empty value.
            ASSERT_TRUE(facts.sendsTo) << c.body;
            EXPECT_EQ(facts.sendsTo->target, c.sendsTo);
        }
    }
}

TEST(PageReadingTest, KeyEntriesOfAnEarlierBuildAreNoPages) {
    for (const char* body :
         {"<div class=\"folion-keys\">\r\n<p><a href=\"entry://A#x\">x</a></p>", "@@@LINK=A"}) {
        PageFacts facts = ReadPage("x", body, false);
        EXPECT_TRUE(facts.isKeyEntry);
        EXPECT_TRUE(facts.keys.empty());
        EXPECT_TRUE(facts.twins.empty());
    }
}

TEST(PageReadingTest, TitlesThatSayIndex) {
    // The word has to stand whole, in any letter case and anywhere in the title: Indexing and
    // Reindex contain it and still fail.
    for (const char* title : {"Index", "Function Index (GNU Octave)", "Python Module Index",
                              "INDEX - Site", "\xE7\xB4\xA2\xE5\xBC\x95"})
        EXPECT_TRUE(TitleSaysIndex(title)) << title;
    for (const char* title : {"Indexing", "Reindex", "Contents", "Tables"})
        EXPECT_FALSE(TitleSaysIndex(title)) << title;
}

// ---- The site's own index -----------------------------------------------------------------

using IndexTuple = std::tuple<std::string, std::string>;  // term, target

// Looks for one exact pair of term and full target, fragment included. Other keys are ignored, so
// the filler entries do not matter.
bool HasIndexKey(const PageFacts& facts, const std::string& term, const std::string& target) {
    return std::any_of(facts.indexKeys.begin(), facts.indexKeys.end(), [&](const IndexKey& key) {
        return key.text == term && key.link.target == target;
    });
}

// Gives the terms in key order with duplicates kept, so comparing the whole result also proves
// that no other term leads to the target.
std::vector<std::string> TermsLeadingTo(const PageFacts& facts, const std::string& target) {
    std::vector<std::string> terms;
    for (const IndexKey& key : facts.indexKeys) {
        if (key.link.target == target) terms.emplace_back(key.text);
    }
    return terms;
}

// Enough entries for an index: `count` terms "termN" linked to "Page N#anchorN".
std::string Filler(int count, const char* open, const char* close) {
    // Every entry has its own page and anchor, so count is also the number of distinct places. A
    // hundred are enough for ReadPage to accept an index, whatever other entries a test adds.
    std::string filler;
    for (int i = 0; i < count; ++i) {
        std::string n = std::to_string(i);
        filler += std::string(open) + "<a href=\"entry://Page " + n + "#anchor" + n + "\">term" +
                  n + "</a>" + close + "\r\n";
    }
    return filler;
}

// The entries cover a qualifier after the term, a second link marked [1] that adds another place
// for A-LAW, a parent that is plain text (abc), and a parent that has both its own link and a
// nested one (abs). The brackets of abs() belong to the term and stay.
TEST(PageReadingTest, AListIndexGivesItsTermsAndItsNestedEntries) {
    std::string body =
        "<ul><li><a href=\"entry://Modules\">modules</a></li></ul>\r\n"  // navigation
        "<table class=\"indextable\"><tr><td><ul>\r\n"
        "<li><a href=\"entry://re#re.A\">A (in module re)</a></li>\r\n"
        "<li><a href=\"entry://aifc#index-2\">A-LAW</a>, <a href=\"entry://sndhdr#index-0\">[1]"
        "</a></li>\r\n"
        "<li>\r\n abc\r\n <ul><li><a href=\"entry://abc#module-abc\">module</a></li></ul></li>\r\n"
        "<li><a href=\"entry://decimal#decimal.Context.abs\">abs() (decimal.Context method)</a>\r\n"
        "<ul><li><a href=\"entry://operator#operator.abs\">(in module operator)</a></li></ul>"
        "</li>\r\n" +
        Filler(100, "<li>", "</li>") + "</ul></td></tr></table>";
    PageFacts facts = ReadPage("Index", body, true);
    EXPECT_TRUE(facts.keys.empty()) << "an index's own headings and terms lead to the index";
    EXPECT_TRUE(HasIndexKey(facts, "A", "re#re.A"));
    EXPECT_TRUE(HasIndexKey(facts, "A-LAW", "aifc#index-2"));
    EXPECT_TRUE(HasIndexKey(facts, "A-LAW", "sndhdr#index-0"));
    EXPECT_TRUE(HasIndexKey(facts, "abc", "abc#module-abc"));
    EXPECT_TRUE(HasIndexKey(facts, "abs()", "decimal#decimal.Context.abs"));
    EXPECT_EQ(TermsLeadingTo(facts, "operator#operator.abs"), std::vector<std::string>{"abs()"})
        << "a nested link's text qualifies its parent: it is no term";
    EXPECT_TRUE(TermsLeadingTo(facts, "Modules").empty()) << "a link to a page top is navigation";
    EXPECT_TRUE(HasIndexKey(facts, "term99", "Page 99#anchor99"));
}

TEST(PageReadingTest, ATableIndexTakesTheFirstCellsLinksOnly) {
    // The leading cell of each row is empty, so the entry comes from the first cell that holds
    // something. The colon after the link is not part of the term, and the section link further
    // along the row gives no key.
    std::string body =
        "<table><tr><td></td><th>Index Entry</th><td></td><th>Section</th></tr>\r\n"
        "<tr><td></td><td valign=\"top\"><a href=\"entry://Complex Arithmetic#index-abs\">"
        "<code>abs</code></a>:</td><td>&nbsp;</td><td valign=\"top\">"
        "<a href=\"entry://Complex Arithmetic\">Complex Arithmetic</a></td></tr>\r\n" +
        Filler(100, "<tr><td></td><td>", ":</td><td></td><td>section</td></tr>") + "</table>";
    PageFacts facts = ReadPage("Function Index", body, true);
    EXPECT_TRUE(HasIndexKey(facts, "abs", "Complex Arithmetic#index-abs"));
    EXPECT_TRUE(TermsLeadingTo(facts, "Complex Arithmetic").empty());
}

TEST(PageReadingTest, ADefinitionListIndexKeysNestedEntriesByEveryLevel) {
    // Here the term is the text before the links, and the link texts only name places. Links to a
    // page top count, unlike in the list index above. Behind (paint mode) is keyed both with and
    // without its qualifier.
    std::string body =
        "<div class=\"index\"><dl>\r\n"
        "<dt id=\"ientry-1\">Addition, <a href=\"entry://Lighten Modes\">Lighten Modes</a>, "
        "<a href=\"entry://Legacy Modes\">Legacy Modes</a></dt>\r\n"
        "<dt id=\"ientry-2\">Behind (paint mode), <a href=\"entry://Paint Tools#modes\">Paint "
        "Tools</a></dt>\r\n"
        "<dt id=\"ientry-3\">Animation</dt>\r\n"
        "<dd><dl><dt>Optimize, <a href=\"entry://Optimize\">Optimize</a></dt>\r\n"
        "<dt>Playback</dt><dd><dl><dt>Speed, <a href=\"entry://Playback#speed\">Playback</a>"
        "</dt></dl></dd></dl></dd>\r\n" +
        Filler(100, "<dt>", "</dt>") + "</dl></div>";
    PageFacts facts = ReadPage("Index", body, true);
    EXPECT_TRUE(HasIndexKey(facts, "Addition", "Lighten Modes"));
    EXPECT_TRUE(HasIndexKey(facts, "Addition", "Legacy Modes"));
    EXPECT_TRUE(HasIndexKey(facts, "Behind (paint mode)", "Paint Tools#modes"));
    EXPECT_TRUE(HasIndexKey(facts, "Behind", "Paint Tools#modes"));
    std::vector<std::string> speed = TermsLeadingTo(facts, "Playback#speed");
    // Sorting leaves the order of the levels open while still fixing the set: Speed lies under
    // Playback under Animation, and each of the three leads to the one link.
    std::sort(speed.begin(), speed.end());
    EXPECT_EQ(speed, (std::vector<std::string>{"Animation", "Playback", "Speed"}));
    EXPECT_TRUE(HasIndexKey(facts, "Animation", "Optimize"));
    EXPECT_TRUE(HasIndexKey(facts, "Optimize", "Optimize"));
}

TEST(PageReadingTest, APageWithFewerPlacesOrAnotherTitleIsNoIndex) {
    // The limit lies exactly here: 99 places give no index keys at all, and 100 give one key each.
    std::string body = "<ul>" + Filler(99, "<li>", "</li>") + "</ul>";
    EXPECT_TRUE(ReadPage("Index", body, true).indexKeys.empty());
    body = "<ul>" + Filler(100, "<li>", "</li>") + "</ul>";
    EXPECT_EQ(ReadPage("Index", body, true).indexKeys.size(), 100u);
    // The same hundred entries give nothing once the title is not an index title and the flag is
    // false.
    EXPECT_TRUE(ReadPage("Contents", body, false).indexKeys.empty());
}

}  // namespace
}  // namespace folion::keys
