// The dictionary build of the command: `folion --mdx` after a run, `folion --pack` of an
// existing mdxData folder, the files read back with the tests' own strict reader, and bad
// source texts, which must leave an earlier dictionary as it was.
#include <algorithm>
#include <functional>
#include <set>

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

// The UTF-8 bytes of U+00A0. As a string_view it has no `+` with std::string, so code that joins
// it to text copies it into a std::string first.
constexpr std::string_view kNbsp = "\xC2\xA0";

// Counts checked below rest on this tree: four pages, one headword with a no-break space, and two
// data files that are not empty. The picture's length is given as 16 because its bytes hold NULs;
// without it the string would end after the first 8 bytes. A later case writes an older copy of
// those same 16 bytes in size, so the two must change together.
const Tree kSite = {
    {"site/index.html", "<title>Fruit & Veg</title>\r\n<body>\r\n<p>start</p>\r\n"},
    // With a UTF-8 mark: pages without one are read in the system's code page.
    {"site/ny.html",
     "\xEF\xBB\xBF<title>New\xC2\xA0York</title>\r\n<body>\r\n<p>Pier `17` and "
     "<code>`x`</code></p>\r\n"
     "<script>var s = `1`;</script>\r\n<img src=\"img/pic.png\">\r\n"},
    {"site/Apple.html", "<title>Apple</title>\r\n<body>\r\n<p>fruit</p>\r\n"},
    {"site/apple2.html", "<title>apple</title>\r\n<body>\r\n<p>again</p>\r\n"},
    {"site/img/pic.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
    {"site/css/style.css", "p { color: red }\n"},
    {"site/empty.txt", ""},
};

// (key, record) pairs, sorted: what a dictionary holds whatever its order.
using Entries = std::multiset<std::pair<std::string, std::string>>;

// The entries of a dictionary source text in UTF-8, as every builder reads them: the first line
// the key, the others the body, joined with CR LF.
Entries SourceEntries(const std::string& text) {
    // A multiset, so that an entry present twice in one dictionary and once in the other makes the
    // comparison fail.
    Entries entries;
    for (const std::string& entry : SplitEntries(text)) {
        std::vector<std::string> lines = SplitLines(entry);
        std::string body;
        // The first and the last line stay out of the body: four lines "a", "b", "c", "</>" give
        // "b\r\nc". Written as `i + 1 < size` the test cannot wrap round for a short list, and a
        // body of no lines comes out empty.
        for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
            std::string line = lines[i];
            // A carriage return left over from the split goes, so CR LF and bare LF sources give
            // equal bodies.
            if (line.ends_with("\r")) line.pop_back();
            // The separator goes before each line but the first, which leaves no line end after
            // the last one, as in the records read back.
            body += (i > 1 ? "\r\n" : "") + line;
        }
        // Needs at least one line in the entry, since front() of an empty vector is undefined.
        std::string key = lines.front();
        if (key.ends_with("\r")) key.pop_back();
        entries.emplace(key, body);
    }
    return entries;
}

// Aliases come out as ordinary pairs, with their link text as the record, so a caller comparing
// with SourceEntries has to add them to the expected side. `records` must hold an element for each
// key, as both are read by the same index.
Entries FileEntries(const MdxFileContents& contents) {
    Entries entries;
    for (std::size_t i = 0; i < contents.keys.size(); ++i)
        entries.emplace(contents.keys[i], contents.records[i]);
    return entries;
}

// Works from left to right and does not look again at what it has put in. `from` must not be
// empty: find would then return `begin` itself and the loop would never move on. For "a\r\nb" with
// CR LF to LF, the match is at 1, "a" and "\n" are appended, and `begin` becomes 3.
std::string Replaced(const std::string& text, std::string_view from, std::string_view to) {
    std::string out;
    std::size_t begin = 0;
    for (std::size_t at; (at = text.find(from, begin)) != std::string::npos;
         begin = at + from.size()) {
        out.append(text, begin, at - begin);
        out.append(to);
    }
    // What follows the last match, or the whole text when there was none. `begin` is at most the
    // size of the text, so this append cannot throw for its position.
    out.append(text, begin);
    return out;
}

