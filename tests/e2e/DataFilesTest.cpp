// The files of the data folder as sites saved by mirroring tools have them: names that readers
// and Windows cannot take, style sheets that name their pictures and fonts from their own folder,
// files that pages name but the tree lacks, and files that no page uses.
#include "frontend/DictionaryTap.h"
#include "frontend/RunDictionary.h"
#include "platform/FileSystem.h"
#include "tests/FaultyFileSystem.h"
#include "tests/MdxFileReader.h"
#include "tests/e2e/Fixture.h"

namespace folion::e2e {
namespace {

using test::FaultyFileSystem;
using test::MdxFileContents;
using test::OsErrors;
using test::ReadMdxFile;

// The files of mdxData/NAME.mdd by name, without the leading "\".
std::map<std::string, std::string> MddFiles(const Workspace& workspace, const std::string& name) {
    MdxFileContents mdd = ReadMdxFile(workspace.Native("mdxData/" + name + ".mdd"));
    EXPECT_TRUE(mdd.ok);
    std::map<std::string, std::string> files;
    for (std::size_t i = 0; i < mdd.keys.size(); ++i)
        files[FromUtf16Le(mdd.keys[i]).substr(1)] = mdd.records[i];
    return files;
}

// The entry whose headword is `headword`.
std::string EntryOf(const Workspace& workspace, std::string_view headword) {
    for (const std::string& entry : SplitEntries(workspace.Dictionary())) {
        if (FirstHeadword(entry) == headword) return entry;
    }
    ADD_FAILURE() << "no entry " << headword;
    return {};
}

// The values of `attribute="..."` (or of url(...) for "url") in `text`, in order.
std::vector<std::string> Values(const std::string& text, const std::string& attribute) {
    std::string open = attribute == "url" ? "url(" : attribute + "=\"";
    char close = attribute == "url" ? ')' : '"';
    std::vector<std::string> values;
    for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at)) {
        at += open.size();
        std::size_t end = text.find(close, at);
        if (end == std::string::npos) break;
        values.push_back(text.substr(at, end - at));
    }
    return values;
}

std::string DataFileMissing(const Workspace& workspace, const std::string& from,
                            const std::string& value, const std::string& lookedFor) {
    return WarningLine(Say("数据文件不存在：" + workspace.Shown(from) + " 中的 \"" + value +
                               "\"（" + workspace.Shown(lookedFor) + "）",
                           "Data file missing: \"" + value + "\" in " + workspace.Shown(from) +
                               " (" + workspace.Shown(lookedFor) + ")"));
}

#ifndef _WIN32

