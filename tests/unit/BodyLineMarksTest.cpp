// What one pass over a body line finds: the end of the body, the first link, source and style
// attribute, the last <pre> tag, and whether a comment or a CR leaves the line to be marked
// again once they are out of it.
#include "convert/BodyLineMarks.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/TestText.h"

namespace folion {
namespace {

using test::Utf16;

struct MarksCase {
    std::string line;
    bool complete;
    std::int32_t bodyEnd, link, source, style;
    PreTag lastPre;
};

void ExpectMarks(const MarksCase& c, bool commentsRemoved) {
    SCOPED_TRACE(c.line);
    BodyLineMarks marks = MarkBodyLine(WideText(Utf16(c.line)), commentsRemoved);
    EXPECT_EQ(marks.complete, c.complete);
    if (!c.complete) return;
    EXPECT_EQ(marks.bodyEnd, c.bodyEnd);
    EXPECT_EQ(marks.firstLink, c.link);
    EXPECT_EQ(marks.firstSource, c.source);
    EXPECT_EQ(marks.firstStyle, c.style);
    // Where the body ends, the line's <pre> tags no longer matter.
    if (c.bodyEnd < 0) {
        EXPECT_EQ(marks.lastPre, c.lastPre);
    }
}

TEST(BodyLineMarksTest, FindsWhatTheConverterLooksForCaseBlind) {
    constexpr PreTag kNone = PreTag::None, kOpens = PreTag::Opens, kCloses = PreTag::Closes;
    const MarksCase cases[] = {
        {"plain text", true, -1, -1, -1, -1, kNone},
        {"<a HREF=\"x\">a</a> <img Src=x> <b style=\"\">", true, -1, 3, 23, 33, kNone},
        {"<a href=1><a href=2><img src=3>", true, -1, 3, 25, -1, kNone},
        // The first of each kind, wherever the others lie, within a longer name too: the test
        // is for the text, as it always was.
        {"<i data-src=1 xhref=2 mystyle=3>", true, -1, 15, 8, 24, kNone},
        {"<p class=x id=y title=z>", true, -1, -1, -1, -1, kNone},
        {"=src= href", true, -1, -1, 1, -1, kNone},
        // The body ends at the first "</body>": nothing after it is looked at.
        {"<a href=x></BODY><img src=y><pre>", true, 10, 3, -1, -1, kNone},
        {"</body >", true, -1, -1, -1, -1, kNone},
        // The last <pre> or </pre tag decides; "<pre" only before an end of its name.
        {"<pre>", true, -1, -1, -1, -1, kOpens},
        {"<PRE class=x>", true, -1, -1, -1, -1, kOpens},
        {"<pre\tx>", true, -1, -1, -1, -1, kOpens},
        {"x<pre", true, -1, -1, -1, -1, kOpens},
        {"<prefix>", true, -1, -1, -1, -1, kNone},
        {"<pre></pre>", true, -1, -1, -1, -1, kCloses},
        {"</prefix> <pre >", true, -1, -1, -1, -1, kOpens},
        {"<pre> </Prefix>", true, -1, -1, -1, -1, kCloses},
        // Marks at the edges of a vector step of 16 units.
        {std::string(12, ' ') + "href=" + std::string(11, ' ') + "src=", true, -1, 12, 28, -1,
         kNone},
        {std::string(15, ' ') + "<pre>" + std::string(20, ' ') + "</body>", true, 40, -1, -1, -1,
         kNone},
    };
    for (const MarksCase& c : cases) {
        ExpectMarks(c, false);
        ExpectMarks(c, true);
    }
}

// A comment or a CR may join or split what lies around it once it is out: such a line is not
// marked until it is, and then what it holds is marked as it stands.
TEST(BodyLineMarksTest, ACommentOrACrLeavesTheLineToBeMarkedOnceTheyAreOut) {
    for (const char* line : {"<a href=x><!-- c --> y", "a\rb", "<!---->", "<img src=x>\r"}) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(MarkBodyLine(WideText(Utf16(line)), false).complete);
        EXPECT_TRUE(MarkBodyLine(WideText(Utf16(line)), true).complete);
    }
    // What comes after the end of the body does not matter.
    EXPECT_TRUE(MarkBodyLine(WideText(u"</body><!-- x"), false).complete);
    // Marked once the comments are out, the joined "<!--" is text like any other.
    ExpectMarks({"<!--<a href=1>", true, -1, 7, -1, -1, PreTag::None}, true);
}

}  // namespace
}  // namespace folion
