/*
 * Checks decodeCharacterReferences, which turns "&...;" references in UTF-16 titles into the
 * characters they stand for. Each test hands expectDecodings a table of titles and expected
 * results, and each row is decoded on its own. A reference the decoder does not accept must come
 * back unchanged, so many rows expect their own input.
 */
#include "convert/CharacterReferences.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace folion {
namespace {

struct Case {
    std::u16string_view title;
    std::u16string_view expected;
};

void expectDecodings(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(decodeCharacterReferences(c.title), c.expected)
            << "title: " << ::testing::PrintToString(std::u16string(c.title));
    }
}

TEST(CharacterReferencesTest, DecodesReferencesInTypicalTitles) {
    expectDecodings({
        {u"", u""},
        {u"Tom &amp; Jerry", u"Tom & Jerry"},
        {u"Contents &#8212; Python", u"Contents \u2014 Python"},
        {u"&lt;vector&gt; &ndash; C++ &quot;STL&quot;", u"<vector> \u2013 C++ \"STL\""},
        {u"caf\u00E9 \xD83D\xDE00 &amp;", u"caf\u00E9 \xD83D\xDE00 &"},
    });
}

// Decoded are U+0020 to U+007E and U+00A0 to U+10FFFF without the surrogates D800 to DFFF; leading
// zeros do not matter. 4294967361 is 2^32 + 65, which a 32-bit value would cut down to 65, an "A".
TEST(CharacterReferencesTest, DecodesOnlyPrintableUnicodeCodePoints) {
    expectDecodings({
        {u"&#x1F600;", u"\xD83D\xDE00"},
        {u"&#X41;&#x6a;&#x6A;", u"Ajj"},
        {u"&#0065;&#x0000000041;", u"AA"},
        {u"&#0;&#10;&#x1F;&#x20;", u"&#0;&#10;&#x1F; "},
        {u"&#x7E;&#x7F;&#x80;&#x9F;&#xA0;", u"~&#x7F;&#x80;&#x9F;\u00A0"},
        {u"&#xD7FF;&#xD800;&#xDFFF;&#xE000;", u"\uD7FF&#xD800;&#xDFFF;\uE000"},
        {u"&#x10FFFF;&#1114111;", u"\xDBFF\xDFFF\xDBFF\xDFFF"},
        {u"&#x110000;&#1114112;", u"&#x110000;&#1114112;"},
        // Past 32 and 64 bits: these must not wrap around to "A" or anything else.
        {u"&#4294967361;&#x100000041;", u"&#4294967361;&#x100000041;"},
        {u"&#99999999999999999999;", u"&#99999999999999999999;"},
    });
}

// Case matters: "&LT;" is "<", but "&Lt;" is U+226A. One name may give two UTF-16 units, as a
// surrogate pair or a base with a combining mark.
TEST(CharacterReferencesTest, DecodesListedNamesExactlyAsSpelled) {
    expectDecodings({
        {u"&lt;&LT;&Lt;", u"<<\u226A"},
        {u"&AMP;&Amp;&aMp;", u"&&Amp;&aMp;"},
        {u"&NotEqualTilde;", u"\u2242\u0338"},
        {u"&Ascr;&fopf;", u"\xD835\xDC9C\xD835\xDD57"},
        {u"&CounterClockwiseContourIntegral;", u"\u2233"},
        {u"&unknown;&ampx;&notit;", u"&unknown;&ampx;&notit;"},
        {u"a&NewLine;b&Tab;c", u"a&NewLine;b&Tab;c"},
    });
}

// The ";" is required here, so "&amp" stays as it is, also before a blank.
TEST(CharacterReferencesTest, KeepsMalformedReferencesAsWritten) {
    expectDecodings({
        {u"&", u"&"},
        {u"R&D", u"R&D"},
        {u"&amp", u"&amp"},
        {u"&amp x", u"&amp x"},
        {u"& amp;", u"& amp;"},
        {u"&;&#;&#x;", u"&;&#;&#x;"},
        {u"&#12a;&#x12g;&#65", u"&#12a;&#x12g;&#65"},
        {u"&#-65;&#+65;&# 65;&#xx41;", u"&#-65;&#+65;&# 65;&#xx41;"},
        {u"&am\u00E9;", u"&am\u00E9;"},
    });
}

// Decoding is a single pass: "&amp;lt;" gives "&", then "lt;" is copied as plain text. An
// unfinished "&#65" must not swallow the reference that starts right after it.
TEST(CharacterReferencesTest, DoesNotRescanDecodedText) {
    expectDecodings({
        {u"&amp;lt;", u"&lt;"},
        {u"&amp;amp;", u"&amp;"},
        {u"&amp;#65;", u"&#65;"},
        {u"&#38;amp;", u"&amp;"},
        {u"&&amp;", u"&&"},
        {u"&#65&amp;", u"&#65&"},
    });
}

}  // namespace
}  // namespace folion