// A name with "?" or "#" is a query or a fragment to a reader, and neither these nor what Windows
// refuses can lie in a data folder that is packed or copied on Windows: each such character is
// "_" there, a device name gets "_" after its stem, and names that then collide are numbered as
// any other. The pages name each file by its data name, whether they write the name %-escaped
// (as wget -k does) or with its query as it is; a name already safe stays as it is. (Windows
// itself cannot make such files.)
TEST(DataFilesTest, DataNamesAreNamesEveryReaderAndWindowsCanHold) {
    Workspace workspace;
    workspace.Write({
        {"site/img/logo.png?v=2", "logo"},
        {"site/img/h#c.png", "hash"},
        {"site/img/a:b*c.png", "colon"},
        {"site/img/q\"<t>|p.png", "quote"},
        {"site/img/ctl\x01.png", "control"},
        {"site/img/trail.", "dot"},
        {"site/img/blank ", "blank"},
        {"site/img/CON", "con"},
        {"site/img/nul.tar.gz", "nul"},
        {"site/img/Com1.png", "com1"},
        {"site/img/sp ace.png", "space"},
        {"site/img/100%.png", "percent"},
        // "?" lists before "_": the safe name that comes second is numbered, unless it holds
        // the same bytes.
        {"site/img/x?1.png", "one"},
        {"site/img/x_1.png", "two"},
        {"site/img/y?1.png", "same"},
        {"site/img/y_1.png", "same"},
        {"site/index.html",
         "<title>Names</title>\r\n<body>\r\n"
         "<img src=\"img/logo.png%3Fv=2\"><img src=\"img/logo.png?v=2\"><img "
         "src=\"img/h%23c.png\">\r\n"
         "<img src=\"img/a:b*c.png\"><img src=\"img/q%22%3Ct%3E%7Cp.png\"><img "
         "src=\"img/ctl%01.png\">\r\n"
         "<a href=\"img/trail.\">1</a><a href=\"img/blank%20\">2</a><a href=\"img/CON\">3</a>\r\n"
         "<a href=\"img/nul.tar.gz\">4</a><img src=\"img/Com1.png\"><img "
         "src=\"img/sp%20ace.png\"><img src=\"img/100%.png\">\r\n"
         "<img src=\"img/x%3F1.png\"><img src=\"img/x_1.png\"><img src=\"img/y%3F1.png\"><img "
         "src=\"img/y_1.png\">\r\n"},
    });

    CommandResult result = workspace.Convert("site", {"-v"});

    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, Summary(workspace, 1, 1, 15,
                                  Problems({{"改名的数据文件", "data files renamed", 1}})));
    EXPECT_EQ(result.err,
              WarningLine(Say("数据文件夹中已有同名的不同文件，改名为 \"x_1~2.png\"：",
                              "Renamed \"x_1~2.png\" in the data folder, which holds another "
                              "file of its name: ") +
                          workspace.Shown("site/img/x_1.png")) +
                  "\n");
    EXPECT_EQ(
        workspace.Dictionary(),
        Entry({"Names", "<img src=\"logo.png_v=2\"><img src=\"logo.png_v=2\"><img src=\"h_c.png\">",
               "<img src=\"a_b_c.png\"><img src=\"q__t__p.png\"><img src=\"ctl_.png\">",
               "<a href=\"trail_\">1</a><a href=\"blank_\">2</a><a href=\"CON_\">3</a>",
               "<a href=\"nul_.tar.gz\">4</a><img src=\"Com1_.png\"><img src=\"sp "
               "ace.png\"><img src=\"100%.png\">",
               "<img src=\"x_1.png\"><img src=\"x_1~2.png\"><img src=\"y_1.png\"><img "
               "src=\"y_1.png\">"}));
    EXPECT_EQ(workspace.DataFiles(), (std::map<std::string, std::string>{
                                         {"logo.png_v=2", "logo"},
                                         {"h_c.png", "hash"},
                                         {"a_b_c.png", "colon"},
                                         {"q__t__p.png", "quote"},
                                         {"ctl_.png", "control"},
                                         {"trail_", "dot"},
                                         {"blank_", "blank"},
                                         {"CON_", "con"},
                                         {"nul_.tar.gz", "nul"},
                                         {"Com1_.png", "com1"},
                                         {"sp ace.png", "space"},
                                         {"100%.png", "percent"},
                                         {"x_1.png", "one"},
                                         {"x_1~2.png", "two"},
                                         {"y_1.png", "same"},
                                     }));
}

#endif  // _WIN32