// --keys-in-text writes the keys into the source text in its own encoding, with the anchors they
// lead to, and the dictionary of that text is the one --mdx builds.
TEST(DictionaryTest, KeysWrittenIntoTheTextGiveTheSameDictionary) {
    // The headword holds a dash outside ASCII and the ids hold dots, so the links built from them
    // show that both pass through either encoding unchanged.
    const Tree site = {
        // UTF-8 by their own word: every system code page reads them alike.
        {"site/os.html",
         "<meta charset=\"utf-8\"><title>os.path \xE2\x80\x94 Paths</title>\r\n<body>\r\n<p>About "
         "paths.</p>\r\n<dl><dt "
         "id=\"os.path.join\">join</dt><dd>Joins.</dd></dl>\r\n"},
        {"site/sys.html", "<title>sys</title>\r\n<body>\r\n<h2 id=\"argv\">argv</h2>\r\n"},
    };
    // Both encodings of the source text must lead to the same entries, so the expected strings
    // below are written once, in UTF-8.
    for (const char* encoding : {"utf16", "utf8"}) {
        SCOPED_TRACE(encoding);
        Workspace workspace;
        workspace.Write(site);
        std::vector<std::string> options = {"--mdx", "--keys-in-text"};
        if (std::string_view(encoding) == "utf8") options.push_back("--utf8");
        CommandResult result = workspace.Convert("site", options);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.out.find(Say("已把检索词 ", "keys written into the source text")),
                  std::string::npos)
            << result.out;
        // The raw bytes serve for the mark and, when the text is UTF-8 already, for the entries
        // too; the UTF-16 text is read through Dictionary(), which hands it over as UTF-8.
        bool utf8 = std::string_view(encoding) == "utf8";
        std::string bytes = workspace.OutputBytes();
        // Checks both directions at once: the UTF-16 text must begin with its little-endian mark,
        // and the UTF-8 text must not.
        EXPECT_EQ(bytes.starts_with("\xFF\xFE"), !utf8);
        Entries text = SourceEntries(utf8 ? bytes : workspace.Dictionary());
        // The link is the page's headword, a `#` and the element's id. The headword has to be
        // spelled just as in the page's own entry, or the link would lead nowhere.
        EXPECT_TRUE(text.count({"os.path.join",
                                "<div class=\"folion-keys\">\r\n<p><a "
                                "href=\"entry://os.path \xE2\x80\x94 "
                                "Paths#os.path.join\">os.path.join</a> "
                                "\xC2\xB7 os.path \xE2\x80\x94 Paths</p>\r\n</div>"}))
            << "the key's entry follows the pages";
        // The named anchor stands directly before the element with the same id, and the id itself
        // stays in place.
        EXPECT_TRUE(text.count({"os.path \xE2\x80\x94 Paths",
                                "<p>About paths.</p>\r\n<dl><a name=\"os.path.join\"></a><dt "
                                "id=\"os.path.join\">join</dt><dd>Joins.</dd></dl>"}))
            << "the page's anchor has its twin";
        // The second build gets a name of its own, so it cannot overwrite the file it is compared
        // with. It runs without --keys-in-text, since the text already holds the keys; any key
        // added twice or lost would show in the multiset.
        Entries built = FileEntries(ReadMdxFile(workspace.Native("mdxData/site.mdx")));
        ASSERT_EQ(RunCommand({"--pack", workspace.Typed("mdxData"), "--name", "again"}).status, 0);
        EXPECT_EQ(FileEntries(ReadMdxFile(workspace.Native("mdxData/again.mdx"))), built);
    }
}

