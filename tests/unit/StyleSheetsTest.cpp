/*
 * Checks how references in CSS are found, decoded and written back. A scan gives begin and end
 * offsets into the scanned text and the quote unit, so a test cuts the values out of that same
 * text to compare them. The found references then go through the steps that follow a scan:
 * unwrapping of quoting character references, splitting into path and fragment, and writing in the
 * form the reference had. The scanner and the style block finder both carry state from one call to
 * the next, so pieces of one text must go to one object in order.
 */
#include "convert/StyleSheets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/References.h"
#include "tests/TestText.h"

namespace folion {
namespace {

// The failure messages show the texts as UTF-8.
using test::Utf8;

// One expected reference. The value is the raw text between the offsets, escapes still in it, and
// the quote is 0 for an unquoted url(...). The defaulted comparison is what lets EXPECT_EQ compare
// whole vectors.
struct Found {
    std::u16string value;
    char16_t quote;
    bool operator==(const Found&) const = default;
};

// GoogleTest prints a mismatch through this. A quote of 0 is shown as "-", because a zero byte
// would be invisible in the message.
std::ostream& operator<<(std::ostream& out, const Found& found) {
    return out << Utf8(found.value) << " quoted by "
               << (found.quote == 0 ? '-' : static_cast<char>(found.quote));
}

// The view must be the very text that was scanned, since the offsets mean nothing in another one.
// They are half open: begin is the first unit of the value, end the one after its last.
std::vector<Found> Values(std::u16string_view css, const std::vector<StyleReference>& found) {
    std::vector<Found> values;
    for (const StyleReference& reference : found)
        values.push_back(
            {std::u16string(css.substr(reference.begin, reference.end - reference.begin)),
             reference.quote});
    return values;
}

// The url(...) values and the strings of @import rules are found, quoted or not, in any letter
// case; what a comment or another string holds is not, nor a longer name that ends in "url(".
TEST(StyleSheetsTest, TheScanFindsUrlValuesAndImportStrings) {
    struct Case {
        std::u16string_view css;
        std::vector<Found> found;
    };
    // The offsets leave out quotes and the white space inside the parentheses, but keep escapes:
    // "a\).png" comes back with its backslash, and that escaped parenthesis does not end the
    // value. An empty url() still counts as a reference. An unclosed url( runs to the end of the
    // text, while an unclosed string stops at the line break, so "x.png\n}" gives "x.png".
    const Case cases[] = {
        {u"a{background:url(img/a.png)}", {{u"img/a.png", 0}}},
        {u"a{background:url( \"b c.png\" ) no-repeat}", {{u"b c.png", u'"'}}},
        {u"a{background:URL('d.png')}", {{u"d.png", u'\''}}},
        {u"a{background:url(  x.png\t)}", {{u"x.png", 0}}},
        {u"@import \"base.css\";", {{u"base.css", u'"'}}},
        {u"@IMPORT 'base.css' screen;", {{u"base.css", u'\''}}},
        {u"@import url(reset.css) print;", {{u"reset.css", 0}}},
        {u"/* url(no.png) @import \"no.css\"; */ a{b:url(yes.png)}", {{u"yes.png", 0}}},
        {u"a{content:\"url(no.png)\";b:url(yes.png)}", {{u"yes.png", 0}}},
        {u"a{content:'it\\'s url(no.png)'}", {}},
        {u"a{b:myurl(no.png);c:-url(no.png);d:\\url(no.png)}", {}},
        {u"a{b:url(a\\).png)}", {{u"a\\).png", 0}}},
        {u"a{b:url(\"a\\\"b.png\")}", {{u"a\\\"b.png", u'"'}}},
        {u"a{b:url()}", {{u"", 0}}},
        {u"a{b:url(x.png", {{u"x.png", 0}}},
        {u"a{b:url(\"x.png\n}", {{u"x.png", u'"'}}},
        {u"@font-face{src:url(f.eot?#iefix) format('eot'),url(f.woff)}",
         {{u"f.eot?#iefix", 0}, {u"f.woff", 0}}},
    };
    for (const Case& c : cases) {
        // A new scanner for each case, because a comment left open in one case would otherwise
        // reach into the next.
        StyleScanner scanner;
        EXPECT_EQ(Values(c.css, scanner.Scan(c.css)), c.found) << Utf8(c.css);
    }
}

// The plain string of a closed @import is written as a url(...) with the same quotes, which
// dictionary readers follow; every other reference keeps its form.
TEST(StyleSheetsTest, AnImportStringIsWrittenAsAUrl) {
    struct Case {
        std::u16string_view css;
        std::u16string_view written;
    };
    for (const Case& c : {
             Case{u"@import \"a b.css#x\";", u"url(\"a b.css#x\")"},
             Case{u"@import 'it.css' print;", u"url('it.css')"},
             Case{u"@import \"open.css\n", u"open.css"},
             Case{u"@import url(\"u.css\");", u"u.css"},
             Case{u"x{b:url(a b.png#f)}", u"a\\ b.png#f"},
         }) {
        std::vector<StyleReference> found = StyleScanner().Scan(c.css);
        // Stops the test here on a wrong count, since found[0] is read next.
        ASSERT_EQ(found.size(), 1u) << Utf8(c.css);
        // Path and fragment travel apart: for "a b.css#x" the fragment "#x" is taken from the raw
        // value, and the writer has to join it to the path again.
        std::u16string_view value = c.css.substr(found[0].begin, found[0].end - found[0].begin);
        LocalReference local = SplitLocal(WideText(value));
        EXPECT_EQ(StyleReferenceText(found[0], local.path, WrittenFragment(value)),
                  WideText(c.written))
            << Utf8(c.css);
    }
}

// A <style> block goes on over lines, and so may a comment in it; the bytes of a style sheet in
// an encoding that keeps ASCII are scanned as they are.
TEST(StyleSheetsTest, ACommentGoesOnIntoTheNextPieceAndBytesAreScannedAsTheyAre) {
    StyleScanner scanner;
    // The comment is still open where this piece ends, and the url(...) inside it must not be
    // counted.
    EXPECT_TRUE(scanner.Scan(u"a{b:url(one.png)} /* url(no.png)").size() == 1);
    std::u16string_view second = u"still */ a{b:url(two.png)}";
    // Offsets start again at 0 with the second piece, which is why the value is cut from that
    // piece alone.
    EXPECT_EQ(Values(second, scanner.Scan(second)), (std::vector<Found>{{u"two.png", 0}}));

    // The two bytes before ".png" lie above 0x7F, so neither can be taken for a parenthesis, a
    // quote or a backslash. Offsets count bytes here, and the two come out whole.
    std::string gbk = "a{b:url(\xCD\xBC.png)} /* url(no) */ @import \"c.css\";";
    std::vector<StyleReference> found = StyleScanner().Scan(std::string_view(gbk));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(gbk.substr(found[0].begin, found[0].end - found[0].begin), "\xCD\xBC.png");
    EXPECT_EQ(gbk.substr(found[1].begin, found[1].end - found[1].begin), "c.css");
    EXPECT_EQ(found[1].quote, u'"');
}

// Browsers save a style attribute's quotes as character references.
TEST(StyleSheetsTest, QuotesWrittenAsCharacterReferencesAreUnwrapped) {
    // Named and numeric references are accepted, and the letter case of a name does not matter:
    // &APOS; pairs with &apos;. The quote afterwards is the double one even where the references
    // stood for single quotes.
    for (std::u16string_view css :
         {u"background:url(&quot;a b.png&quot;)", u"background:url(&#34;a b.png&#34;)",
          u"background:url(&#39;a b.png&#39;)", u"background:url(&APOS;a b.png&apos;)"}) {
        std::vector<StyleReference> found = StyleScanner().Scan(css);
        ASSERT_EQ(found.size(), 1u);
        // Changes the reference in place and leaves the text alone. With &quot; the begin moves on
        // by the six units of the reference, and the end moves back by six.
        UnwrapQuotingReferences(css, found[0]);
        EXPECT_EQ(Values(css, found), (std::vector<Found>{{u"a b.png", u'"'}}));
    }
    // With no closing reference there is no pair to unwrap, so the value keeps its "&quot;" and
    // the quote stays 0.
    std::u16string_view plain = u"background:url(&quot;a.png)";
    std::vector<StyleReference> found = StyleScanner().Scan(plain);
    UnwrapQuotingReferences(plain, found[0]);
    EXPECT_EQ(Values(plain, found), (std::vector<Found>{{u"&quot;a.png", 0}}));
}

TEST(StyleSheetsTest, EscapesAreReadAndWrittenAsCssHasThem) {
    struct Read {
        std::u16string_view written;
        std::u16string_view value;
    };
    // A blank after hex digits ends the escape and is swallowed: "\41 b" is "Ab". At most six
    // digits belong to an escape, so "\00005cx" is a backslash and then an x. Zero, surrogates and
    // numbers above 10FFFF become U+FFFD. A backslash before a line break vanishes with it, and
    // one at the very end stays.
    for (const Read& c : {
             Read{u"a\\ b.png", u"a b.png"},
             Read{u"\\41 b.png", u"Ab.png"},
             Read{u"\\00005cx", u"\\x"},
             Read{u"\\1F600.png", u"\U0001F600.png"},
             Read{u"\\0.png", u"\uFFFD.png"},
             Read{u"\\110000.png", u"\uFFFD.png"},
             Read{u"\\d800.png", u"\uFFFD.png"},
             Read{u"a\\\nb", u"ab"},
             Read{u"end\\", u"end\\"},
         }) {
        EXPECT_EQ(DecodeStyleEscapes(c.written), WideText(c.value));
    }
    struct Written {
        std::u16string_view name;
        char16_t quote;
        std::u16string_view written;
    };
    // Without quotes, blanks, parentheses and both kinds of quote are escaped; inside quotes, only
    // the same quote is. Control characters become hex escapes with a blank after them: without
    // it, the tab before "b" would be written "\9b" and read back as one character, U+009B.
    for (const Written& c : {
             Written{u"a b(c).png", 0, u"a\\ b\\(c\\).png"},
             Written{u"it's \"x\".png", 0, u"it\\'s\\ \\\"x\\\".png"},
             Written{u"it's (x).png", u'\'', u"it\\'s (x).png"},
             Written{u"it's (x).png", u'"', u"it's (x).png"},
             Written{u"a\tb\nc", u'"', u"a\\9 b\\a c"},
         }) {
        EXPECT_EQ(StyleValueText(WideText(c.name), c.quote), WideText(c.written));
        // Whatever form was written has to decode to the name it came from.
        EXPECT_EQ(DecodeStyleEscapes(StyleValueText(WideText(c.name), c.quote).view()),
                  WideText(c.name));
    }
    // The fragment starts at the first "#" and includes it, so "#a#b" stays whole. A query alone
    // is no fragment. Both text widths are covered.
    EXPECT_EQ(WrittenFragment(std::u16string_view(u"f.eot?#iefix")), u"#iefix");
    EXPECT_EQ(WrittenFragment(std::string_view("icons.svg#a#b")), "#a#b");
    EXPECT_EQ(WrittenFragment(std::string_view("a.png?v=2")), "");
}

// The CSS of a page's <style> blocks: from after each opening tag to its closing tag, over lines.
TEST(StyleSheetsTest, StyleBlocksGiveTheirCssOverLines) {
    // One object sees the lines in order, because it remembers whether a block is open: "b{}"
    // counts as CSS only since the line before it opened one.
    StyleBlocks blocks;
    struct Line {
        std::u16string_view text;
        std::vector<std::u16string_view> css;
    };
    // One line can close a block and hold another, which gives two spans, and "e{}" after the
    // closing tag is left out. A longer tag name such as "styles" opens nothing. A line with no
    // CSS gives an empty list and not an empty span.
    for (const Line& line : {
             Line{u"<title>Bob's page</title>", {}},
             Line{u"<style type=\"text/css\">a{}", {u"a{}"}},
             Line{u"b{}", {u"b{}"}},
             Line{u"c{}</STYLE><link rel=stylesheet><style>d{}</style>e{}", {u"c{}", u"d{}"}},
             Line{u"<styles>f{}</styles><style", {}},
             Line{u"<style>", {}},
             Line{u"g{}", {u"g{}"}},
         }) {
        WideText text(line.text);
        std::vector<std::u16string_view> css;
        for (const StyleBlocks::Span& span : blocks.CssSpans(text))
            css.push_back(line.text.substr(static_cast<std::size_t>(span.begin),
                                           static_cast<std::size_t>(span.end - span.begin)));
        EXPECT_EQ(css, line.css) << Utf8(line.text);
    }
}

}  // namespace
}  // namespace folion