// A src value, or a link to a file that is not a page, that names no file of the tree is a
// problem of its own kind, listed with its page under -v; what is written stays the bare name.
// A value that names a page or a file of the tree is no such problem.
TEST(DataFilesTest, MissingDataFilesAreReportedWithTheirPage) {
    Workspace workspace;
    workspace.Write({
        {"outside.png", "outside the tree"},
        {"site/img/here.png", "here"},
        {"site/frame.html", "<title>Frame</title>\r\n"},
        {"site/index.html",
         "<title>Index</title>\r\n<body>\r\n"
         "<img src=\"img/gone.png\"><img src=\"img/here.png?v=1\"><img src=\"../outside.png\">\r\n"
         "<a href=\"docs/gone.pdf#p2\">pdf</a> <iframe src=\"frame.html\"></iframe>\r\n"
         "<a href=\"gone.html\">page</a> <img src=\"https://example.com/gone.png\">\r\n"},
    });
    const std::string entry =
        Entry({"Index", "<img src=\"gone.png\"><img src=\"here.png\"><img src=\"outside.png\">",
               "<a href=\"gone.pdf\">pdf</a> <iframe src=\"frame.html\"></iframe>",
               "<a href=\"entry://None\">page</a> <img src=\"https://example.com/gone.png\">"});
    const std::string problems = Problems({{"指向不存在网页的链接", "links to missing pages", 1},
                                           {"缺少的数据文件", "missing data files", 3}},
                                          true);

    CommandResult plain = workspace.Convert("site");
    CommandResult verbose = workspace.Convert("site", {"-v"});

    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.err, "");
    EXPECT_EQ(plain.out, Summary(workspace, 2, 2, 1, problems));
    EXPECT_EQ(EntryOf(workspace, "Index"), entry);
    EXPECT_EQ(verbose.status, 0);
    std::string page = "site/index.html";
    EXPECT_EQ(
        SplitLines(verbose.err),
        (std::vector<std::string>{
            DataFileMissing(workspace, page, "img/gone.png", "site/img/gone.png"),
            DataFileMissing(workspace, page, "../outside.png", "outside.png"),
            DataFileMissing(workspace, page, "docs/gone.pdf#p2", "site/docs/gone.pdf"),
            WarningLine(Say("链接的网页不存在：" + workspace.Shown(page) + " 中的 \"gone.html\"（" +
                                workspace.Shown("site/gone.html") + "）",
                            "Linked page missing: \"gone.html\" in " + workspace.Shown(page) +
                                " (" + workspace.Shown("site/gone.html") + ")")),
        }));
}

// A style sheet in a subfolder, whose url(...) values name pictures one and two folders up, a
// picture renamed in the data folder, a fragment of a picture, the site's root, and a picture the
// tree lacks; it @imports a sheet that @imports another.
const Tree kStyledSite = {
    {"site/css/sub/theme.css",
     "@import \"base.css\";\n"
     "/* url(commented.png) */\n"
     "body { background: url(../img/one-up.png) }\n"
     "h1 { background-image: url( '../../img/two-up.png' ) }\n"
     "h2 { background: URL(\"../../img/bg.png\") }\n"
     ".icon { background: url(../../img/icons.svg#home) }\n"
     ".gone { background: url(gone.png) }\n"
     ".data { background: url(data:image/png;base64,AAAA) }\n"
     ".web { background: url(https://example.com/x.png) }\n"
     ".root { background: url(/img/two-up.png) }\n"
     ".space { background: url(../../img/sp%20ace.png) }\n"},
    {"site/css/sub/base.css",
     "@import url(reset.css);\np { background: url(\"../../img/two-up.png\") }\n"},
    {"site/css/sub/reset.css", "html { background: url('../../img/dot.png') }\n"},
    {"site/css/bg.png", "css bg"},
    {"site/css/img/one-up.png", "one"},
    {"site/img/two-up.png", "two"},
    {"site/img/bg.png", "img bg"},
    {"site/img/icons.svg", "<svg/>"},
    {"site/img/sp ace.png", "space"},
    {"site/img/dot.png", "dot"},
    {"site/img/block.png", "block"},
    {"site/img/attribute.png", "attribute"},
    {"site/page.html",
     "<html><head><title>Styled</title>\r\n"
     "<link rel=\"stylesheet\" href=\"css/sub/theme.css\">\r\n"
     "<style>\r\n"
     ".b { background: url(img/block.png) } /* url(img/gone.png)\r\n"
     "*/ .c { background: url(\"img/gone.png\") }\r\n"
     "</style>\r\n"
     "</head><body>\r\n"
     "<div style=\"background: url(img/attribute.png)\">x</div>\r\n"
     "<div style=\"background-image: url(&quot;img/two-up.png&quot;)\">y</div>\r\n"
     "<p style=\"color: red\"><img src=\"img/dot.png\" style=\"border: 0\"></p>\r\n"
     "</body></html>\r\n"},
};

