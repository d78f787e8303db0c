// How a local reference of a page is taken apart and where it leads: the path and its tail, the
// path joined to a folder, %-escapes decoded, and the places tried in order. A link that lands
// on the wrong place names the wrong page's title, or reports a missing file that is there.
#include "convert/References.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/TestText.h"

namespace folion {
namespace {

TEST(ReferencesTest, ResolvePathJoinsAndResolvesStepsLexically) {
    struct Case {
        const char16_t* folder;
        const char16_t* relative;
        const char16_t* resolved;
    };
    for (const Case& test : {
             Case{u"C:\\site\\a", u"b.html", u"C:\\site\\a\\b.html"},
             Case{u"C:\\site\\a", u"img/p.png", u"C:\\site\\a\\img\\p.png"},
             Case{u"C:\\site\\a", u"..\\b.html", u"C:\\site\\b.html"},
             Case{u"C:\\site\\a", u"./x/../b.html", u"C:\\site\\a\\b.html"},
             Case{u"C:\\site\\a", u"x//y///b.html", u"C:\\site\\a\\x\\y\\b.html"},
             Case{u"C:\\site\\", u"b.html", u"C:\\site\\b.html"},
             // A folder link keeps no separator at its end.
             Case{u"C:\\site", u"sub/", u"C:\\site\\sub"},
             Case{u"C:\\site", u"", u"C:\\site"},
             // A path that begins with "/" is joined to the folder all the same: the site's root
             // is what the caller hands over as the folder.
             Case{u"C:\\site", u"/license.html", u"C:\\site\\license.html"},
             // ".." at the root stays at the root, on every kind of root.
             Case{u"C:\\site", u"../../../x.html", u"C:\\x.html"},
             Case{u"C:", u"a\\b", u"C:\\a\\b"},
             Case{u"\\", u"../a/b", u"\\a\\b"},
             Case{u"\\home\\me", u"../..", u"\\"},
             Case{u"\\\\server\\share\\docs", u"../../x.html", u"\\\\server\\share\\x.html"},
         }) {
        SCOPED_TRACE(test::Utf8(test.folder) + " + " + test::Utf8(test.relative));
        EXPECT_EQ(ResolvePath(test.folder, test.relative), WideText(test.resolved));
    }
}

TEST(ReferencesTest, SplitLocalCutsAtTheFirstHashOrQuestionMark) {
    struct Case {
        const char16_t* value;
        const char16_t* path;
        const char16_t* fragment;
        const char16_t* query;
        const char16_t* bareName;
    };
    for (const Case& test : {
             Case{u"a.html", u"a.html", u"", u"", u"a.html"},
             Case{u"dir/a.html#top", u"dir/a.html", u"#top", u"", u"a.html"},
             Case{u"logo.png?v=2", u"logo.png", u"", u"?v=2", u"logo.png"},
             // The query goes; the fragment after it stays.
             Case{u"a.html?x=1#top", u"a.html", u"#top", u"?x=1", u"a.html"},
             // A "?" after the first "#" is part of the fragment, not a query.
             Case{u"a.html#p?q", u"a.html", u"#p?q", u"", u"a.html"},
             Case{u"dir\\sub\\pic.png#x", u"dir\\sub\\pic.png", u"#x", u"", u"pic.png"},
             // Nothing names a file: the caller leaves such a value as it is.
             Case{u"?only=query", u"", u"", u"?only=query", u""},
             Case{u"dir/sub/", u"dir/sub/", u"", u"", u""},
         }) {
        SCOPED_TRACE(test::Utf8(test.value));
        LocalReference reference = SplitLocal(test.value);
        EXPECT_EQ(reference.path, WideText(test.path));
        EXPECT_EQ(reference.path + reference.tail, WideText(test.value));
        EXPECT_EQ(reference.Fragment(), WideText(test.fragment));
        EXPECT_EQ(reference.Query(), WideText(test.query));
        EXPECT_EQ(reference.BareName(), WideText(test.bareName));
    }
}

TEST(ReferencesTest, DecodePercentEscapesDecodesOnlyRunsThatAreUtf8Text) {
    struct Case {
        const char16_t* text;
        const char16_t* decoded;
    };
    for (const Case& test : {
             Case{u"my%20page.html", u"my page.html"},
             Case{u"%e4%b8%ad%E6%96%87.html", u"\u4E2D\u6587.html"},  // 中文, any letter case
             Case{u"%F0%9F%98%80", u"\U0001F600"},                    // a surrogate pair
             Case{u"a%2Fb", u"a/b"},
             // A run that is not UTF-8 stays as written, all of it: a name saved in another
             // encoding is looked for as the page wrote it.
             Case{u"%E4%B8.html", u"%E4%B8.html"},
             Case{u"%41%FF.png", u"%41%FF.png"},
             Case{u"%41.png%FF", u"A.png%FF"},
             // NUL names no file.
             Case{u"a%00b", u"a%00b"},
             // Not escapes at all.
             Case{u"100%", u"100%"},
             Case{u"%2", u"%2"},
             Case{u"%zz%", u"%zz%"},
         }) {
        SCOPED_TRACE(test::Utf8(test.text));
        EXPECT_EQ(DecodePercentEscapes(test.text), WideText(test.decoded));
    }
}

TEST(ReferencesTest, PlacesNamedTriesAsWrittenThenDecodedThenFromTheSiteRoot) {
    struct Case {
        const char16_t* path;
        std::vector<WideText> places;
    };
    const WideText folder = u"C:\\site\\sub";
    const WideText root = u"C:\\site";
    for (const Case& test : {
             Case{u"a.html", {u"C:\\site\\sub\\a.html"}},
             Case{u"my%20a.html", {u"C:\\site\\sub\\my%20a.html", u"C:\\site\\sub\\my a.html"}},
             Case{u"/a.html", {u"C:\\site\\sub\\a.html", u"C:\\site\\a.html"}},
             Case{u"/my%20a.html",
                  {u"C:\\site\\sub\\my%20a.html", u"C:\\site\\sub\\my a.html",
                   u"C:\\site\\my%20a.html", u"C:\\site\\my a.html"}},
             // Two slashes begin a network path, not the site's root.
             Case{u"//a.html", {u"C:\\site\\sub\\a.html"}},
         }) {
        SCOPED_TRACE(test::Utf8(test.path));
        EXPECT_EQ(PlacesNamed(folder, test.path, root), test.places);
    }
}

}  // namespace
}  // namespace folion