// One run checked from end to end: the messages, the files left in the output folder, and the
// contents of both dictionary files against the text and data folder they came from.
TEST(DictionaryTest, MdxAfterTheRunHoldsEveryEntryAliasAndDataFile) {
    Workspace workspace;
    workspace.Write(kSite);

    // No -q here, because the summary lines on standard output are part of what is checked.
    CommandResult result = workspace.Convert("site", {"--mdx"});

    EXPECT_EQ(result.status, 0) << result.err;
    // Entries and aliases are counted apart: the four pages are the 4, and the link for the
    // no-break space is the 1, though the .mdx holds five pairs in all.
    EXPECT_NE(result.out.find(Say("词典：", "Dictionary: ") + workspace.Shown("mdxData/site.mdx") +
                              Say("（词条 4 条，别名 1 条）\n", " (4 entries, 1 aliases)\n")),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find(Say("资源库：", "Resources: ") + workspace.Shown("mdxData/site.mdd") +
                              Say("（文件 2 个）\n", " (2 files)\n")),
              std::string::npos)
        << result.out;
    // The empty file is reported on the error stream, yet the status above is still 0: a skipped
    // empty file does not count as a failure.
    EXPECT_NE(result.err.find(Say("已跳过空文件：", "Empty file skipped: ") +
                              workspace.Shown("mdxData/data/empty.txt")),
              std::string::npos)
        << result.err;
    // The full listing, so a temporary file left by the build would fail the test as well.
    EXPECT_EQ(workspace.Names("mdxData"),
              (std::vector<std::string>{"data", "site.mdd", "site.mdx", "txt"}));

    MdxFileContents mdx = ReadMdxFile(workspace.Native("mdxData/site.mdx"));
    ASSERT_TRUE(mdx.ok);
    // The title is the index page's headword.
    EXPECT_NE(mdx.header.find(" Title=\"Fruit &amp; Veg\""), std::string::npos) << mdx.header;
    // Every entry of the source text, with backtick-digit runs escaped outside scripts, and the
    // alias of the key with a no-break space.
    Entries expected = SourceEntries(workspace.Dictionary());
    std::string ny = "New" + std::string(kNbsp) + "York";
    auto entry = expected.find({ny,
                                "<p>Pier `17` and <code>`x`</code></p>\r\n"
                                "<script>var s = `1`;</script>\r\n<img src=\"pic.png\">"});
    // Must stop the test here, as erasing the end iterator on the next line would be undefined.
    ASSERT_NE(entry, expected.end()) << "the page's entry is not as this test expects";
    // The source text keeps its backticks as typed and the build escapes them, so the raw pair is
    // swapped for the escaped one. `17` becomes &#96;17&#96;, while `x` is no digit run and `1`
    // lies inside a script, so both stay.
    expected.erase(entry);
    expected.emplace(ny,
                     "<p>Pier &#96;17&#96; and <code>`x`</code></p>\r\n"
                     "<script>var s = `1`;</script>\r\n<img src=\"pic.png\">");
    // The alias is the same headword with a plain space, and its record points at the real key, so
    // a reader who types an ordinary space still finds the page.
    expected.emplace("New York", "@@@LINK=" + ny);
    EXPECT_EQ(FileEntries(mdx), expected);
    // "Apple" and "apple" are one key to MDict: they stay side by side.
    std::vector<std::string> keys = mdx.keys;
    // The search is exact about case, so it lands on "Apple" itself. Either order of the two is
    // accepted, and the bounds are tested before each neighbour is read.
    auto apple = std::find(keys.begin(), keys.end(), "Apple");
    ASSERT_NE(apple, keys.end());
    EXPECT_TRUE((apple + 1 != keys.end() && apple[1] == "apple") ||
                (apple != keys.begin() && apple[-1] == "apple"));

    MdxFileContents mdd = ReadMdxFile(workspace.Native("mdxData/site.mdd"));
    ASSERT_TRUE(mdd.ok);
    // Keys of the .mdd are stored as UTF-16 and begin with a backslash, so they are turned into
    // UTF-8 here and the folder's names get the backslash below.
    std::map<std::string, std::string> files;
    for (std::size_t i = 0; i < mdd.keys.size(); ++i)
        files[FromUtf16Le(mdd.keys[i])] = mdd.records[i];
    // Empty files are left out of the expected side, as the build skips them; comparing whole maps
    // also catches a packed file that the folder does not have.
    std::map<std::string, std::string> data;
    for (const auto& [name, bytes] : workspace.DataFiles())
        if (!bytes.empty()) data["\\" + name] = bytes;
    EXPECT_EQ(files, data);
    EXPECT_EQ(mdd.header.find("Encoding"), std::string::npos);
}

