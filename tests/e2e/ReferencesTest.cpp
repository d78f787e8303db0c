// Links and source references inside body lines: each double-quoted value is rewritten at its
// own place, a local page link to "entry://" + that page's headword, any other local reference
// to the bare file name under which the file lies in the flat data folder; values that point
// outside the tree stay as written, and nothing else on the line changes.
#include <tuple>

#include "tests/e2e/Fixture.h"

namespace folion::e2e {
namespace {

// One line of the page's body and the line that the entry must hold for it. Where both are equal,
// the case checks that the converter leaves the line alone.
struct LineCase {
    std::string line;
    std::string rewritten;
};

// The pages that the links point at, around the page "site/dir/refs.html".
const Tree kTargets = {
    {"site/p.html", "<title>P</title>\r\n"},
    {"site/dir/t.html", "<title>T</title>\r\n"},
    {"site/dir/..x.html", "<title>DotDotX</title>\r\n"},
    {"site/dir/httpd.html", "<title>Httpd</title>\r\n"},
    {"site/dir/q.html", "<title>Say \"hi\" &amp; bye</title>\r\n"},
    {"site/dir/sub/s.html", "<title>S</title>\r\n"},
    {"site/style.css", "css"},
    {"site/img/b.png", "b"},
    {"site/dir/img/a.png", "a"},
};

// Writes the lines as the body of site/dir/refs.html, converts, and checks its entry.
void ExpectRewritten(const std::vector<LineCase>& cases, const char* heading) {
    // The heading is added to each failure reported from here on, since the line numbers in the
    // messages point into this helper and not at the calling test.
    SCOPED_TRACE(heading);
    Workspace workspace;
    workspace.Write(kTargets);
    // The title supplies the headword "Refs", by which the entry is found again below. The case
    // lines start right after the body tag, so the first of them is the entry's first line below
    // its headword.
    std::string page = "<title>Refs</title>\r\n<body>\r\n";
    std::string entry = Lines({"Refs"});
    for (const LineCase& line : cases) {
        // Page and wanted entry grow together, one line each per case and in the same order. The
        // comparison by index below rests on this.
        page += line.line + "\r\n";
        entry += Lines({line.rewritten});
    }
    // The page lies in site/dir, so relative values count from there: "t.html" is site/dir/t.html
    // and "../p.html" is site/p.html. It must be written before the conversion, which also lets a
    // case link to the page itself.
    workspace.WriteFile("site/dir/refs.html", page);

    CommandResult result = workspace.Convert("site");

    // Some cases name pages or files that do not exist, so this also checks that such references
    // do not make the run fail.
    EXPECT_EQ(result.status, 0);
    std::vector<std::string> entries = SplitEntries(workspace.Dictionary());
    // The target pages give entries of their own, so the right one is picked by its first line.
    // The line end is part of the prefix, which keeps a longer headword that begins with "Refs"
    // from matching.
    auto found = std::find_if(entries.begin(), entries.end(),
                              [](const std::string& e) { return e.starts_with("Refs\r\n"); });
    // The iterator is dereferenced next, so the helper must return here when no entry was found. A
    // fatal assertion leaves only this function, not the calling test.
    ASSERT_NE(found, entries.end());
    std::vector<std::string> got = SplitLines(*found);
    std::vector<std::string> want = SplitLines(entry + "</>\r\n");
    // The loop indexes both vectors by the size of one, so unequal sizes must stop here. A line
    // that was dropped or split shows up as a wrong count instead of a run of shifted mismatches.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], want[i]) << "line " << i;
}

TEST(ReferencesTest, LocalPageLinksBecomeEntryLinksInPlace) {
    // Some names only look special: "..x.html" starts with two dots but is no parent folder, and
    // "httpd.html" starts like a scheme but has no colon. The title of q.html holds plain double
    // quotes, which must be written as &quot; in the link, or the value would end after "Say ".
    ExpectRewritten(
        {
            {R"(<a href="t.html">t.html</a>)", R"(<a href="entry://T">t.html</a>)"},
            {R"(<a href="t.html#sec" title="t.html">see t.html</a>)",
             R"(<a href="entry://T#sec" title="t.html">see t.html</a>)"},
            {R"(<a href="t.html?q=1#sec">x</a>)", R"(<a href="entry://T#sec">x</a>)"},
            {R"(<a href="t.html?q=1">x</a>)", R"(<a href="entry://T">x</a>)"},
            {R"(<a href="../p.html">x</a>)", R"(<a href="entry://P">x</a>)"},
            {R"(<a href="..\p.html">x</a>)", R"(<a href="entry://P">x</a>)"},
            {R"(<a href="./sub/../t.html">x</a>)", R"(<a href="entry://T">x</a>)"},
            {R"(<a href="sub//s.html">x</a>)", R"(<a href="entry://S">x</a>)"},
            {R"(<a href="../dir/./sub/s.html#end">x</a>)", R"(<a href="entry://S#end">x</a>)"},
            {R"(<a href="..x.html">x</a>)", R"(<a href="entry://DotDotX">x</a>)"},
            {R"(<a href="httpd.html">x</a>)", R"(<a href="entry://Httpd">x</a>)"},
            {R"(<A HREF="t.html">x</A>)", R"(<A HREF="entry://T">x</A>)"},
            {R"(<a href="refs.html#top">the page itself</a>)",
             R"(<a href="entry://Refs#top">the page itself</a>)"},
            {R"(<a data-href="t.html">x</a>)", R"(<a data-href="entry://T">x</a>)"},
            {R"(<a href="q.html">q</a>)",
             R"(<a href="entry://Say &quot;hi&quot; &amp; bye">q</a>)"},
            {R"(<a href="missing.html#x">m</a>)", R"(<a href="entry://None#x">m</a>)"},
            // Several on a line, each against its own text: a value inside another one is
            // not touched there.
            {R"(<a href="t.html">a</a> <a href="../dir/t.html">b</a> <a href="../p.html">c</a>)",
             R"(<a href="entry://T">a</a> <a href="entry://T">b</a> <a href="entry://P">c</a>)"},
            // A value without its closing quote ends the scan.
            {R"(<a href="t.html">ok</a> <a href="t.html)",
             R"(<a href="entry://T">ok</a> <a href="t.html)"},
        },
        "page links");
}

// Unlike a page link, a link to a data file loses its fragment as well as its query:
// "../style.css?v=3#x" becomes "style.css".
TEST(ReferencesTest, OtherLocalLinksBecomeBareFileNames) {
    // Values that end in a slash or a backslash have no file name to keep, and site/dir/sub and
    // site/img hold no index page to link to, so they stay. "?page=2" stays too, because nothing
    // is left of it once the query is taken off.
    ExpectRewritten(
        {
            {R"(<a href="img/a.png">img/a.png</a>)", R"(<a href="a.png">img/a.png</a>)"},
            {R"(<link href="../style.css?v=3#x" rel="stylesheet">)",
             R"(<link href="style.css" rel="stylesheet">)"},
            {R"(<a href="..\img\b.png">b</a>)", R"(<a href="b.png">b</a>)"},
            {R"(<a href="sub/">folder</a>)", R"(<a href="sub/">folder</a>)"},
            {R"(<a href="../img\">folder</a>)", R"(<a href="../img\">folder</a>)"},
            {R"(<a href="?page=2">next</a>)", R"(<a href="?page=2">next</a>)"},
        },
        "other local links");
}

TEST(ReferencesTest, LinksOutOfTheTreeStayAsWritten) {
    std::vector<LineCase> cases;
    // Several values end in "t.html", a page that does exist beside refs.html. A converter that
    // looked only at the last part of the path would turn them into entry links and fail here.
    // Schemes are given in both letter cases, and drive and share paths with both kinds of slash.
    for (const char* value :
         {"http://example.com/t.html", "HTTPS://example.com/", "mailto:ann@example.com",
          "javascript:void(0)", "data:text/html,t.html", "C:/docs/t.html", "c:\\docs\\t.html",
          "ftp://example.com/a.png", "#top", "#", "//host/t.html", "\\\\host\\share\\t.html", ""}) {
        // The link text is itself the name of an existing page, so a rewrite that strayed outside
        // the quotes would show.
        std::string line = "<a href=\"" + std::string(value) + "\">t.html</a>";
        cases.push_back({line, line});
    }
    // Here the target is a real page, and only the way the attribute is written keeps the line
    // unchanged: single quotes, no quotes, or blanks around the equals sign. The last line opens a
    // value and ends right there, so the scan has to cope with nothing after the quote.
    for (const char* line : {R"(<a href='t.html'>single</a>)", R"(<a href=t.html>bare</a>)",
                             R"(<a href = "t.html">blanks</a>)", R"(<a href=")"}) {
        cases.push_back({line, line});
    }
    // The 13 lines built from values and the 4 given whole share one page, so a reported line
    // number counts through both lists in this order.
    ExpectRewritten(cases, "links out of the tree");
}

// A value in other letters names the file where the file system ignores case (Windows), and
// then becomes the file's own data name; elsewhere it names no file and keeps its bare name.
#ifdef _WIN32
constexpr char kOtherCaseSource[] = R"(<img SRC="a.png">)";
#else
constexpr char kOtherCaseSource[] = R"(<img SRC="A.PNG">)";
#endif

// A source becomes its last path part whether or not the file exists: "pics/http1.png" names
// nothing in the tree and still gives "http1.png". Query and fragment are dropped, as in
// "./img/a.png?v=2", which gives "a.png".
TEST(ReferencesTest, SourcesBecomeBareFileNames) {
    // Attribute names that end in "src", such as data-src and lowsrc, are rewritten too, while
    // srcset is not. The inline data value contains slashes, so cutting it at the last one would
    // destroy the picture. The alt texts and the paragraph repeat a path to show that only the
    // attribute's own value changes.
    ExpectRewritten(
        {
            {R"(<img src="img/a.png" alt="img/a.png">)", R"(<img src="a.png" alt="img/a.png">)"},
            {R"(<img src="../img/b.png">)", R"(<img src="b.png">)"},
            {R"(<img src="..\img\b.png">)", R"(<img src="b.png">)"},
            {R"(<img src="/img/b.png">)", R"(<img src="b.png">)"},
            {R"(<img src="./img/a.png?v=2">)", R"(<img src="a.png">)"},
            {R"(<img src="img/a.png#frag">)", R"(<img src="a.png">)"},
            {R"(<img SRC="IMG/A.PNG">)", kOtherCaseSource},
            {R"(<img src="pics/http1.png">)", R"(<img src="http1.png">)"},
            {R"(<img data-src="x/y.png" lowsrc="x/low.png">)",
             R"(<img data-src="y.png" lowsrc="low.png">)"},
            {R"(<img src="img/a.png"><img src="../img/b.png"><p>img/a.png</p>)",
             R"(<img src="a.png"><img src="b.png"><p>img/a.png</p>)"},
            {R"(<img src="img/a.png"> <img src="img/a.png)",
             R"(<img src="a.png"> <img src="img/a.png)"},
            // Values that stay.
            {R"(<img src="data:image/png;base64,iVBOR/w0+KGgo=">)",
             R"(<img src="data:image/png;base64,iVBOR/w0+KGgo=">)"},
            {R"(<img src="https://example.com/a/b.png">)",
             R"(<img src="https://example.com/a/b.png">)"},
            {R"(<img src="HTTP://example.com/a/b.png">)",
             R"(<img src="HTTP://example.com/a/b.png">)"},
            {R"(<script src="//cdn.example.com/x/y.js"></script>)",
             R"(<script src="//cdn.example.com/x/y.js"></script>)"},
            {R"(<img src="blob:https://example.com/1-2">)",
             R"(<img src="blob:https://example.com/1-2">)"},
            {R"(<img src="../img/">)", R"(<img src="../img/">)"},
            {R"(<img src="?v=1">)", R"(<img src="?v=1">)"},
            {R"(<img src="">)", R"(<img src="">)"},
            {R"(<img src='img/a.png'>)", R"(<img src='img/a.png'>)"},
            {R"(<img srcset="img/a.png 2x">)", R"(<img srcset="img/a.png 2x">)"},
        },
        "sources");
}

// Links and sources are tried in both orders on a line. In the last case the link stays as written
// and the source after it must still be rewritten, so a value left alone must not end the work on
// its line.
TEST(ReferencesTest, ALineWithLinksAndSourcesGetsBothRewritten) {
    ExpectRewritten(
        {
            {R"(<a href="t.html"><img src="img/a.png" alt="t.html"></a>)",
             R"(<a href="entry://T"><img src="a.png" alt="t.html"></a>)"},
            {R"(<img src="../img/b.png"><a href="../p.html#top">p</a>)",
             R"(<img src="b.png"><a href="entry://P#top">p</a>)"},
            {R"(<a href="http://x/"><img src="img/a.png"></a>)",
             R"(<a href="http://x/"><img src="a.png"></a>)"},
        },
        "links and sources");
}

}  // namespace
}  // namespace folion::e2e

namespace folion::e2e {
namespace {

// A saved Sphinx site: its pages name the site's root with "/" ("/license.html",
// "/_images/logo.png"), and folders by their index page ("./", "/about/"). A path that begins
// with "/" is tried from the page's folder, as written and then %-decoded, and then the same
// from the source folder, the site's root; a folder link tries "index.html", then "index.htm",
// at each place in turn.
const Tree kSphinxSite = {
    {"site/index.html", "<title>Home</title>\r\n"},
    {"site/license.html", "<title>License</title>\r\n"},
    {"site/my page.html", "<title>Mine</title>\r\n"},
    {"site/about/index.htm", "<title>About</title>\r\n"},
    {"site/x.png", "root x"},
    {"site/_images/logo.png", "logo"},
    {"site/_static/pygments.css", "css"},
    {"site/.hidden/h.html", "<title>Hidden</title>\r\n"},
    {"site/library/index.html", "<title>Library</title>\r\n"},
    {"site/library/x.png", "library x"},
    {"outside.html", "<title>Outside</title>\r\n"},
    {"site/library/os.html",
     "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\" />\n"
     "<title>os &#8212; Miscellaneous operating system interfaces</title>\n"
     "<link rel=\"stylesheet\" href=\"../_static/pygments.css\" type=\"text/css\" />\n"
     "</head>\n<body>\n"
     "<a href=\"/license.html\">License</a> <a href=\"../index.html\" title=\"Home\">Home</a>\n"
     "<img src=\"/_images/logo.png\" alt=\"Logo\"/> <a href=\"/_static/pygments.css\">css</a>\n"
     "<a href=\"./\">Library</a> <a href=\"/\">Top</a> <a href=\"/about/#team\">About</a>\n"
     "<a href=\"..\">Up</a> <a href=\"../about/.\">About again</a> <a href=\"/none/\">none</a>\n"
     "<a href=\"/my%20page.html\">mine</a> <a href=\"/bugs.html\">Bugs</a>\n"
     "<img src=\"/x.png\"><img src=\"../x.png\"><img src=\"/_images/gone.png\">\n"
     "<a href=\"../../outside.html#top\">out</a> <a href=\"../.hidden/h.html\">hidden</a>\n"
     "</body>\n</html>\n"},
};

TEST(ReferencesTest, RootRelativeAndFolderLinksAsSavedSitesWriteThem) {
    Workspace workspace;
    workspace.Write(kSphinxSite);

    // With -v each problem is also written to the error stream as a line of its own, which the
    // comparison further down needs.
    CommandResult result = workspace.Convert("site", {"-v"});

    EXPECT_EQ(result.status, 0);
    // The six pages are those below site/ without .hidden/h.html, and the four data files are the
    // logo, the style sheet and the two x.png. The links to outside.html and to the hidden page
    // make up the 2 in the third row. "/none/" adds to no row: a folder link without an index page
    // stays as written and is not reported.
    EXPECT_EQ(
        result.out,
        Summary(workspace, 6, 6, 4,
                Problems({{"改名的数据文件", "data files renamed", 1},
                          {"指向不存在网页的链接", "links to missing pages", 1},
                          {"指向词典之外网页的链接", "links to pages outside the dictionary", 2},
                          {"缺少的数据文件", "missing data files", 1}})));
#ifndef _WIN32
    // Which x.png keeps its name depends on the order in which the file system lists.
    std::string page = workspace.Shown("site/library/os.html");
    // Both sides are sorted, so the order of the warnings is free, but an extra, absent or
    // repeated line still fails. For a path that begins with "/" and is found nowhere, the message
    // shows the place in the page's own folder: "/bugs.html" is reported as
    // site/library/bugs.html, although the root was tried as well.
    EXPECT_EQ(
        Sorted(SplitLines(result.err)),
        Sorted({
            WarningLine(Say("链接的网页不存在：" + page + " 中的 \"/bugs.html\"（" +
                                workspace.Shown("site/library/bugs.html") + "）",
                            "Linked page missing: \"/bugs.html\" in " + page + " (" +
                                workspace.Shown("site/library/bugs.html") + ")")),
            WarningLine(Say("链接的网页不在词典中：" + page + " 中的 \"../../outside.html#top\"（" +
                                workspace.Shown("outside.html") + "）",
                            "Linked page outside the dictionary: \"../../outside.html#top\" in " +
                                page + " (" + workspace.Shown("outside.html") + ")")),
            WarningLine(Say("链接的网页不在词典中：" + page + " 中的 \"../.hidden/h.html\"（" +
                                workspace.Shown("site/.hidden/h.html") + "）",
                            "Linked page outside the dictionary: \"../.hidden/h.html\" in " + page +
                                " (" + workspace.Shown("site/.hidden/h.html") + ")")),
            WarningLine(Say("数据文件不存在：" + page + " 中的 \"/_images/gone.png\"（" +
                                workspace.Shown("site/library/_images/gone.png") + "）",
                            "Data file missing: \"/_images/gone.png\" in " + page + " (" +
                                workspace.Shown("site/library/_images/gone.png") + ")")),
            WarningLine(Say("数据文件夹中已有同名的不同文件，改名为 \"x~2.png\"：" +
                                workspace.Shown("site/x.png"),
                            "Renamed \"x~2.png\" in the data folder, which holds another "
                            "file of its name: " +
                                workspace.Shown("site/x.png"))),
        }));
    std::vector<std::string> entries = SplitEntries(workspace.Dictionary());
    // The title is written with &#8212; and the headword holds the dash itself, so the search uses
    // the decoded form.
    auto os = std::find_if(entries.begin(), entries.end(),
                           [](const std::string& e) { return e.starts_with("os — "); });
    ASSERT_NE(os, entries.end());
    EXPECT_EQ(*os,
              Entry({
                  "os — Miscellaneous operating system interfaces",
                  "<a href=\"entry://License\">License</a> <a href=\"entry://Home\" "
                  "title=\"Home\">Home</a>",
                  "<img src=\"logo.png\" alt=\"Logo\"/> <a href=\"pygments.css\">css</a>",
                  // "/" names the page's own folder first, as written.
                  "<a href=\"entry://Library\">Library</a> <a href=\"entry://Library\">Top</a> "
                  "<a href=\"entry://About#team\">About</a>",
                  "<a href=\"entry://Home\">Up</a> <a href=\"entry://About\">About again</a> "
                  "<a href=\"/none/\">none</a>",
                  "<a href=\"entry://Mine\">mine</a> <a href=\"entry://None\">Bugs</a>",
                  // The walk lists library/ before x.png: the later file is renamed.
                  "<img src=\"x.png\"><img src=\"x~2.png\"><img src=\"gone.png\">",
                  "<a href=\"entry://Outside#top\">out</a> <a "
                  "href=\"entry://Hidden\">hidden</a>",
              }));
    // The contents tell which x.png was renamed, which the names alone would not show. Comparing
    // the whole map also proves that the missing gone.png left no file behind.
    EXPECT_EQ(workspace.DataFiles(), (std::map<std::string, std::string>{
                                         {"logo.png", "logo"},
                                         {"pygments.css", "css"},
                                         {"x.png", "library x"},
                                         {"x~2.png", "root x"},
                                     }));
#endif
}

// Pages of one folder share most of their links, and pages of two folders the same values for
// different places: each value names what it names from its own page's folder, and one that
// names nothing is reported on every page that holds it.
TEST(ReferencesTest, EachPageOfEachFolderGetsItsOwnPlacesAndWarnings) {
    Workspace workspace;
    // The pages differ only in their title, so the same four values must lead to different places
    // depending on the folder. The braces are a plain marker that the lambda below replaces.
    const std::string links =
        "<title>{}</title>\r\n<body>\r\n"
        "<a href=\"p.html#x\">p</a> <a href=\"p.html\">p</a> "
        "<img src=\"i.png\"> <a href=\"gone.html#y\">gone</a>\r\n";
    auto page = [&links](std::string title) {
        std::string text = links;
        // The call returns a reference to the local string, but the lambda's deduced return type
        // is a plain std::string, so a copy is handed out. A return type that kept the reference
        // would dangle.
        return text.replace(text.find("{}"), 2, title);
    };
    workspace.Write({
        {"site/a/one.html", page("One")},
        {"site/a/two.html", page("Two")},
        {"site/a/p.html", "<title>A's P</title>\r\n"},
        {"site/a/i.png", "a"},
        {"site/b/three.html", page("Three")},
        {"site/b/p.html", "<title>B's P</title>\r\n"},
        {"site/b/i.png", "b"},
    });

    CommandResult result = workspace.Convert("site", {"-v"});

    EXPECT_EQ(result.status, 0);
    std::vector<std::string> entries = SplitEntries(workspace.Dictionary());
    // Only the first element spells out std::tuple: the list's element type is deduced from it,
    // and the bare braces after it are then converted to that type. Both folders hold an i.png
    // with different contents, so the one from site/b gets the name "i~2.png".
    for (const auto& [title, p, picture] : {std::tuple{"One", "A's P", "i.png"},
                                            {"Two", "A's P", "i.png"},
                                            {"Three", "B's P", "i~2.png"}}) {
        std::string want =
            Entry({title, std::string("<a href=\"entry://") + p + "#x\">p</a> <a href=\"entry://" +
                              p + "\">p</a> <img src=\"" + picture +
                              "\"> <a href=\"entry://None#y\">gone</a>"});
        // Each entry is looked up by its whole text, so the order of the entries in the dictionary
        // does not matter here.
        EXPECT_NE(std::find(entries.begin(), entries.end(), want), entries.end()) << want;
    }
    // Each line that names the missing link adds one, as a bool counts as 0 or 1. One.html and
    // two.html share a folder and a value, so a warning given once per folder would make 2 instead
    // of 3.
    std::size_t missing = 0;
    for (const std::string& line : SplitLines(result.err))
        missing += line.find("gone.html#y") != std::string::npos;
    EXPECT_EQ(missing, 3u) << result.err;
}

}  // namespace
}  // namespace folion::e2e
