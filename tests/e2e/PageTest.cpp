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

TEST(PageTest, HeadwordsComeFromTitlesOrTheFileNameAndLinksCarryTheFirstOne) {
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
         "<title>Part one\r\n two <body class=\"x\"><p>first</p>\r\n<p>in</p>\r\n",
         Entry({"Part one two", "<p>first</p>", "<p>in</p>"})},
        {"split-head.html",
         "<title>\r\nAlpha\r\n</head>\r\n<p>head text</p>\r\n<body>\r\n<p>in</p>\r\n",
         Entry({"Alpha", "<p>in</p>"})},
        {"consumed-body.html", "<title>\r\nBeta</title><body><p>first</p>\r\n<p>kept</p>\r\n",
         Entry({"Beta", "<p>first</p>", "<p>kept</p>"})},
        {"consumed-head.html",
         "<title>\r\nGamma</title>\r\n<p>head text</p>\r\n<body>\r\n<p>in</p>\r\n",
         Entry({"Gamma", "<p>in</p>"})},
        // The body test of a title line sees only its text from the tag on.
        {"tag-line.html",
         "<body><title>Delta</title>\r\n<p>head text</p>\r\n<body>\r\n<p>in</p>\r\n",
         Entry({"Delta", "<p>in</p>"})},
        {"title-body.html", "<title>Epsilon</title></head><body>\r\n<p>in</p>\r\n",
         Entry({"Epsilon", "<p>in</p>"})},
        // The head knows no comments: what follows a commented-out body tag is body text.
        {"comment-head.html", "<!-- <title>Theta</title> -->\r\n<!-- <body> -->\r\n<p>in</p>\r\n",
         Entry({"Theta", " -->", "<p>in</p>"})},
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

// The body runs from the text after the body tag to the text before "</body>": a page saved on
// one line keeps its text. Empty lines are left out, and so is text of blanks alone around the
// body tags.
TEST(PageTest, BodyLinesRunFromTheBodyTagToTheBodyEnd) {
    std::vector<PageCase> pages = {
        {"end.html",
         "<title>End</title>\r\n<body>\r\n<p>a</p>\r\n<p>last</p></body>\r\n<p>never</p>\r\n",
         Entry({"End", "<p>a</p>", "<p>last</p>"})},
        {"upper.html", "<TITLE>Upper</TITLE>\r\n<BODY>\r\n<P>A</P>\r\n</BODY>\r\n<p>never</p>\r\n",
         Entry({"Upper", "<P>A</P>"})},
        {"one-line.html", "<html><head><title>T</title></head><body><p>x</p></body></html>",
         Entry({"T", "<p>x</p>"})},
        {"one-line-untitled.html", "<html><body class=\"a>b\"><p>x</p></body></html>\n",
         Entry({"one-line-untitled", "b\"><p>x</p>"})},
        {"no-body.html", "<title>NoBody</title>\r\n<p>head text</p>\r\n", Entry({"NoBody"})},
        {"no-end.html", "<body>\r\n\r\n<p>a</p>\r\n\r\n\r\n<p>b</p>",
         Entry({"no-end", "<p>a</p>", "<p>b</p>"})},
        {"empty.html", "", Entry({"empty"})},
        {"body-line.html", "<title>X</title>\r\n<body class=\"b\"><p>first</p>\r\n<p>kept</p>\r\n",
         Entry({"X", "<p>first</p>", "<p>kept</p>"})},
        {"open-tag.html", "<title>Open</title>\r\n<body\r\n class=\"b\">\r\n<p>in</p>\r\n",
         Entry({"Open", " class=\"b\">", "<p>in</p>"})},
        {"blank-edges.html", "<title>Blank</title>\r\n<body> \t\r\n<p>in</p>\r\n \t</body>\r\n",
         Entry({"Blank", "<p>in</p>"})},
        {"kept-blanks.html", "<title>Kept</title>\r\n<body>\r\n \t\r\n<p>in</p>\r\n",
         Entry({"Kept", " \t", "<p>in</p>"})},
        // The text before "</body>" is a body line like any other: its links are rewritten.
        {"end-with-link.html",
         "<title>Y</title>\r\n<body>\r\n<a href=\"one-line.html\">a</a></body>\r\n",
         Entry({"Y", "<a href=\"entry://T\">a</a>"})},
        {"same-line.html", "<title>Z</title>\r\n<body><p><img src=\"../i/z.png\"></p></BODY>\r\n",
         Entry({"Z", "<p><img src=\"z.png\"></p>"})},
    };
    Workspace workspace;
    std::vector<std::string> entries = WritePages(workspace, "site", pages);

    CommandResult result = workspace.Convert("site");

    EXPECT_EQ(result.status, 0);
    ExpectEntries(workspace.Dictionary(), entries);
}