// The source text alone must decide the dictionary: neither its encoding, its mark nor its line
// ends may show in the records.
TEST(DictionaryTest, PackOfTheSameSourceTextInAnyEncodingGivesTheSameDictionary) {
    Workspace workspace;
    workspace.Write(kSite);
    ASSERT_EQ(workspace.Convert("site", {"--mdx", "-q"}).status, 0);
    Entries built = FileEntries(ReadMdxFile(workspace.Native("mdxData/site.mdx")));
    // Taken before the loop, as is the UTF-16 form in the first case, because each case overwrites
    // the source text in the workspace.
    std::string utf8 = workspace.Dictionary();

    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"utf16", workspace.OutputBytes()},
        {"utf8", utf8},
        {"utf8-mark", "\xEF\xBB\xBF" + utf8},
        {"lf-ends", Replaced(utf8, "\r\n", "\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        workspace.WriteFile("mdxData/txt/coverted.txt", c.bytes);
        // The case's name becomes the dictionary's, so each case reads files that no earlier case
        // can have written.
        CommandResult result = RunCommand({"--pack", workspace.Typed("mdxData"), "--name", c.name});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(
            FileEntries(ReadMdxFile(workspace.Native("mdxData/" + std::string(c.name) + ".mdx"))),
            built);
        MdxFileContents mdd =
            ReadMdxFile(workspace.Native("mdxData/" + std::string(c.name) + ".mdd"));
        // The picture and the style sheet; the empty text file in the data folder is skipped here
        // as it is after a run.
        EXPECT_EQ(mdd.keys.size(), 2u);
    }
}

TEST(DictionaryTest, NameTitleAndDescriptionComeFromTheOptions) {
    Workspace workspace;
    workspace.Write(kSite);

    // The values hold characters that mean something in the header's attributes. The description
    // is given in the `--description=` form, so its leading quote is part of the value.
    CommandResult result = workspace.Convert(
        "site", {"--mdx", "--name", "My words", "--title", "T<1>", "--description=\"D\" & more"});

    EXPECT_EQ(result.status, 0) << result.err;
    MdxFileContents mdx = ReadMdxFile(workspace.Native("mdxData/My words.mdx"));
    EXPECT_NE(mdx.header.find(" Title=\"T&lt;1&gt;\""), std::string::npos) << mdx.header;
    // The quotes must be escaped too, since a bare one would end the attribute early.
    EXPECT_NE(mdx.header.find(" Description=\"&quot;D&quot; &amp; more\""), std::string::npos);
    MdxFileContents mdd = ReadMdxFile(workspace.Native("mdxData/My words.mdd"));
    EXPECT_NE(mdd.header.find(" Title=\"T&lt;1&gt;\""), std::string::npos) << mdd.header;
    // The given name replaces the one taken from the source folder; it does not add a second
    // dictionary.
    EXPECT_FALSE(workspace.Exists("mdxData/site.mdx"));

    // Without an index page the title is the name; --pack's name is "dictionary".
    workspace.WriteFile("mdxData/txt/coverted.txt", Entry({"a", "b"}));
    ASSERT_EQ(RunCommand({"--pack", workspace.Typed("mdxData")}).status, 0);
    EXPECT_NE(ReadMdxFile(workspace.Native("mdxData/dictionary.mdx"))
                  .header.find(" Title=\"dictionary\""),
              std::string::npos);
}

