/*
 * Checks the lookup from a tag name to its Element value, then the yes/no questions asked of such
 * a value. The first test runs a table of names through ElementOf and then a list of near misses
 * that must come back as Element::Other. The second puts single elements, Other among them, to
 * IsHeading, IsVoid, IsUnseen and IsWrapper. The two tests share no state and can run in any
 * order.
 */
#include "keys/Elements.h"

#include <gtest/gtest.h>

#include <string>

namespace folion::keys {
namespace {

// Every name the rules know finds its element, and only those names do: a name that shares a
// prefix, a length or letters with one is another element.
TEST(ElementsTest, EachKnownNameAndNoOtherFindsItsElement) {
    struct Case {
        const char* name;
        Element element;
    };
    // The table is written by hand, so an element added to the rules is covered here only once it
    // has a row of its own.
    const Case known[] = {{"a", Element::A},
                          {"area", Element::Area},
                          {"article", Element::Article},
                          {"b", Element::B},
                          {"base", Element::Base},
                          {"body", Element::Body},
                          {"br", Element::Br},
                          {"code", Element::Code},
                          {"col", Element::Col},
                          {"dd", Element::Dd},
                          {"dfn", Element::Dfn},
                          {"div", Element::Div},
                          {"dl", Element::Dl},
                          {"dt", Element::Dt},
                          {"embed", Element::Embed},
                          {"h1", Element::H1},
                          {"h2", Element::H2},
                          {"h3", Element::H3},
                          {"h4", Element::H4},
                          {"h5", Element::H5},
                          {"h6", Element::H6},
                          {"head", Element::Head},
                          {"header", Element::Header},
                          {"hgroup", Element::Hgroup},
                          {"hr", Element::Hr},
                          {"html", Element::Html},
                          {"img", Element::Img},
                          {"input", Element::Input},
                          {"li", Element::Li},
                          {"link", Element::Link},
                          {"math", Element::Math},
                          {"meta", Element::Meta},
                          {"ol", Element::Ol},
                          {"param", Element::Param},
                          {"script", Element::Script},
                          {"section", Element::Section},
                          {"source", Element::Source},
                          {"span", Element::Span},
                          {"strong", Element::Strong},
                          {"style", Element::Style},
                          {"svg", Element::Svg},
                          {"table", Element::Table},
                          {"td", Element::Td},
                          {"template", Element::Template},
                          {"th", Element::Th},
                          {"title", Element::Title},
                          {"tr", Element::Tr},
                          {"track", Element::Track},
                          {"ul", Element::Ul},
                          {"wbr", Element::Wbr}};
    // The name is streamed into the message because a failed EXPECT_EQ lets the loop go on, and
    // the values alone would not tell which row failed.
    for (const Case& c : known)
        EXPECT_EQ(ElementOf(c.name), c.element) << c.name;
    // "sectio" and "sections" are one letter short of and past "section", and "h7" lies just past
    // the headings. "Span" is Other because the lookup minds case; the tokenizer hands out tag
    // names in lower case already. The bytes after "template" are U+FFFD, which the tokenizer puts
    // in a name where the input has a NUL.
    for (const char* other :
         {"",           "p",      "i",        "h7",        "h",
          "d",          "aa",     "ab",       "spa",       "spans",
          "Span",       "sectio", "sections", "templates", "template\xEF\xBF\xBD",
          "blockquote", "tt",     "dv",       "vid",       "nap"})
        EXPECT_EQ(ElementOf(other), Element::Other) << other;
}

// Each EXPECT_TRUE joins its calls with && and each EXPECT_FALSE with ||, so every call in a line
// must give the expected answer for it to pass.
TEST(ElementsTest, KindsOfElements) {
    EXPECT_TRUE(IsHeading(Element::H1) && IsHeading(Element::H6));
    // Hr and Header start with "h" as the headings do, yet are none.
    EXPECT_FALSE(IsHeading(Element::Hr) || IsHeading(Element::Header));
    EXPECT_TRUE(IsVoid(Element::Br) && IsVoid(Element::Meta) && IsVoid(Element::Wbr));
    // Other stands for every unknown name, so an unknown element is not taken for one without
    // content.
    EXPECT_FALSE(IsVoid(Element::A) || IsVoid(Element::Other));
    EXPECT_TRUE(IsUnseen(Element::Script) && IsUnseen(Element::Body));
    EXPECT_FALSE(IsUnseen(Element::Div));
    EXPECT_TRUE(IsWrapper(Element::Span) && IsWrapper(Element::A));
    EXPECT_FALSE(IsWrapper(Element::Other) || IsWrapper(Element::Li));
}

}  // namespace
}  // namespace folion::keys