// With --keep-styles, the style sheets in the data folder, the kept <style> blocks and the style
// attributes name the files they refer to by their data names, looked up from where each lies
// with the tries of a link; a value that names no file of the tree stays as written and is
// reported. Without it, the sheets are copied byte for byte and the pages are as they were.
TEST(DataFilesTest, KeptStyleSheetsNameTheirFilesByTheirDataNames) {
    Workspace workspace;
    workspace.Write(kStyledSite);

    CommandResult result = workspace.Convert("site", {"--keep-styles", "-v"});
    std::map<std::string, std::string> data = workspace.DataFiles();
    // Of the two bg.png, the first the walk meets keeps the name: css/ lists before img/ (on
    // Windows the file system's order decides).
    bool imgFirst = data.at("bg.png") == "img bg";
#ifndef _WIN32
    EXPECT_FALSE(imgFirst);
#endif
    std::string imgBg = imgFirst ? "bg.png" : "bg~2.png";

    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, Summary(workspace, 1, 1, 12,
                                  Problems({{"改名的数据文件", "data files renamed", 1},
                                            {"缺少的数据文件", "missing data files", 2}}),
                                  1));
    EXPECT_EQ(Sorted(SplitLines(result.err)),
              Sorted({
                  WarningLine(Say("数据文件夹中已有同名的不同文件，改名为 \"bg~2.png\"：",
                                  "Renamed \"bg~2.png\" in the data folder, which holds another "
                                  "file of its name: ") +
                              workspace.Shown(imgFirst ? "site/css/bg.png" : "site/img/bg.png")),
                  DataFileMissing(workspace, "site/css/sub/theme.css", "gone.png",
                                  "site/css/sub/gone.png"),
                  DataFileMissing(workspace, "site/page.html", "img/gone.png", "site/img/gone.png"),
              }));
    EXPECT_EQ(data["theme.css"],
              "@import url(\"base.css\");\n"
              "/* url(commented.png) */\n"
              "body { background: url(one-up.png) }\n"
              "h1 { background-image: url( 'two-up.png' ) }\n"
              "h2 { background: URL(\"" +
                  imgBg +
                  "\") }\n"
                  ".icon { background: url(icons.svg#home) }\n"
                  ".gone { background: url(gone.png) }\n"
                  ".data { background: url(data:image/png;base64,AAAA) }\n"
                  ".web { background: url(https://example.com/x.png) }\n"
                  ".root { background: url(two-up.png) }\n"
                  ".space { background: url(sp\\ ace.png) }\n");
    EXPECT_EQ(data["base.css"], "@import url(reset.css);\np { background: url(\"two-up.png\") }\n");
    EXPECT_EQ(data["reset.css"], "html { background: url('dot.png') }\n");
    EXPECT_EQ(data[imgBg], "img bg");
    EXPECT_EQ(workspace.Dictionary(),
              Entry({"Styled", "<link rel=\"stylesheet\" href=\"theme.css\">", "<style>",
                     ".b { background: url(block.png) } /* url(img/gone.png)",
                     "*/ .c { background: url(\"img/gone.png\") }", "</style>",
                     "<div style=\"background: url(attribute.png)\">x</div>",
                     "<div style=\"background-image: url(&quot;two-up.png&quot;)\">y</div>",
                     "<p style=\"color: red\"><img src=\"dot.png\" style=\"border: 0\"></p>"}));

    result = workspace.Convert("site");

    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out,
              Summary(workspace, 1, 1, 12,
                      Problems({{"改名的数据文件", "data files renamed", 1}}, true), 11));
    data = workspace.DataFiles();
    for (const auto& [path, bytes] : kStyledSite) {
        if (path.ends_with(".css")) {
            EXPECT_EQ(data[path.substr(path.rfind('/') + 1)], bytes) << path;
        }
    }
    EXPECT_EQ(workspace.Dictionary(),
              Entry({"Styled", "<div style=\"background: url(img/attribute.png)\">x</div>",
                     "<div style=\"background-image: url(&quot;img/two-up.png&quot;)\">y</div>",
                     "<p style=\"color: red\"><img src=\"dot.png\" style=\"border: 0\"></p>"}));
}