TEST(DictionaryTest, BadSourceTextsAreRefusedWithTheirLineAndChangeNothing) {
    struct Case {
        const char* name;
        std::string text;
        // Left empty where the test asks just that the error names the source text, without fixing
        // its wording.
        std::string message;  // after the source text's path
    } cases[] = {
        {"empty", "", ""},
        {"blank", Lines({"", "  "}), ""},
        {"unterminated", Entry({"a", "b"}) + Lines({"c", "d"}),
         Say(" 第 4 行：这个词条没有结束行 \"</>\"",
             ", line 4: this entry has no closing line \"</>\"")},
        {"blank headword", Entry({"a", "b"}) + Lines({"", "c", "</>"}),
         Say(" 第 4 行：词头为空（词条的第一行是词头）",
             ", line 4: empty headword (an entry's first line is its headword)")},
        {"closing line alone", Entry({"a"}) + Lines({"</>"}),
         Say(" 第 3 行：词头为空（词条的第一行是词头）",
             ", line 3: empty headword (an entry's first line is its headword)")},
        {"nul", Entry({"a"}) + Lines({"b", std::string("x\0y", 3)}) + "</>\r\n",
         Say(" 第 4 行：含有空字符 (NUL)", ", line 4: holds a NUL character")},
        {"nul in utf16", Utf16LeWithMark(Entry({"a", std::string("\0", 1)})),
         Say(" 第 2 行：含有空字符 (NUL)", ", line 2: holds a NUL character")},
        {"long key", Entry({std::string(65536, 'k'), "b"}),
         Say(" 第 1 行：词头太长（65536 字节，最多 65535 字节）",
             ", line 1: headword too long (65536 bytes, at most 65535)")},
        {"utf16 without mark", Utf16Le(Entry({"a", "b"})), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace workspace;
        workspace.WriteFile("mdxData/txt/coverted.txt", c.text);
        workspace.WriteFile("mdxData/data/a.png", "png");
        // Plain marker bytes instead of real dictionaries: the test compares them afterwards, so a
        // build that rewrote either file would be noticed.
        workspace.WriteFile("mdxData/dictionary.mdx", "earlier mdx");
        workspace.WriteFile("mdxData/dictionary.mdd", "earlier mdd");

        CommandResult result = RunCommand({"--pack", workspace.Typed("mdxData")});

        EXPECT_EQ(result.status, 2);
        std::string source = workspace.Shown("mdxData/txt/coverted.txt");
        std::string expected =
            c.message.empty() ? ""
                              : ErrorLine(source + c.message +
                                          Say("。词典未生成", ". The dictionary was not built"));
        // With a fixed message the error must come first on the stream; otherwise the path may
        // stand anywhere in it.
        if (!c.message.empty()) {
            EXPECT_TRUE(result.err.starts_with(expected)) << result.err;
        } else {
            EXPECT_NE(result.err.find(source), std::string::npos) << result.err;
        }
        EXPECT_EQ(workspace.ReadFile("mdxData/dictionary.mdx"), "earlier mdx");
        EXPECT_EQ(workspace.ReadFile("mdxData/dictionary.mdd"), "earlier mdd");
        // Rules out leftovers as well: a refused text may not leave a half-made file beside the
        // earlier ones.
        EXPECT_EQ(workspace.Names("mdxData"),
                  (std::vector<std::string>{"data", "dictionary.mdd", "dictionary.mdx", "txt"}));
    }
}

// Goes through three builds in one workspace: a text that is refused, the same text put right, and
// a build after the data folder is gone. Each step relies on the files the one before it left.
TEST(DictionaryTest, LongKeysAndLooseFilesAreWarningsAndSubfoldersKeepTheirPath) {
    Workspace workspace;
    // One byte over the 255 that the warning speaks of, and far below the 65535 at which a
    // headword is refused.
    std::string longKey(256, 'k');
    workspace.WriteFile("mdxData/txt/coverted.txt",
                        "\r\n" + Entry({"  spaced  ", "x"}) + Entry({longKey, "y"}) + "\r\n\r\n");
    workspace.WriteFile("mdxData/data/img/B.png", "b");
    workspace.WriteFile("mdxData/data/a.png", "a");
    // Lies in a folder whose name begins with a dot; the list of packed keys further down expects
    // it to be left out.
    workspace.WriteFile("mdxData/data/.hidden/c.png", "c");

    CommandResult result = RunCommand({"--pack", workspace.Typed("mdxData")});

    // A blank line before the first headword is one without a headword.
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find(Say(" 第 1 行：词头为空", ", line 1: empty headword")),
              std::string::npos)
        << result.err;

    // The blank line before the first headword is gone, but those after the last entry stay, which
    // shows that trailing blank lines are accepted.
    workspace.WriteFile("mdxData/txt/coverted.txt",
                        Entry({"  spaced  ", "x"}) + Entry({longKey, "y"}) + "\r\n\r\n");
    result = RunCommand({"--pack", workspace.Typed("mdxData")});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err,
              WarningLine(workspace.Shown("mdxData/txt/coverted.txt") +
                          Say(" 第 4 行：词头超过 255 字节（256 字节），有些词典程序不接受",
                              ", line 4: headword over 255 bytes (256 bytes), which some "
                              "dictionary programs refuse")) +
                  "\n");
    MdxFileContents mdx = ReadMdxFile(workspace.Native("mdxData/dictionary.mdx"));
    // The spaces round "spaced" are trimmed, and the keys come back sorted rather than in source
    // order: the run of k's was written second but sorts before "s".
    EXPECT_EQ(mdx.keys, (std::vector<std::string>{longKey, "spaced"}));
    MdxFileContents mdd = ReadMdxFile(workspace.Native("mdxData/dictionary.mdd"));
    std::vector<std::string> keys;
    for (const std::string& key : mdd.keys)
        keys.push_back(FromUtf16Le(key));
    // A file in a subfolder keeps its path, with backslashes between the parts, and the capital B
    // is kept as well.
    EXPECT_EQ(keys, (std::vector<std::string>{"\\a.png", "\\img\\B.png"}));

    // With no data file left, the .mdd of the earlier build goes with it.
    fs::remove_all(workspace.Native("mdxData/data"));
    // A missing data folder is no error: the .mdx is built and the status is 0.
    EXPECT_EQ(RunCommand({"--pack", workspace.Typed("mdxData"), "-q"}).status, 0);
    // Left in place, the old .mdd would offer files that no longer belong to this dictionary.
    EXPECT_FALSE(workspace.Exists("mdxData/dictionary.mdd"));
    EXPECT_TRUE(workspace.Exists("mdxData/dictionary.mdx"));
}

