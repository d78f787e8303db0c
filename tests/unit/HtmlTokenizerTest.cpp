/*
 * Runs the tokenizer over the shared case tables and compares its tokens, written out as strings,
 * with the expected ones. Two further tests read tokens directly: one checks the byte offsets of
 * tokens and attribute values, the other that reused buffers let nothing of an earlier token
 * through. In all of them a token and its text are read before the following call of Next, since
 * that call ends their validity.
 */
#include "keys/HtmlTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/HtmlTokenizerCases.h"

namespace folion::keys {
namespace {

using test::TokenizerCase;

// Collects the tokens as strings of their own, which outlive the tokenizer's views. EndOfInput
// ends the loop and is not listed.
std::vector<std::string> Describe(std::string_view input) {
    std::vector<std::string> tokens;
    HtmlTokenizer tokenizer(input);
    for (const HtmlToken* token = &tokenizer.Next(); token->kind != HtmlTokenKind::EndOfInput;
         token = &tokenizer.Next()) {
        tokens.push_back(test::DescribeToken(*token, tokenizer.Text()));
        // Three bytes of input, for example, stop the loop at the fifth token. The list is then
        // too long to match, so the test fails instead of hanging.
        if (tokens.size() > input.size() + 1) break;  // a tokenizer that never ends
    }
    return tokens;
}

// A case's gumboDeviation plays no part here: the tokens must match even where gumbo differs.
void ExpectTokens(const std::vector<TokenizerCase>& cases) {
    for (const TokenizerCase& c : cases) {
        // Built from the whole view, so a NUL inside an expected token is kept and compared.
        std::vector<std::string> expected(c.tokens.begin(), c.tokens.end());
        EXPECT_EQ(Describe(c.input), expected)
            << "input: " << ::testing::PrintToString(std::string(c.input));
    }
}

TEST(HtmlTokenizerTest, ReadsAttributesAsBrowsersDo) { ExpectTokens(test::AttributeCases()); }

TEST(HtmlTokenizerTest, DecodesCharacterReferences) { ExpectTokens(test::ReferenceCases()); }

TEST(HtmlTokenizerTest, ReadsCommentsAndDoctypes) { ExpectTokens(test::CommentCases()); }

TEST(HtmlTokenizerTest, ReadsTextAroundMarkup) { ExpectTokens(test::TextCases()); }

TEST(HtmlTokenizerTest, ReadsRawTextElements) { ExpectTokens(test::RawTextCases()); }

TEST(HtmlTokenizerTest, ReadsCdataOnlyInForeignContent) { ExpectTokens(test::ForeignCases()); }

// Where each token lies: later readers insert text before a token, and quote attribute values
// from the input.
TEST(HtmlTokenizerTest, GivesWhereTokensAndValuesLie) {
    std::string_view input = "a<b c=d e='f'>g</b\n><!--h-->&amp;</>x<i";
    struct Span {
        HtmlTokenKind kind;
        std::size_t begin, end;
    };
    // Ends are exclusive. The gap from 33 to 36 is "</>", which makes no token, and the cut-off
    // "<i" at 37 is dropped, so the end lies at 39, the input's length.
    const Span expected[] = {
        {HtmlTokenKind::Text, 0, 1},      {HtmlTokenKind::StartTag, 1, 14},
        {HtmlTokenKind::Text, 14, 15},    {HtmlTokenKind::EndTag, 15, 20},
        {HtmlTokenKind::Comment, 20, 28}, {HtmlTokenKind::Text, 28, 33},
        {HtmlTokenKind::Text, 36, 37},    {HtmlTokenKind::EndOfInput, 39, 39},
    };
    HtmlTokenizer tokenizer(input);
    for (const Span& span : expected) {
        const HtmlToken& token = tokenizer.Next();
        EXPECT_EQ(token.kind, span.kind) << "at " << span.begin;
        EXPECT_EQ(token.begin, span.begin);
        EXPECT_EQ(token.end, span.end);
        if (token.IsStartTag("b")) {
            // An ASSERT, because the lines below index both attributes.
            ASSERT_EQ(token.attributes.size(), 2u);
            EXPECT_EQ(input.substr(token.attributes[0].valueBegin,
                                   token.attributes[0].valueEnd - token.attributes[0].valueBegin),
                      "d");
            // The range leaves out the quotes: they stand at 10 and 12, and the value is 11 to 12.
            EXPECT_EQ(input.substr(token.attributes[1].valueBegin,
                                   token.attributes[1].valueEnd - token.attributes[1].valueBegin),
                      "f");
        }
    }
    // Asking again after the end gives the end again.
    EXPECT_EQ(tokenizer.Next().kind, HtmlTokenKind::EndOfInput);
}

// A token's views stay valid until the next call, whatever the buffers held before: a long
// token first, then short ones reusing the same storage.
TEST(HtmlTokenizerTest, ReusesItsBuffersWithoutMixingTokens) {
    std::string input = "<a title=\"" + std::string(1000, 'x') + "\" id=q>" +
                        std::string(500, 'y') + "<b c=d>&lt;<i>";
    HtmlTokenizer tokenizer(input);
    const HtmlToken& first = tokenizer.Next();
    ASSERT_TRUE(first.IsStartTag("a"));
    // Everything about the first token is checked before Next is called again.
    EXPECT_EQ(first.Attribute("title")->value, std::string(1000, 'x'));
    EXPECT_EQ(first.Attribute("id")->value, "q");
    tokenizer.Next();
    EXPECT_EQ(tokenizer.Text(), std::string(500, 'y'));
    const HtmlToken& b = tokenizer.Next();
    ASSERT_TRUE(b.IsStartTag("b"));
    // The tag before had two attributes; a count of 1 shows that none of them is left over.
    ASSERT_EQ(b.attributes.size(), 1u);
    EXPECT_EQ(b.attributes[0].name, "c");
    EXPECT_EQ(b.attributes[0].value, "d");
    EXPECT_EQ(b.Attribute("title"), nullptr);
    tokenizer.Next();
    // The decoded "&lt;" must replace all 500 characters of the text before it.
    EXPECT_EQ(tokenizer.Text(), "<");
    EXPECT_TRUE(tokenizer.Next().IsStartTag("i"));
    EXPECT_EQ(tokenizer.Next().kind, HtmlTokenKind::EndOfInput);
    EXPECT_EQ(tokenizer.Next().kind, HtmlTokenKind::EndOfInput);
}

}  // namespace
}  // namespace folion::keys