// Style sheets with the same name and bytes share a copy only when their references come to the
// same files; a sheet in an encoding other than UTF-8 gets the characters of a name beyond ASCII
// as CSS escapes; a file that a kept style sheet link names is a style sheet whatever its name.
TEST(DataFilesTest, StyleSheetsAreCopiesOfTheirOwn) {
    Workspace workspace;
    workspace.Write({
        {"site/a/p.png", "A"},
        {"site/a/s.css", "x { background: url(p.png) }"},
        {"site/b/p.png", "B"},
        {"site/b/s.css", "x { background: url(p.png) }"},
        {"site/c/p.png", "A"},
        {"site/c/s.css", "x { background: url(p.png) }"},
        {"site/gbk/\xE5\x9B\xBE.png", "picture"},
        {"site/gbk/g.css", "@charset \"GBK\";\nx { background: url(\xCD\xBC.png) } /* \xCD\xBC */"},
        {"site/theme", "y { background: url(c/p.png) }"},
        // Beside the last style sheet link, an icon and a script that hold CSS-like bytes: not
        // style sheets.
        {"site/icon.png", "url(a/p.png)"},
        {"site/s.js", "x = 'url(a/p.png)'"},
        {"site/index.html",
         "<title>Sheets</title>\r\n"
         "<link rel=\"stylesheet\" href=\"a/s.css\"><link rel=\"stylesheet\" href=\"b/s.css\">\r\n"
         "<link rel=\"stylesheet\" href=\"c/s.css\"><link rel=\"stylesheet\" "
         "href=\"gbk/g.css\">\r\n"
         "<link rel=\"icon\" href=\"icon.png\"><script src=\"s.js\"></script><link "
         "rel=\"stylesheet\" href=\"theme\">\r\n"},
    });

    CommandResult result = workspace.Convert("site", {"--keep-styles", "--mdx", "-q"});

    EXPECT_EQ(result.status, 0) << result.err;
    std::map<std::string, std::string> data = workspace.DataFiles();
    EXPECT_EQ(data.size(), 9u);
    // The .mdd is the data folder as the run left it, the sheet rewritten after the plan too.
    EXPECT_EQ(MddFiles(workspace, "site"), data);
    // The first folder the walk meets keeps the plain names (on Windows the file system's order
    // decides which): each sheet's copy names the picture of its own folder, and the sheets of
    // a/ and c/, whose pictures share a copy, share theirs.
    std::vector<std::string> links = Values(EntryOf(workspace, "Sheets"), "href");
    ASSERT_EQ(links.size(), 6u);
    links.erase(links.begin() + 4);  // icon.png
    for (std::size_t i : {0, 1, 2, 4}) {
        std::vector<std::string> urls = Values(data[links[i]], "url");
        ASSERT_EQ(urls.size(), 1u) << links[i];
        EXPECT_EQ(data[urls[0]], i == 1 ? "B" : "A") << links[i];
    }
    EXPECT_EQ(links[0], links[2]);
    EXPECT_NE(links[0], links[1]);
    EXPECT_EQ(links[3], "g.css");
    EXPECT_EQ(data["g.css"],
              "@charset \"GBK\";\nx { background: url(\\0056fe.png) } /* \xCD\xBC */");
    EXPECT_EQ(data["\xE5\x9B\xBE.png"], "picture");
    EXPECT_EQ(links[4], "theme");
    EXPECT_EQ(data["icon.png"], "url(a/p.png)");
    EXPECT_EQ(data["s.js"], "x = 'url(a/p.png)'");
#ifndef _WIN32
    EXPECT_EQ(links, (std::vector<std::string>{"s.css", "s~2.css", "s.css", "g.css", "theme"}));
    EXPECT_EQ(data["s~2.css"], "x { background: url(p~2.png) }");
#endif
}