// The .mdd of a run is packed while the run copies its data files, from where they lie in the
// tree; it must still hold exactly what the data folder holds once the run is over: files left
// there by an earlier run, and an older copy that a failed copy could not replace.
TEST(DictionaryTest, TheMddOfARunHoldsWhatItsDataFolderHolds) {
    struct Case {
        const char* name;
        // Prepares the case before the run: it may put files into the output folder, set a fault,
        // or do both.
        std::function<void(Workspace&, FaultyFileSystem&)> change;
        int status;
    } cases[] = {
        {"a fresh output folder", [](Workspace&, FaultyFileSystem&) {}, 0},
        {"files of an earlier run",
         [](Workspace& workspace, FaultyFileSystem&) {
             workspace.WriteFile("mdxData/data/old.gif", "earlier run");
             workspace.WriteFile("mdxData/data/pic.png", "an older picture");
             workspace.WriteFile("mdxData/data/sub/deep.png", "in a subfolder");
         },
         0},
        {"a copy that fails over an older one of the same size",
         [](Workspace& workspace, FaultyFileSystem& faulty) {
             // As long as the 16-byte picture in the tree, so a comparison of sizes alone could
             // not tell that the copy failed. The fault refuses the rename that would put the new
             // copy in place, and the .mdd must then hold the sixteen o's.
             workspace.WriteFile("mdxData/data/pic.png", std::string(16, 'o'));
             faulty.FailRename(u"\\data\\pic.png", OsErrors::kAccessDenied);
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace workspace;
        workspace.Write(kSite);
        FaultyFileSystem faulty;
        c.change(workspace, faulty);
        CommandResult result;
        {
            // The faulty file system is in force for the run alone; the checks after the block
            // read the disk without it.
            platform::ScopedFileSystem scope(faulty);
            result = workspace.Convert("site", {"--mdx", "-q"});
        }
        EXPECT_EQ(result.status, c.status) << result.err;

        // Built from the disk and not from the source tree, since the data folder is what the .mdd
        // has to match, whatever went wrong on the way there.
        std::map<std::string, std::string> held;
        for (const auto& entry :
             fs::recursive_directory_iterator(workspace.Native("mdxData/data"))) {
            // Folders have no record of their own, and empty files are not packed.
            if (!entry.is_regular_file() || entry.file_size() == 0) continue;
            std::string inside = Utf8(entry.path()
                                          .lexically_relative(workspace.Native("mdxData/data"))
                                          .generic_u16string());
            // The path comes with forward slashes and the key has backslashes, so "sub/deep.png"
            // is looked for as "\sub\deep.png". `inside` keeps its slashes for reading the file.
            std::string key = "\\" + inside;
            std::replace(key.begin(), key.end(), '/', '\\');
            held[key] = workspace.ReadFile("mdxData/data/" + inside);
        }
        MdxFileContents mdd = ReadMdxFile(workspace.Native("mdxData/site.mdd"));
        std::map<std::string, std::string> packed;
        for (std::size_t i = 0; i < mdd.keys.size(); ++i)
            packed[FromUtf16Le(mdd.keys[i])] = mdd.records[i];
        // Equal maps mean that no file is missing, none is extra, and the bytes agree.
        EXPECT_EQ(packed, held);
    }
}

TEST(DictionaryTest, AStoppedBuildLeavesTheEarlierDictionary) {
    Workspace workspace;
    workspace.WriteFile("mdxData/txt/coverted.txt", Entry({"a", "b"}));
    workspace.WriteFile("mdxData/data/a.png", "png");
    workspace.WriteFile("mdxData/dictionary.mdx", "earlier mdx");
    CapturingConsole console;
    // Set before the command starts, as the console is handed to RunCommand ready to interrupt.
    console.interruptAfter = 0;

    CommandResult result = RunCommand({"--pack", workspace.Typed("mdxData")}, console);

    // By shell convention 130 is 128 plus 2, the number of the interrupt signal, which sets a stop
    // apart from the status 2 of a failed build.
    EXPECT_EQ(result.status, 130);
    EXPECT_EQ(result.err, ErrorLine(Say("已中断，词典未生成，原有的词典文件保持不变。",
                                        "Interrupted: the dictionary was not built; the earlier "
                                        "dictionary files are kept as they were.")) +
                              "\n");
    EXPECT_EQ(workspace.ReadFile("mdxData/dictionary.mdx"), "earlier mdx");
    // There was no .mdd before, and none may appear, although the data folder has a file to pack.
    EXPECT_EQ(workspace.Names("mdxData"),
              (std::vector<std::string>{"data", "dictionary.mdx", "txt"}));
}

// The dictionary of a run as the command and the window both take it: named after the source
// folder (or "dictionary" when its name cannot name a file), titled with the headword of its
// index page (or its name), beside txt and data. A stop asked for once the run is over must not
// stop the index page's lookup, which nothing above the run would catch.
TEST(DictionaryTest, ARunsDictionaryIsNamedAfterItsFolderAndTitledByItsIndexPage) {
    // Answers no while the run is going, so the run can finish, and yes once the test flips
    // `stop`.
    struct LateStop : ConversionListener {
        bool stop = false;
        bool StopRequested() override { return stop; }
    };
    struct Case {
        std::string site;
        std::string indexPage;  // empty: none
        std::string name;
        std::string title;
    };
    // The cases cover both spellings of the index page and a site without one, whose title falls
    // back to the name. The page writes its ampersand as &amp;, but the title is the decoded
    // headword with a bare `&`.
    const Case cases[] = {
        {"Fruit site", "index.html", "Fruit site", "Fruit & Veg"},
        {"htm", "index.htm", "htm", "Fruit & Veg"},
        {"plain", "", "plain", "plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.site);
        Workspace workspace;
        workspace.WriteFile(c.site + "/a.html", "<title>A</title>\r\n");
        if (!c.indexPage.empty())
            workspace.WriteFile(c.site + "/" + c.indexPage, "<title>Fruit &amp; Veg</title>\r\n");
        LateStop listener;
        CConversionRun run(listener);
        RunResult result = run.Run(WideText(Utf16(workspace.Typed(c.site))));
        ASSERT_EQ(result.outcome, RunOutcome::Done);
        // Has to come after the run and before DictionaryOfRun: set earlier, the outcome could not
        // be Done; set later, the lookup would not meet the stop.
        listener.stop = true;

        RunDictionary dictionary = DictionaryOfRun(result);

        EXPECT_EQ(Utf8(dictionary.name.view()), c.name);
        EXPECT_EQ(Utf8(dictionary.title.view()), c.title);
        // The expected folder goes through PrepareTypedPath so that both sides have the same
        // prepared form of the path.
        EXPECT_EQ(Utf8(dictionary.outputFolder.view()),
                  Utf8(PrepareTypedPath(WideText(Utf16(workspace.Typed("mdxData")))).view()));
        EXPECT_EQ(dictionary.sourceText, result.outputFile);
        EXPECT_EQ(dictionary.dataFolder, result.dataFolder);
        // A title given by the caller wins over the index page's headword and over the name.
        EXPECT_EQ(Utf8(DictionaryOfRun(result, WideText(u"n"), WideText(u"t")).title.view()), "t");
    }
}

// Option mistakes are found before any work starts. The case of --keys-in-text with --pack names a
// folder that does not exist and still expects the option error, so the options are checked ahead
// of the folder.
TEST(DictionaryTest, UsageErrorsOfTheDictionaryOptions) {
    Workspace workspace;
    workspace.Write(kSite);
    std::string site = workspace.Typed("site");
    struct Case {
        std::vector<std::string> arguments;
        // Just the beginning of the message, as the check is by prefix; the last case, for one,
        // ends where the path would follow.
        std::string error;
    } cases[] = {
        {{"--pack"}, Say("--pack 后面缺少内容", "--pack needs a value")},
        {{"--pack", site, site},
         Say("--pack 不能与源文件夹或 --mdx 一起使用", "--pack cannot go with a source folder")},
        {{"--mdx", "--pack", site},
         Say("--pack 不能与源文件夹或 --mdx 一起使用", "--pack cannot go with a source folder")},
        {{"--title", "T", site},
         Say("--name、--title、--description、--titles-only 只能与 --mdx 或 --pack 一起使用",
             "--name, --title, --description and --titles-only go only with --mdx or --pack")},
        {{"--keys-in-text", "--pack", workspace.Typed("nowhere")},
         Say("--keys-in-text 只能用于转换", "--keys-in-text goes with a run")},
        {{"--keys-in-text", "--mdx", "--titles-only", site},
         Say("--keys-in-text 与 --titles-only 不能一起使用",
             "--keys-in-text cannot go with --titles-only")},
        {{"--titles-only", site},
         Say("--name、--title、--description、--titles-only 只能与 --mdx 或 --pack 一起使用",
             "--name, --title, --description and --titles-only go only with --mdx or --pack")},
        {{"--mdx", "--name", "a/b", site},
         Say("词典名称不能为空", "A dictionary name cannot be empty")},
        {{"--mdx", "--name=", site}, Say("词典名称不能为空", "A dictionary name cannot be empty")},
        {{"--pack", workspace.Typed("nowhere")},
         Say("找不到 mdxData 文件夹：", "mdxData folder not found: ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        CommandResult result = RunCommand(c.arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(result.err.starts_with(ErrorLine(c.error))) << result.err;
    }
    // The source folder is still alone in the workspace, so not even an empty mdxData was made by
    // the commands that named --mdx.
    EXPECT_EQ(workspace.Names(), std::vector<std::string>{"site"}) << "nothing was written";
}

}  // namespace
}  // namespace folion::e2e