// Comments are taken out exactly, wherever they begin and end, and the same page with CR LF and
// with LF line ends gives the same entry.
TEST(PageTest, CommentsAreRemovedExactlyWhateverTheLineEnds) {
    const std::vector<std::string> lines = {
        "<title>Comments</title>",
        "<body>",
        "<p>one</p><!-- inline -->",
        "<p>a<!-- x -->b<!--y-->c</p>",
        "<p>two <!-- a comment",
        "",
        "<p>still in it</p>",
        "<!-- not a new one",
        "  its end --> three</p>",
        "<!-- whole line -->",
        " \t<!-- blanks around --> \t",
        "<!--> four",
        "<!---> five -->",
        "<!-- <!-- six -->",
        "<!-- </body> --> seven",
        "<!-- -- --- end--> eight",
        "</body><!-- end -->",
        "<p>never</p>",
    };
    const std::string entry = Entry({"Comments", "<p>one</p>", "<p>abc</p>", "<p>two ",
                                     " three</p>", " four", " five -->", " seven", " eight"});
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
                    {"open.html", "<body>\n<p>a</p>\n<p>b<!-- never closed\n\n<p>c</p>\n</body>\n",
                     Entry({"open", "<p>a</p>", "<p>b"})},
                    {"first-line.html", "<body><!-- x\n</body> -->\n<p>in</p></body><p>never</p>\n",
                     Entry({"first-line", "<p>in</p>"})}});

    CommandResult result = workspace.Convert("site");

    EXPECT_EQ(result.status, 0);
    ExpectEntries(workspace.Dictionary(), entries);
}

// A Texinfo page as makeinfo writes it: comments in the middle of lines, and code examples in
// <pre> whose blank lines are part of the code.
TEST(PageTest, TexinfoPagesKeepTheirTextAndTheBlankLinesOfTheirCode) {
    const std::string page =
        "<!DOCTYPE html>\n"
        "<html>\n"
        "<!-- Created by GNU Texinfo 6.8, https://www.gnu.org/software/texinfo/ -->\n"
        "<head>\n"
        "<title>Basic Usage (GNU Octave)</title>\n"
        "</head>\n"
        "\n"
        "<body lang=\"en\">\n"
        "<p>The function<!-- /@w --> <code>disp</code> shows a value,\n"
        "and<!-- /@w --> <code>printf</code> formats it.\n"
        "</p>\n"
        "<div class=\"example\">\n"
        "<pre class=\"example\">x = 1;\n"
        "\n"
        "y = 2;\n"
        "<!-- a comment in the code -->\n"
        "\n"
        "</pre></div>\n"
        "\n"
        "<PRE>\n"
        "a\n"
        "<!-- \n"
        "\n"
        "-->\n"
        "\n"
        "b</PRE>\n"
        "<preview>\n"
        "\n"
        "<pre>one</pre><pre>\n"
        "\n"
        "two</pre>\n"
        "\n"
        "<p>end</p>\n"
        "</body>\n"
        "</html>\n";
    const std::string entry =
        Entry({"Basic Usage (GNU Octave)", "<p>The function <code>disp</code> shows a value,",
               "and <code>printf</code> formats it.", "</p>", "<div class=\"example\">",
               "<pre class=\"example\">x = 1;", " ", "y = 2;", " ", "</pre></div>", "<PRE>", "a",
               " ", "b</PRE>", "<preview>", "<pre>one</pre><pre>", " ", "two</pre>", "<p>end</p>"});
    std::string crlf;
    for (char c : page)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    Workspace workspace;
    std::vector<std::string> entries = WritePages(
        workspace, "site", {{"Basic-Usage.html", page, entry}, {"crlf.html", crlf, entry}});

    CommandResult result = workspace.Convert("site");

    EXPECT_EQ(result.status, 0);
    ExpectEntries(workspace.Dictionary(), entries);
}