// The .mdd is packed while the run copies, from the plan it hands over before converting: a
// rewritten style sheet is packed from its copy, not from the sheet in the tree, even when both
// are of one size, and the blocks written along the run are taken.
TEST(DataFilesTest, TheMddPackedAlongTheRunHoldsTheRewrittenSheets) {
    Workspace workspace;
    workspace.Write({
        {"site/a/ab.png", "1"},
        {"site/css/x/ab.png", "2"},
        {"site/css/s.css", "i { background: url(x/ab.png) }"},
        {"site/index.html",
         "<title>Home</title>\r\n<link rel=\"stylesheet\" href=\"css/s.css\">\r\n"},
    });
    for (bool usedFilesOnly : {false, true}) {
        SCOPED_TRACE(usedFilesOnly);
        ConversionListener quiet;
        DictionaryTap tap;
        CConversionRun run(quiet, {.keepStyles = true, .usedFilesOnly = usedFilesOnly});
        run.SetOutputTap(&tap);
        RunResult result = run.Run(WideText(Utf16(workspace.Typed("site"))));
        ASSERT_EQ(result.outcome, RunOutcome::Done);
        RunDictionary made = DictionaryOfRun(result);
        mdx::BuildListener listener;
        mdx::DictionaryResult built = tap.Build(
            {made.sourceText, made.dataFolder, made.outputFolder, made.name, made.title, {}},
            listener);

        ASSERT_TRUE(built.built);
        EXPECT_TRUE(built.dataPackedAlong);
        std::map<std::string, std::string> data = workspace.DataFiles();
        // Where the walk meets css/ first (on Windows, the file system's order decides), its
        // picture keeps the plain name, and the copy is shorter than the sheet.
        std::string picture =
            data.count("ab.png") && data.at("ab.png") == "2" ? "ab.png" : "ab~2.png";
#ifndef _WIN32
        EXPECT_EQ(picture, "ab~2.png");
#endif
        EXPECT_EQ(data["s.css"], "i { background: url(" + picture + ") }");
        EXPECT_EQ(MddFiles(workspace, "site"), data);
    }
}

// A rewritten style sheet that cannot be written is reported as a copy that failed; the older
// copy stays, and the .mdd holds what the data folder holds.
TEST(DataFilesTest, AStyleSheetThatCannotBeWrittenKeepsItsOlderCopy) {
    Workspace workspace;
    workspace.Write({
        {"site/css/s.css", "i { background: url(../img/a.png) }"},
        {"site/img/a.png", "png"},
        {"site/index.html",
         "<title>Home</title>\r\n<link rel=\"stylesheet\" href=\"css/s.css\">\r\n"},
        {"mdxData/data/s.css", "an older copy"},
    });
    FaultyFileSystem faulty;
    faulty.FailRename(u"\\data\\s.css", OsErrors::kAccessDenied);
    CommandResult result;
    {
        platform::ScopedFileSystem scope(faulty);
        result = workspace.Convert("site", {"--keep-styles", "--mdx", "-q"});
    }

    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(
        result.err,
        ErrorLine(Say("无法复制文件：" + workspace.Shown("site/css/s.css") + "（拒绝访问）",
                      "Cannot copy " + workspace.Shown("site/css/s.css") + " (access denied)")) +
            "\n");
    std::map<std::string, std::string> data = workspace.DataFiles();
    EXPECT_EQ(data,
              (std::map<std::string, std::string>{{"a.png", "png"}, {"s.css", "an older copy"}}));
    EXPECT_EQ(MddFiles(workspace, "site"), data);
}

