// One page, one entry: headwords from the titles (or the file name), the body lines without
// comments and empty lines, and a link to any page carrying exactly that page's first headword.
#include <clocale>
#include <map>

#include "platform/platform.h"
#include "tests/e2e/Fixture.h"

namespace folion::e2e {
namespace {

using namespace std::string_literals;

// A page that links to every page of `pages`, one line each, and the entry it must give.
PageCase LinksTo(const std::vector<PageCase>& pages) {
    PageCase links{"zz-links.html", "<title>Links</title>\r\n<body>\r\n", Lines({"Links"})};
    for (const PageCase& page : pages) {
        links.bytes += "<a href=\"" + page.name + "\">" + page.name + "</a>\r\n";
        links.entry += Lines({"<a href=\"entry://" + Escaped(FirstHeadword(page.entry)) + "\">" +
                              page.name + "</a>"});
    }
    links.entry += "</>\r\n";
    return links;
}

TEST(Page, HeadwordsComeFromTitlesOrTheFileNameAndLinksCarryTheFirstOne) {
    std::vector<PageCase> pages = {
        // One line: as written, untrimmed, up to the first closing marker.
        {"untrimmed.html", "<title>  Foo  Bar </title>\r\n<body>\r\n<p>x</p>\r\n",
         Entry({"  Foo  Bar ", "<p>x</p>"})},
        {"closing-head.html", "<head><title>Foo</title></head>\r\n", Entry({"Foo"})},
        {"upper.html", "  <TITLE>Mixed Case</Title>\r\n", Entry({"Mixed Case"})},
        {"nbsp.html", "<title>Red&nbsp;Green&nbsp;Blue</title>\r\n", Entry({"Blue"})},
        {"two-titles.html",
         "<title>First</title>\r\n\r\n<title>Second</title>\r\n<body>\r\n<title>Late</title>\r\n",
         Entry({"First", "Second", "<title>Late</title>"})},
        // Over several lines: trimmed pieces joined by single spaces.
        {"split.html",
         "<title>Hello\r\n   big  \r\n\r\n\t world\t</title>\r\n<body>\r\n<p>x</p>\r\n",
         Entry({"Hello big world", "<p>x</p>"})},
        {"split-lf.html", "<title>Hello\n   big  \n\n\t world\t</title>\n<body>\n<p>x</p>\n",
         Entry({"Hello big world", "<p>x</p>"})},
        {"split-nbsp.html", "<title>Left&nbsp;\r\nRight</title>\r\n", Entry({" Right"})},
        {"to-end.html", "<title>Open\r\n  ended", Entry({"Open ended"})},
        // What ends a title over lines, and what becomes of the line that ends it.
        {"split-body.html",
         "<title>Part one\r\n two <body class=\"x\"><p>lost</p>\r\n<p>in</p>\r\n",
         Entry({"Part one two", "<p>in</p>"})},
        {"split-head.html",
         "<title>\r\nAlpha\r\n</head>\r\n<p>head text</p>\r\n<body>\r\n<p>in</p>\r\n",
         Entry({"Alpha", "<p>in</p>"})},
        {"consumed-body.html", "<title>\r\nBeta</title><body><p>lost</p>\r\n<p>kept</p>\r\n",
         Entry({"Beta", "<p>kept</p>"})},
        {"consumed-head.html",
         "<title>\r\nGamma</title>\r\n<p>head text</p>\r\n<body>\r\n<p>in</p>\r\n",
         Entry({"Gamma", "<p>in</p>"})},
        // The body test of a title line sees only its text from the tag on.
        {"tag-line.html",
         "<body><title>Delta</title>\r\n<p>head text</p>\r\n<body>\r\n<p>in</p>\r\n",
         Entry({"Delta", "<p>in</p>"})},
        {"title-body.html", "<title>Epsilon</title></head><body>\r\n<p>in</p>\r\n",
         Entry({"Epsilon", "<p>in</p>"})},
        // The head knows no comments.
        {"comment-head.html", "<!-- <title>Theta</title> -->\r\n<!-- <body> -->\r\n<p>in</p>\r\n",
         Entry({"Theta", "<p>in</p>"})},
        // No empty headword: an empty title writes nothing, and a page left without any gets
        // its file name less the last extension, as written.
        {"late-title.html", "<title></title>\r\n<title>Zeta</title>\r\n<body>\r\n",
         Entry({"Zeta"})},
        {"empty-titles.html",
         "<title></title>\r\n<title>&nbsp;</title>\r\n<title>\r\n</title>\r\n"
         "<body>\r\n<p>x</p>\r\n",
         Entry({"empty-titles", "<p>x</p>"})},
        {"attributes.html", "<title lang=\"en\">Not a title</title>\r\n<body>\r\n<p>x</p>\r\n",
         Entry({"attributes", "<p>x</p>"})},
        {"after-body.html", "<body>\r\n<title>Eta</title>\r\n",
         Entry({"after-body", "<title>Eta</title>"})},
        {"a.b.html", "<body>\r\n<p>no title</p>\r\n", Entry({"a.b", "<p>no title</p>"})},
        {"page.htm", "<p>head only</p>\r\n", Entry({"page"})},
        {".html", "", Entry({".html"})},
        {"x&amp;y.html", "", Entry({"x&amp;y"})},
    };
    pages.push_back(LinksTo(pages));
    Workspace workspace;
    std::vector<std::string> entries = WritePages(workspace, "site", pages);

    CommandResult result = workspace.Convert("site");

    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    ExpectEntries(workspace.Dictionary(), entries);
}

TEST(Page, BodyLinesUpToTheBodyEndWithoutEmptyLinesOrComments) {
    std::vector<PageCase> pages = {
        {"end.html",
         "<title>End</title>\r\n<body>\r\n<p>a</p>\r\n<p>last</p></body>\r\n<p>never</p>\r\n",
         Entry({"End", "<p>a</p>"})},
        {"upper.html", "<TITLE>Upper</TITLE>\r\n<BODY>\r\n<P>A</P>\r\n</BODY>\r\n<p>never</p>\r\n",
         Entry({"Upper", "<P>A</P>"})},
        {"one-line.html", "<html><head><title>One</title></head><body><p>a</p></body></html>",
         Entry({"One"})},
        {"no-body.html", "<title>NoBody</title>\r\n<p>head text</p>\r\n", Entry({"NoBody"})},
        {"no-end.html", "<body>\r\n\r\n<p>a</p>\r\n\r\n\r\n<p>b</p>",
         Entry({"no-end", "<p>a</p>", "<p>b</p>"})},
        {"empty.html", "", Entry({"empty"})},
        {"body-line.html", "<title>X</title>\r\n<body class=\"b\"><p>lost</p>\r\n<p>kept</p>\r\n",
         Entry({"X", "<p>kept</p>"})},
        {"end-with-link.html", "<title>Y</title>\r\n<body>\r\n<a href=\"a.html\">a</a></body>\r\n",
         Entry({"Y"})},
    };
    Workspace workspace;
    std::vector<std::string> entries = WritePages(workspace, "site", pages);

    CommandResult result = workspace.Convert("site");

    EXPECT_EQ(result.status, 0);
    ExpectEntries(workspace.Dictionary(), entries);
}

// Only a line that ends with "-->", or the end of the page, ends a comment: an empty line does
// not, so the same page with CR LF and with LF line ends gives the same entry.
TEST(Page, CommentsEndOnlyAtALineEndingWithTheirMarkerWhateverTheLineEnds) {
    const std::vector<std::string> lines = {
        "<title>Comments</title>",
        "<body>",
        "<p>one</p>",
        "<!-- a comment",
        "",
        "<p>still in it</p>",
        "",
        "  its end -->",
        "<p>two</p>",
        "<p>a</p><!-- whole line -->",
        "<!-- x --> <p>not the end of the line</p>",
        "<p>skipped</p>",
        "",
        "end -->",
        "<p>three</p> -->",
        "</body><!-- not the end -->",
        "</html>",
        "<p>four</p>",
        "</body>",
        "<p>never</p>",
    };
    const std::string entry = Entry(
        {"Comments", "<p>one</p>", "<p>two</p>", "<p>three</p> -->", "</html>", "<p>four</p>"});
    std::string crlf, lf;
    for (const std::string& line : lines) {
        crlf += line + "\r\n";
        lf += line + "\n";
    }
    Workspace workspace;
    std::vector<std::string> entries =
        WritePages(workspace, "site",
                   {{"crlf.html", crlf, entry},
                    {"lf.html", lf, entry},
                    {"open.html", "<body>\n<p>a</p>\n<!-- never closed\n\n<p>b</p>\n</body>\n",
                     Entry({"open", "<p>a</p>"})}});

    CommandResult result = workspace.Convert("site");

    EXPECT_EQ(result.status, 0);
    ExpectEntries(workspace.Dictionary(), entries);
}

// Titles are plain text: character references are decoded once, left to right, and escaped
// back where a title goes into a link.
TEST(Page, CharacterReferencesInTitlesAreDecodedOnce) {
    std::vector<PageCase> pages = {
        {"amp.html", "<title>Tom &amp; Jerry</title>", Entry({"Tom & Jerry"})},
        {"dash.html", "<title>Contents &#8212; Python</title>", Entry({"Contents — Python"})},
        {"once.html", "<title>&amp;lt; &#x26;amp; &#38;#60;</title>", Entry({"&lt; &amp; &#60;"})},
        {"wide.html", "<title>&#x1F600;&hearts;&AMP;&#X41;&quot;</title>", Entry({"😀♥&A\""})},
        {"kept.html",
         "<title>&NewLine;&Tab;&#128;&#x9F;&#xD800;&#x110000;&#99999999999999999999;&#31;"
         "&Amp;&amp &nosuchname; &#; &#x;</title>",
         Entry({"&NewLine;&Tab;&#128;&#x9F;&#xD800;&#x110000;&#99999999999999999999;&#31;"
                "&Amp;&amp &nosuchname; &#; &#x;"})},
        {"nbsp-first.html", "<title>A&nbsp;B &amp;nbsp; C</title>", Entry({"B &nbsp; C"})},
    };
    pages.push_back(LinksTo(pages));
    Workspace workspace;
    std::vector<std::string> entries = WritePages(workspace, "site", pages);

    CommandResult result = workspace.Convert("site");

    EXPECT_EQ(result.status, 0);
    ExpectEntries(workspace.Dictionary(), entries);
}

// A byte-order mark decides how a page is read, for the converter and the title lookup alike;
// other pages are in the code page given with --encoding.
TEST(Page, MarkedPagesAreReadByTheirMarkOthersInTheGivenEncoding) {
    std::vector<PageCase> pages = {
        {"utf16.html",
         Utf16Le("<title>宽字符</title>\r\n<body>\r\n<p>第一</p>\r\n\r\n"
                 "<p>二</p>\n</body>\r\n<p>x</p>"),
         Entry({"宽字符", "<p>第一</p>", "<p>二</p>"})},
        {"utf16-odd.html", Utf16Le("<body>\r\n<p>odd</p>") + "A",
         Entry({"utf16-odd", "<p>odd</p>"})},
        {"utf16-empty-line.html", Utf16Le("\r\n\r\n<title>After Empty</title>\r\n"),
         Entry({"After Empty"})},
        {"utf16-split.html", Utf16Le("<title>\r\n宽\r\n\r\n字</title>\r\n"), Entry({"宽 字"})},
        {"utf8-mark.html", "\xEF\xBB\xBF<title>中文标题</title>\r\n<body>\r\n<p>内容</p>\r\n",
         Entry({"中文标题", "<p>内容</p>"})},
        {"gbk.html", "<title>\xD6\xD0\xCE\xC4</title>\r\n<body>\r\n<p>\xC4\xDA\xC8\xDD</p>\r\n",
         Entry({"中文", "<p>内容</p>"})},
    };
    pages.push_back(LinksTo(pages));
    Workspace workspace;
    std::vector<std::string> entries = WritePages(workspace, "site", pages);

    for (const std::vector<std::string>& options : {std::vector<std::string>{"--encoding", "GBK"},
                                                    std::vector<std::string>{"--encoding=936"}}) {
        CommandResult result = workspace.Convert("site", options);

        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        ExpectEntries(workspace.Dictionary(), entries);
    }
}

// The title lookup reads a linked page exactly as the converter does, so odd bytes cannot make
// a link and its target's headword disagree.
TEST(Page, LinksAgreeWithHeadwordsOnPagesWithOddBytes) {
    std::vector<PageCase> pages = {
        {"eof-mark.html", "\x1A\r\n<title>Sub\x1Astitute</title>\r\n", Entry({"Sub\x1Astitute"})},
        {"lone-cr.html", "<p>\r<title>One\rTwo</title>\r\n", Entry({"One\rTwo"})},
        {"zero.html", "<title>Ze\0ro</title>\r\n<body>\r\n<p>a\0b</p>\r\n<p>c</p>\r\n"s,
         Entry({"Ze", "<p>a", "<p>c</p>"})},
    };
    pages.push_back(LinksTo(pages));
    Workspace workspace;
    std::vector<std::string> entries = WritePages(workspace, "site", pages);

    CommandResult result = workspace.Convert("site");

    EXPECT_EQ(result.status, 0);
    ExpectEntries(workspace.Dictionary(), entries);
}

// A page without a mark is read in the system's code page: a GBK page reads as Chinese where
// that is GBK (936), and as what its bytes mean elsewhere. The tests run under several locales.
TEST(Page, PagesWithoutAMarkAreReadInTheSystemCodePage) {
    const std::map<std::string, std::string> headwordByCodePage = {
        {"936", "中文"},
        {"GBK", "中文"},
        {"1252", "\xC3\x96\xC3\x90\xC3\x8E\xC3\x84"},  // ÖÐÎÄ
        {"UTF-8", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    std::string previousLocale = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "");
    auto expected = headwordByCodePage.find(platform::ansiCodePage().name);
    if (expected == headwordByCodePage.end()) {
        std::setlocale(LC_ALL, previousLocale.c_str());
        GTEST_SKIP() << "no expectation for code page " << platform::ansiCodePage().name;
    }
    Workspace workspace;
    workspace.WriteFile("site/gbk.html", "<title>\xD6\xD0\xCE\xC4</title>\r\n");

    CommandResult result = workspace.Convert("site");
    std::setlocale(LC_ALL, previousLocale.c_str());

    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(workspace.Dictionary(), Entry({expected->second}));
}

}  // namespace
}  // namespace folion::e2e