// Page text cannot break the layout of the dictionary source text: a line "</>" closes an
// entry, and a CR or LF starts a new line.
TEST(PageTest, PageTextCannotBreakTheEntryLayout) {
    std::vector<PageCase> pages = {
        {"close-line.html",
         "<title>Close</title>\r\n<body>\r\n<p>a</p>\r\n</>\r\n</><!-- x -->\r\n </>\r\n"
         "<p>b</p>\r\n",
         Entry({"Close", "<p>a</p>", " </>", "<p>b</p>"})},
        {"close-title.html", "<title></></title>\r\n<title>Next</title>\r\n", Entry({"Next"})},
        {"close-reference.html", "<title>&lt;/&gt;</title>\r\n<body>\r\n<p>x</p>\r\n",
         Entry({"close-reference", "<p>x</p>"})},
        {"spaces.html", "<title>Tab\tCR\rLF</title>\r\n", Entry({"Tab CR LF"})},
        {"split-cr.html", "<title>One\r\ntwo\rthree</title>\r\n", Entry({"One two three"})},
        {"body-cr.html", "<body>\r\n<p>a\rb</p>\r\r\n\r\n<p>c</p>\n",
         Entry({"body-cr", "<p>a b</p> ", "<p>c</p>"})},
    };
    pages.push_back(LinksTo(pages));
    Workspace workspace;
    std::vector<std::string> entries = WritePages(workspace, "site", pages);
#ifndef _WIN32
    // A line break in a file name, where the name becomes the headword.
    workspace.WriteFile("site/line\nbreak.html", "<body>\n<p>x</p>\n");
    entries.insert(entries.begin() + 4, Entry({"line break", "<p>x</p>"}));
#endif

    CommandResult result = workspace.Convert("site");

    EXPECT_EQ(result.status, 0);
    ExpectEntries(workspace.Dictionary(), entries);
}

// A title that begins with a stray byte-order mark gives its headword without it, in the entry and
// in the links to it alike: at the start of a UTF-8 output, a reader would take it for the
// file's mark and drop it.
TEST(PageTest, AStrayMarkBeforeATitleIsDropped) {
    // The pages say they are UTF-8, so that EF BB BF reads as U+FEFF in every system code page.
    const std::string utf8 = "<meta charset=\"utf-8\">\r\n";
    std::vector<PageCase> pages = {
        {"a-mark.html",
         utf8 + "<title>\xEF\xBB\xBF\xEF\xBB\xBFMarked</title>\r\n<body>\r\n<p>x</p>\r\n",
         Entry({"Marked", "<p>x</p>"})},
        {"b-reference.html", utf8 + "<title>&#xFEFF;Referenced \xEF\xBB\xBF</title>\r\n",
         Entry({"Referenced \xEF\xBB\xBF"})},
        {"c-only-mark.html", utf8 + "<title>\xEF\xBB\xBF</title>\r\n<title>Second</title>\r\n",
         Entry({"Second"})},
    };
    pages.push_back(LinksTo(pages));
    Workspace workspace;
    std::vector<std::string> entries = WritePages(workspace, "site", pages);

    CommandResult result = workspace.Convert("site");
    EXPECT_EQ(result.status, 0);
    ExpectEntries(workspace.Dictionary(), entries);

    result = workspace.Convert("site", {"--utf8"});
    EXPECT_EQ(result.status, 0);
    std::string bytes = workspace.OutputBytes();
    EXPECT_EQ(bytes.substr(0, 8), "Marked\r\n");
    ExpectEntries(bytes, entries);
}

// The "&nbsp;" rule of titles keeps what follows the last one, in one pass: a title of megabytes
// is read as fast as its bytes.
TEST(PageTest, LongTitlesWithManyNonBreakingSpaces) {
    std::string title;
    while (title.size() < 2'000'000)
        title += "word&nbsp;";
    PageCase page{"long.html", "<title>" + title + "last</title>\r\n", Entry({"last"})};
    std::vector<PageCase> pages = {page, LinksTo({page})};
    Workspace workspace;
    std::vector<std::string> entries = WritePages(workspace, "site", pages);

    CommandResult result = workspace.Convert("site");

    EXPECT_EQ(result.status, 0);
    ExpectEntries(workspace.Dictionary(), entries);
}

