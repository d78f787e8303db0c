#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/gumbo/GumboComparison.h"
#include "tests/unit/HtmlTokenizerCases.h"

namespace folion::test {
namespace {

namespace fs = std::filesystem;

std::string Printable(std::string_view bytes) {
    return ::testing::PrintToString(std::string(bytes));
}

// Every edge case of the tokenizer's table reads the same in gumbo's document, but for those
// that name gumbo's deviation, which must still show.
TEST(GumboComparisonTest, AgreesOnEveryEdgeCase) {
    for (const auto* cases : {&AttributeCases(), &ReferenceCases(), &CommentCases(), &TextCases(),
                              &RawTextCases(), &ForeignCases()}) {
        for (const TokenizerCase& c : *cases) {
            GumboComparison comparison = CompareWithGumbo(c.input);
            if (c.gumboDeviation.empty()) {
                EXPECT_TRUE(comparison.Agrees())
                    << "input: " << Printable(c.input) << "\n"
                    << comparison.notComparable << comparison.difference;
            } else {
                EXPECT_FALSE(comparison.Agrees())
                    << "input: " << Printable(c.input) << " (" << c.gumboDeviation << ")";
            }
        }
    }
}

// Each kind of difference is found: our tokenizer reads other bytes than gumbo here.
TEST(GumboComparisonTest, FindsEachKindOfDifference) {
    struct Case {
        std::string_view forGumbo;
        std::string_view forTokenizer;
        std::string_view found;  // in the difference's description
    };
    const Case cases[] = {
        {"<p class=a>x</p>", "<p class=b>x</p>", "our start tag <p class=\"b\">"},
        {"<p class=a>x</p>", "<p clasz=a>x</p>", "our start tag <p clasz=\"a\">"},
        {"<p>x</p><i>y</i>", "<p>x</p><b>y</b>", "our start tag <b>"},
        {"<p>x</p><i>y</i>", "<p>x</p>=i>y</i>", "gumbo's element <i>"},
        {"<p>x</p>", "<p>x</q>", "gumbo closed <p> by our </q>"},
        {"<p>x</p>", "<p>x<-p>", "gumbo closed <p> by an end tag where we read none"},
        {"<p>a &amp; b</p>", "<p>a &amq; b</p>", "text differs"},
        {"<p>a b c</p>", "<p>a  bc</p>", "text differs"},
        {"<!--a--><p>", "<!--b--><p>", "comment differs"},
        {"<body><body id=a>", "<body><body id=b>", "gumbo's <body> has id=\"a\""},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.forGumbo.size(), c.forTokenizer.size()) << c.forGumbo;
        GumboComparison comparison = CompareReadings(c.forGumbo, c.forTokenizer);
        EXPECT_TRUE(comparison.notComparable.empty()) << c.forGumbo;
        EXPECT_NE(comparison.difference.find(c.found), std::string::npos)
            << c.forGumbo << " against " << c.forTokenizer << ": " << comparison.difference;
    }
}

// The tree builder's effects are allowed for only where they apply: each of these inputs needs
// the one allowance it names, and still agrees.
TEST(GumboComparisonTest, AllowsForTheTreeBuilderWhereItActs) {
    struct Case {
        std::string_view input;
        Allowance allowance;
    };
    const Case cases[] = {
        {"<p title=\"\xE4\xB8\">\xFF\xC3(</p>", Allowance::NotUtf8},
        {" \n<html>\n<head><title>t</title>", Allowance::LeadingWhitespace},
        {"<pre>\nx</pre><textarea>\ny</textarea>", Allowance::NewlineAfterPre},
        {"<<pre></>\n", Allowance::NewlineAfterPre},
        {"<p>a\0b</p>"sv, Allowance::NulInText},
        {"<body class=a><p>x<body class=b id=c>", Allowance::RepeatedHtmlOrBody},
        {"<html><p>x<html lang=en>", Allowance::RepeatedHtmlOrBody},
        {"<p>x<td>y</td><tr><head><frame>", Allowance::IgnoredStartTag},
        {"<image src=a.png>", Allowance::ImageIsImg},
        {"<isindex prompt=q>", Allowance::IsindexExpanded},
        {"<svg viewbox='0 0 1 1'><a xlink:href=x></a></svg>", Allowance::ForeignAttributeName},
        {"<foo>a</bar>b", Allowance::UnknownEndTagClosesUnknown},
        {"<a \0b>"sv, Allowance::NulBeginsAttributeName},
        {"<a b \0 c=\"\0\">"sv, Allowance::NulBeginsAttributeName},
        {"<a id=x\0id=y \0>"sv, Allowance::NulBeginsAttributeName},
        {"<html><html a/\0=b>"sv, Allowance::NulBeginsAttributeName},
        {"a</><!--c--></></p></><b>x</b></>y</></br>", Allowance::PositionBeforeEmptyEndTag},
        {"<p title='\x05\x7F'>\x01\xC2\x80<!--\xEF\xB7\x90-->&#5;",
         Allowance::ControlCharacterReplaced},
    };
    for (const Case& c : cases) {
        GumboComparison comparison = CompareWithGumbo(c.input);
        EXPECT_TRUE(comparison.Agrees()) << "input: " << Printable(c.input) << "\n"
                                         << comparison.notComparable << comparison.difference;
        EXPECT_GT(comparison.allowed[static_cast<std::size_t>(c.allowance)], 0)
            << "input: " << Printable(c.input) << ": " << AllowanceName(c.allowance);
    }
    // A plain page needs none.
    GumboComparison plain = CompareWithGumbo(
        "<!DOCTYPE html><html><head><title>T</title></head><body><p class=x>a &amp; b</p>"
        "<pre>\nc</pre></body></html>");
    EXPECT_TRUE(plain.Agrees()) << plain.difference;
    EXPECT_EQ(plain.allowed[static_cast<std::size_t>(Allowance::NewlineAfterPre)], 1);
    plain.allowed[static_cast<std::size_t>(Allowance::NewlineAfterPre)] = 0;
    EXPECT_EQ(plain.allowed, decltype(plain.allowed){});
    EXPECT_EQ(plain.startTags, 6u);
    EXPECT_EQ(plain.endTags, 6u);
}

// Inputs where the tree builder steers gumbo's tokenizer otherwise than ours can be told, or
// gumbo reads them against the standard, are not compared, and say why.
TEST(GumboComparisonTest, TellsWhichInputsCannotBeCompared) {
    for (std::string_view input :
         {"<select><style><b>x</b></style></select>"sv, "<frameset><p>x"sv,
          "<svg><foreignObject><style>a</style>"sv, "<math><mi><![CDATA[x]]>"sv,
          "<svg>a\0b</svg>"sv, "&#x100000041;"sv, "<div><svg></div><style><b>"sv, "x</\0a>"sv,
          "s<html \0 \xFF=->"sv, "<svg></><g>a</g><style>"sv, "<svg></></svg><![CDATA[x]]>"sv,
          "<math></math ><style><b>"sv}) {
        GumboComparison comparison = CompareWithGumbo(input);
        EXPECT_FALSE(comparison.notComparable.empty()) << "input: " << Printable(input);
    }
    EXPECT_TRUE(CompareWithGumbo("&#2147483647;&#x7FFFFFFF;&#x110000;").Agrees());
    EXPECT_FALSE(CompareWithGumbo("&#2147483648;").notComparable.empty());
}

// The documentation trees of three Debian packages, page by page. A tree that is not installed
// is skipped (tools/deps.sh installs them for ./test.sh).
struct TreeResult {
    std::size_t pages = 0;
    std::size_t compared = 0;
    std::size_t agreeing = 0;
    GumboComparison total;  // what was compared on all pages, and the allowances made
    std::vector<std::string> differences;
};

// A stable order that spreads the pages of every folder over the run, so that a run cut short
// by its time budget still reads all parts of the tree.
std::uint64_t Scatter(const std::string& path) {
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : path)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return hash;
}