// A tree as mirroring tools save it: beside the pages and what they use, the tool's cache and
// log, backups, page sources, and a style sheet no page keeps. Every run says how many files no
// page uses; --used-files-only copies and packs only the others: what src values, links and kept
// style sheets name, and what those sheets name in turn. The entries are the same either way.
const Tree kMirroredSite = {
    {"site/index.html",
     "<title>Home</title>\r\n<link rel=\"stylesheet\" href=\"css/site.css\">\r\n<body>\r\n"
     "<img src=\"img/used.png\"> <a href=\"files/doc.pdf\">doc</a> <a "
     "href=\"other.html\">o</a>\r\n"},
    {"site/other.html", "<title>Other</title>\r\n<body>\r\n<img src=\"copy/shared.png\">\r\n"},
    {"site/css/site.css", "@import \"fonts.css\";\nbody { background: url(../img/bg.png) }\n"},
    {"site/css/fonts.css", "@font-face { src: url(font.woff) }\n"},
    {"site/css/font.woff", "font"},
    {"site/css/unused.css", "x { background: url(../img/only-unused.png) }\n"},
    {"site/img/used.png", "used"},
    {"site/img/bg.png", "bg"},
    {"site/img/only-unused.png", "only in an unused sheet"},
    {"site/img/unused.png", "unused"},
    {"site/img/shared.png", "shared"},
    {"site/copy/shared.png", "shared"},
    {"site/files/doc.pdf", "pdf"},
    {"site/hts-cache/new.zip", "cache"},
    {"site/hts-log.txt", "log"},
    {"site/index.html.orig", "backup"},
    {"site/_sources/index.txt", "source"},
};

TEST(DataFilesTest, UsedFilesOnlyCopiesAndPacksWhatPagesUse) {
    Workspace workspace;
    workspace.Write(kMirroredSite);
    const std::map<std::string, std::string> used = {
        {"site.css", "@import url(\"fonts.css\");\nbody { background: url(bg.png) }\n"},
        {"fonts.css", "@font-face { src: url(font.woff) }\n"},
        {"font.woff", "font"},
        {"used.png", "used"},
        {"bg.png", "bg"},
        {"shared.png", "shared"},
        {"doc.pdf", "pdf"},
    };

    CommandResult all = workspace.Convert("site", {"--keep-styles", "--mdx"});
    std::string dictionary = workspace.Dictionary();

    EXPECT_EQ(all.status, 0);
    EXPECT_TRUE(all.out.starts_with(Summary(workspace, 2, 2, 14, "", 7))) << all.out;
    EXPECT_EQ(workspace.DataFiles().size(), 14u);
    EXPECT_EQ(MddFiles(workspace, "site").size(), 14u);

    // Run again over the full data folder: the copies no page uses go, a file of the user's stays.
    workspace.WriteFile("mdxData/data/mine.txt", "mine");
    CommandResult only =
        workspace.Convert("site", {"--keep-styles", "--used-files-only", "--mdx", "-v"});

    EXPECT_EQ(only.status, 0);
    EXPECT_EQ(only.err, "");
    EXPECT_TRUE(only.out.starts_with(
        Say("转换完成：网页 2 个，词条 2 条，复制文件 7 个。没有网页用到的文件 7 个，未复制。\n",
            "Done: 2 pages, 2 entries, 7 files copied. 7 files no page uses were left out.\n")))
        << only.out;
    EXPECT_EQ(workspace.Dictionary(), dictionary);
    std::map<std::string, std::string> held = used;
    held["mine.txt"] = "mine";
    EXPECT_EQ(workspace.DataFiles(), held);
    EXPECT_EQ(MddFiles(workspace, "site"), held);

    // Without --keep-styles no style sheet is kept: only what the bodies name is used.
    fs::remove_all(workspace.Native("mdxData"));
    only = workspace.Convert("site", {"--used-files-only"});

    EXPECT_EQ(only.status, 0);
    EXPECT_EQ(workspace.DataFiles(), (std::map<std::string, std::string>{
                                         {"used.png", "used"},
                                         {"shared.png", "shared"},
                                         {"doc.pdf", "pdf"},
                                     }));
}

}  // namespace
}  // namespace folion::e2e