// Titles are plain text: character references are decoded once, left to right, and escaped
// back where a title goes into a link.
TEST(PageTest, CharacterReferencesInTitlesAreDecodedOnce) {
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
TEST(PageTest, MarkedPagesAreReadByTheirMarkOthersInTheGivenEncoding) {
    std::vector<PageCase> pages = {
        {"utf16.html",
         Utf16LeWithMark("<title>宽字符</title>\r\n<body>\r\n<p>第一</p>\r\n\r\n"
                         "<p>二</p>\n</body>\r\n<p>x</p>"),
         Entry({"宽字符", "<p>第一</p>", "<p>二</p>"})},
        {"utf16-odd.html", Utf16LeWithMark("<body>\r\n<p>odd</p>") + "A",
         Entry({"utf16-odd", "<p>odd</p>"})},
        {"utf16-empty-line.html", Utf16LeWithMark("\r\n\r\n<title>After Empty</title>\r\n"),
         Entry({"After Empty"})},
        {"utf16-split.html", Utf16LeWithMark("<title>\r\n宽\r\n\r\n字</title>\r\n"),
         Entry({"宽 字"})},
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

// A page without a mark is read in the encoding that a <meta> tag in its first 1,024 bytes
// declares; only a page that declares none that is known is read in the code page given with
// --encoding. The title lookup reads each page the same way.
TEST(PageTest, PagesAreReadInTheEncodingTheyDeclare) {
    const std::string gbkTitle = "<title>\xD6\xD0\xCE\xC4</title>\r\n";
    const std::map<std::string, std::string> undeclaredByCodePage = {
        {"GBK", "中文"}, {"1252", "\xC3\x96\xC3\x90\xC3\x8E\xC3\x84"},  // ÖÐÎÄ
    };
    for (const auto& [fallback, undeclaredTitle] : undeclaredByCodePage) {
        SCOPED_TRACE(fallback);
        const std::string& undeclared = undeclaredTitle;  // lambdas cannot capture a binding
        auto declaring = [&](std::string name, std::string declaration) {
            return PageCase{name, declaration + "\r\n" + gbkTitle, Entry({"中文"})};
        };
        auto falling = [&](std::string name, std::string declaration) {
            return PageCase{name, declaration + "\r\n" + gbkTitle, Entry({undeclared})};
        };
        std::vector<PageCase> pages = {
            // As generators write them.
            {"sphinx.html",
             "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n  <head>\n    <meta charset=\"utf-8\" />\n"
             "    <title>中文标题 &#8212; 文档</title>\n  </head><body>\n    <p>内容</p>\n"
             "  </body>\n</html>\n",
             Entry({"中文标题 — 文档", "    <p>内容</p>"})},
            {"gb2312.html",
             "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
             "charset=gb2312\">\r\n" +
                 gbkTitle + "</head>\r\n<body>\r\n<p>\xC4\xDA\xC8\xDD</p>\r\n</body>\r\n",
             Entry({"中文", "<p>内容</p>"})},
            {"undeclared.html", "<html>\r\n<head>\r\n" + gbkTitle + "</head>\r\n",
             Entry({undeclared})},
            // How a declaration is found.
            declaring("case-and-blanks.html", "<META CHARSET = ' GB2312\t' >"),
            declaring("unknown-first.html", "<meta charset=\"x-nothing\"><meta charset=gbk>"),
            declaring("metadata.html", "<metadata charset=gbk>"),
            declaring("in-comment.html", "<!-- <meta charset=\"gbk\"> -->"),
            declaring("spans-lines.html", "<meta\r\n  charset\r\n=\r\n\"gbk\"\r\n>"),
            declaring("unquoted.html", "<meta charset=x-gbk/>"),
            declaring("later-charset.html",
                      "<meta name=\"charset\" content=\"x\" charset=\"gbk\">"),
            declaring("open-quote.html", "<meta charset=\" gbk >"),
            falling("quote-to-next-tag.html", "<meta charset=\"gbk"),
            falling("first-charset-only.html",
                    "<meta content=\"text/html; charset=nothing\" charset=\"gbk\">"),
            falling("too-late.html", "<!--" + std::string(1020, ' ') + "--><meta charset=gbk>"),
            falling("cut-at-1024.html", std::string(1010, ' ') + "<meta charset=\"gbk\">"),
            falling("no-equals.html", "<meta charset \"gbk\">"),
            // A mark decides before any declaration.
            {"marked.html", "\xEF\xBB\xBF<meta charset=\"gbk\">\r\n<title>中文</title>\r\n",
             Entry({"中文"})},
            // The other encodings of the table.
            {"utf16-label.html", "<meta charset=\"utf-16le\">\r\n<title>中文</title>\r\n",
             Entry({"中文"})},
            {"latin1.html", "<meta charset=\"iso-8859-1\">\r\n<title>\xC9t\xE9</title>\r\n",
             Entry({"Été"})},
            {"sjis.html", "<meta charset=\"shift_jis\">\r\n<title>\x93\xFA\x96\x7B</title>\r\n",
             Entry({"日本"})},
            {"big5.html", "<meta charset=\"big5\">\r\n<title>\xA4\xA4\xA4\xE5</title>\r\n",
             Entry({"中文"})},
            {"euc-kr.html", "<meta charset=\"euc-kr\">\r\n<title>\xC7\xD1\xB1\xB9</title>\r\n",
             Entry({"한국"})},
#ifndef _WIN32
            // Windows may lack GB18030 (wine does); the page is then read in the code page.
            {"gb18030.html", "<meta charset=\"gb18030\">\r\n<title>\x81\x30\x81\x30</title>\r\n",
             Entry({"\xC2\x80"})},
#endif
        };
        pages.push_back(LinksTo(pages));
        Workspace workspace;
        std::vector<std::string> entries = WritePages(workspace, "site", pages);

        CommandResult result = workspace.Convert("site", {"--encoding", fallback});

        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        ExpectEntries(workspace.Dictionary(), entries);
    }
}

// Where the platform lacks a declared encoding (wine has no GB18030), its pages are read in the
// code page as before, and one warning says so for the whole run.
TEST(PageTest, ADeclaredEncodingThePlatformLacksFallsBackWithOneWarning) {
    const std::string page = "<meta charset=\"gb18030\">\r\n<title>\xD6\xD0</title>\r\n";
    Workspace workspace;
    workspace.WriteFile("site/a.html", page);
    workspace.WriteFile("site/b.html", page);

    CommandResult result = workspace.Convert("site", {"--encoding", "1252"});

    EXPECT_EQ(result.status, 0);
    platform::CodePage gb18030;
    if (platform::findCodePage("GB18030", gb18030)) {
        EXPECT_EQ(result.err, "");
        ExpectEntries(workspace.Dictionary(), {Entry({"中"}), Entry({"中"})});
        return;
    }
    std::vector<std::string> warnings = SplitLines(result.err);
    ASSERT_EQ(warnings.size(), 1u) << result.err;
    platform::CodePage fallback;
    ASSERT_TRUE(platform::findCodePage("1252", fallback));
    EXPECT_EQ(warnings[0],
              WarningLine(Say("本系统不支持网页声明的编码 GB18030，这类网页改按 ",
                              "This system lacks the encoding GB18030 that pages declare; such "
                              "pages are read as ") +
                          fallback.name + Say(" 读取：", ": ") + workspace.Shown("site/a.html")));
    EXPECT_NE(result.out.find(Say("不支持的网页编码 1 个", "page encodings not available: 1")),
              std::string::npos)
        << result.out;
    ExpectEntries(workspace.Dictionary(), {Entry({"ÖÐ"}), Entry({"ÖÐ"})});
}

// Bytes that are not valid in a page's encoding become U+FFFD, one for each maximal invalid
// sequence, as browsers read them.
TEST(PageTest, InvalidBytesBecomeOneReplacementPerInvalidSequence) {
    std::vector<PageCase> pages = {
        {"utf8.html",
         "<meta charset=\"utf-8\">\n<body>\n<p>\xF1\x82"
         "A</p>\n<p>\xE0\x80|\xED\xA0\x80|\xF0\x9F\x98|\xC3</p>\n<p>\xF0\x9F\x98\x80</p>\n",
         Entry({"utf8",
                "<p>\xEF\xBF\xBD"
                "A</p>",
                "<p>\xEF\xBF\xBD\xEF\xBF\xBD|\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD|\xEF\xBF\xBD|"
                "\xEF\xBF\xBD</p>",
                "<p>😀</p>"})},
        {"gbk.html", "<meta charset=\"gbk\">\n<body>\n<p>\xD6<\xD6\xFF\xD6\xD0</p>\n<p>\xD6\n",
         Entry({"gbk", "<p>\xEF\xBF\xBD<\xEF\xBF\xBD中</p>", "<p>\xEF\xBF\xBD"})},
        {"sjis.html", "<meta charset=\"shift_jis\">\n<body>\n<p>\x81 \x93\xFA</p>\n",
         Entry({"sjis", "<p>\xEF\xBF\xBD \xE6\x97\xA5</p>"})},
    };
    Workspace workspace;
    std::vector<std::string> entries = WritePages(workspace, "site", pages);

    CommandResult result = workspace.Convert("site", {"--encoding", "1252"});

    EXPECT_EQ(result.status, 0);
    ExpectEntries(workspace.Dictionary(), entries);
}

// With --keep-styles the head's style sheets come along: its stylesheet links, with their hrefs
// naming files of the data folder, and its <style> blocks, after the headwords and before the
// body. Without it the entries are as they were.
TEST(PageTest, KeepStylesBringsTheHeadsStyleSheetsAlong) {
    const std::string sphinx =
        "<!DOCTYPE html>\n"
        "<html lang=\"en\">\n"
        "  <head>\n"
        "    <meta charset=\"utf-8\" />\n"
        "    <link rel=\"stylesheet\" type=\"text/css\" href=\"_static/pygments.css\" />\n"
        "    <LINK REL=StyleSheet HREF=\"../_static/basic.css?v=1\" />\n"
        "    <link rel=\"stylesheet\" href=\"https://example.org/site.css\" />\n"
        "    <link rel=\"icon\" href=\"_static/favicon.png\" />\n"
        "    <style>\n"
        "      body { color: black; }\n"
        "\n"
        "      pre { margin: 0; }\n"
        "    </style>\n"
        "    <STYLE type=\"text/css\">p { }</STYLE>\n"
        "    <title>License &#8212; Python 3.11 documentation</title>\n"
        "    <styles>not a block</styles>\n"
        "    <style\n"
        "    </head><body>\n"
        "    <p>text</p>\n"
        "  </body>\n"
        "</html>\n";
    struct StyledPage {
        PageCase page;
        std::vector<std::string> styles;
    };
    std::vector<StyledPage> styled = {
        {{"license.html", sphinx,
          Entry({"License — Python 3.11 documentation", "    <p>text</p>"})},
         {"    <link rel=\"stylesheet\" type=\"text/css\" href=\"pygments.css\" />",
          "    <LINK REL=StyleSheet HREF=\"basic.css\" />",
          "    <link rel=\"stylesheet\" href=\"https://example.org/site.css\" />", "    <style>",
          "      body { color: black; }", "      pre { margin: 0; }", "    </style>",
          "    <STYLE type=\"text/css\">p { }</STYLE>"}},
        {{"one-line.html",
          "<title>One</title><link rel=\"stylesheet\" href=\"css/one.css\"></head><body><p>x</p>"
          "</body>",
          Entry({"One", "<p>x</p>"})},
         {"<title>One</title><link rel=\"stylesheet\" href=\"one.css\"></head><body><p>x</p>"
          "</body>"}},
        {{"untitled.html", "<style>\r\n</>\r\na {\r}\r\n</style>\r\n<body>\r\n<p>y</p>\r\n",
          Entry({"untitled", "<p>y</p>"})},
         {"<style>", "a { }", "</style>"}},
        {{"no-body.html", "<style>a { }</style>\r\n<title>NoBody</title>\r\n", Entry({"NoBody"})},
         {"<style>a { }</style>"}},
    };
    Workspace workspace;
    std::vector<PageCase> plain, withStyles;
    for (const StyledPage& page : styled) {
        plain.push_back(page.page);
        PageCase kept = page.page;
        // The style lines go right after the headword, the entry's first line.
        std::size_t afterHeadword = kept.entry.find("\r\n") + 2;
        std::string styles;
        for (const std::string& line : page.styles)
            styles += line + "\r\n";
        kept.entry.insert(afterHeadword, styles);
        withStyles.push_back(kept);
    }
    std::vector<std::string> plainEntries = WritePages(workspace, "site", plain);
    std::vector<std::string> styledEntries = WritePages(workspace, "site", withStyles);

    CommandResult result = workspace.Convert("site");
    EXPECT_EQ(result.status, 0);
    ExpectEntries(workspace.Dictionary(), plainEntries);

    result = workspace.Convert("site", {"--keep-styles"});
    EXPECT_EQ(result.status, 0);
    ExpectEntries(workspace.Dictionary(), styledEntries);
}

// The title lookup reads a linked page exactly as the converter does, so odd bytes cannot make
// a link and its target's headword disagree.
TEST(PageTest, LinksAgreeWithHeadwordsOnPagesWithOddBytes) {
    std::vector<PageCase> pages = {
        {"eof-mark.html", "\x1A\r\n<title>Sub\x1Astitute</title>\r\n", Entry({"Sub\x1Astitute"})},
        {"lone-cr.html", "<p>\r<title>One\rTwo</title>\r\n", Entry({"One Two"})},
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
TEST(PageTest, PagesWithoutAMarkAreReadInTheSystemCodePage) {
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