TreeResult CompareTree(const fs::path& root, std::chrono::steady_clock::duration budget) {
    TreeResult result;
    std::vector<fs::path> pages;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".html" || extension == ".htm"))
            pages.push_back(entry.path());
    }
    std::sort(pages.begin(), pages.end(), [](const fs::path& a, const fs::path& b) {
        return std::pair(Scatter(a.string()), a) < std::pair(Scatter(b.string()), b);
    });
    result.pages = pages.size();
    auto start = std::chrono::steady_clock::now();
    for (const fs::path& page : pages) {
        if (std::chrono::steady_clock::now() - start > budget) break;
        std::ifstream in(page, std::ios::binary);
        std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        GumboComparison comparison = CompareWithGumbo(html);
        ++result.compared;
        if (comparison.Agrees()) {
            ++result.agreeing;
            result.total.startTags += comparison.startTags;
            result.total.endTags += comparison.endTags;
            result.total.textBytes += comparison.textBytes;
            result.total.comments += comparison.comments;
            for (std::size_t i = 0; i < comparison.allowed.size(); ++i)
                result.total.allowed[i] += comparison.allowed[i];
        } else if (result.differences.size() < 10) {
            result.differences.push_back(page.string() + ": " + comparison.notComparable +
                                         comparison.difference);
        }
    }
    return result;
}

// gumbo takes most of the time (about 10 MB a second); the budgets, in proportion to the trees'
// sizes, hold the whole test under 20 seconds on a slow or busy machine, which then compares as
// many pages as fit. An idle one compares every page.
void ExpectTreeAgrees(const fs::path& root, std::chrono::seconds budget) {
    if (!fs::is_directory(root)) GTEST_SKIP() << root << " is not installed";
    TreeResult result = CompareTree(root, budget);
    const GumboComparison& total = result.total;
    std::cout << root.string() << ": " << result.compared << " of " << result.pages
              << " pages compared, " << result.agreeing << " agree (" << total.startTags
              << " start tags, " << total.endTags << " end tags, " << total.textBytes
              << " bytes of text, " << total.comments << " comments)\n";
    for (std::size_t i = 0; i < total.allowed.size(); ++i) {
        if (total.allowed[i] > 0)
            std::cout << "  " << AllowanceName(static_cast<Allowance>(i)) << ": "
                      << total.allowed[i] << "\n";
    }
    EXPECT_GT(result.compared, 0u);
    EXPECT_EQ(result.agreeing, result.compared);
    for (const std::string& difference : result.differences)
        ADD_FAILURE() << difference;
}

TEST(GumboComparisonTest, AgreesOnPythonDocumentation) {
    ExpectTreeAgrees("/usr/share/doc/python3.11/html", std::chrono::seconds(10));
}

TEST(GumboComparisonTest, AgreesOnOctaveDocumentation) {
    ExpectTreeAgrees("/usr/share/doc/octave/octave.html", std::chrono::seconds(4));
}

TEST(GumboComparisonTest, AgreesOnGimpHelp) {
    ExpectTreeAgrees("/usr/share/gimp/2.0/help/en", std::chrono::seconds(3));
}

}  // namespace
}  // namespace folion::test
