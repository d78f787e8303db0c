// The HTML tokenizer that the keys read entries with: any bytes in, tokens out. It must end; its
// tokens lie in the input in order, none sharing a byte with another, each beginning and ending
// as its kind does; names are in lower case and never empty, no tag repeats an attribute, and
// text, names and values read as written wherever there is nothing to decode. Valid UTF-8 gives
// valid UTF-8.
//
// Where gumbo is at hand (the Linux build with libgumbo-dev), the tokens are also held against
// gumbo's document for the same bytes, under the rules of tests/gumbo/GumboComparison.cpp: inputs
// that it cannot compare (a <select> or <frameset>, HTML inside SVG or MathML, ...) are checked
// for the invariants only.
//
// Input: the page, as bytes.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "keys/HtmlTokenizer.h"
#ifdef FOLION_FUZZ_GUMBO
#include "tests/gumbo/GumboComparison.h"
#endif

namespace folion::fuzz {

namespace {

using keys::HtmlAttribute;
using keys::HtmlToken;
using keys::HtmlTokenizer;
using keys::HtmlTokenKind;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

bool NothingToDecode(std::string_view raw) {
    return raw.find_first_of(std::string_view("&\r\0", 3)) == std::string_view::npos;
}

// A tag's or an attribute's name: not empty, no upper case, none of the characters that end it.
void CheckName(std::string_view name, std::string_view rule) {
    Require(!name.empty(), rule);
    for (char c : name) {
        Require(!(c >= 'A' && c <= 'Z') && !IsSpace(c) && c != '/' && c != '>', rule);
    }
}

void CheckTag(std::string_view input, const HtmlToken& token) {
    std::string_view raw = input.substr(token.begin, token.end - token.begin);
    bool end = token.kind == HtmlTokenKind::EndTag;
    Require(raw.starts_with(end ? "</" : "<") && raw.ends_with('>'),
            "a tag lies from its \"<\" to its \">\"");
    CheckName(token.name, "a tag's name is in lower case, not empty, and ends where it should");
    Require(token.name[0] >= 'a' && token.name[0] <= 'z', "a tag's name begins with a letter");
    std::string_view written = raw.substr(end ? 2 : 1, token.name.size());
    if (NothingToDecode(written)) {
        std::string lowered(written);
        std::transform(lowered.begin(), lowered.end(), lowered.begin(), Lower);
        Require(token.name == lowered, "a tag's name is the written one in lower case");
    }
    for (std::size_t i = 0; i < token.attributes.size(); ++i) {
        const HtmlAttribute& attribute = token.attributes[i];
        CheckName(attribute.name,
                  "an attribute's name is in lower case, not empty, and ends "
                  "where it should");
        for (std::size_t k = 0; k < i; ++k)
            Require(token.attributes[k].name != attribute.name, "no tag repeats an attribute");
        if (attribute.valueEnd == 0) {
            Require(attribute.value.empty(), "an attribute without a value has an empty one");
            continue;
        }
        Require(token.begin < attribute.valueBegin && attribute.valueBegin <= attribute.valueEnd &&
                    attribute.valueEnd < token.end,
                "an attribute's written value lies inside its tag");
        std::string_view value =
            input.substr(attribute.valueBegin, attribute.valueEnd - attribute.valueBegin);
        if (NothingToDecode(value))
            Require(attribute.value == value, "a value with nothing to decode reads as written");
    }
}

void CheckTokens(std::string_view input) {
    bool utf8 = IsValidUtf8(input);
    HtmlTokenizer tokenizer(input);
    std::size_t previousEnd = 0;
    for (std::size_t count = 0;; ++count) {
        Require(count <= input.size() + 1, "the tokenizer ends");
        const HtmlToken& token = tokenizer.Next();
        Require(token.begin >= previousEnd, "tokens follow one another and share no byte");
        if (token.begin > previousEnd) {
            // Only markup that makes no token leaves bytes out: "</>", an empty CDATA section,
            // or a tag that the input cuts off.
            std::string_view gap = input.substr(previousEnd, token.begin - previousEnd);
            for (bool dropped = true; dropped;) {
                dropped = false;
                for (std::string_view empty : {"</>", "<![CDATA[]]>"}) {
                    if (gap.starts_with(empty)) {
                        gap.remove_prefix(empty.size());
                        dropped = true;
                    }
                }
            }
            Require(
                gap.empty() || (gap.starts_with('<') && token.kind == HtmlTokenKind::EndOfInput),
                "only markup that makes no token lies between tokens");
        }
        if (token.kind == HtmlTokenKind::EndOfInput) {
            Require(token.begin == input.size() && token.end == input.size(),
                    "the end of input lies at the end");
            Require(tokenizer.Next().kind == HtmlTokenKind::EndOfInput,
                    "the end of input stays the end");
            return;
        }
        Require(token.begin < token.end && token.end <= input.size(),
                "a token spans some of the input");
        std::string_view raw = input.substr(token.begin, token.end - token.begin);
        std::string_view text = tokenizer.Text();
        if (token.kind != HtmlTokenKind::StartTag && token.kind != HtmlTokenKind::EndTag) {
            std::string_view written = token.written;
            Require(written.data() >= raw.data() &&
                        written.data() + written.size() <= raw.data() + raw.size(),
                    "a token's text as written lies inside the token");
            Require(tokenizer.Text() == text, "a token's text reads the same when asked again");
            if (NothingToDecode(written)) Require(text == written, "plain text reads as written");
        }
        switch (token.kind) {
            case HtmlTokenKind::StartTag:
            case HtmlTokenKind::EndTag:
                CheckTag(input, token);
                break;
            case HtmlTokenKind::Text:
                Require(!text.empty(), "a text token is not empty");
                if (NothingToDecode(raw) && !raw.starts_with("<![CDATA["))
                    Require(text == raw, "text with nothing to decode reads as written");
                if (raw.find('&') == std::string_view::npos)
                    Require(text.find('\r') == std::string_view::npos,
                            "text holds no CR but from a reference");
                break;
            case HtmlTokenKind::Comment:
                Require(raw.starts_with("<!") || raw.starts_with("<?") || raw.starts_with("</"),
                        "a comment begins as markup");
                Require(text.find_first_of(std::string_view("\r\0", 2)) == std::string_view::npos,
                        "a comment holds no CR and no NUL");
                break;
            case HtmlTokenKind::Doctype:
                Require(raw.size() >= 9 && raw.starts_with("<!"), "a doctype begins as one");
                break;
            case HtmlTokenKind::EndOfInput:
                break;
        }
        if (utf8) {
            bool valid = IsValidUtf8(token.name) && IsValidUtf8(text);
            for (const HtmlAttribute& attribute : token.attributes)
                valid = valid && IsValidUtf8(attribute.name) && IsValidUtf8(attribute.value);
            Require(valid, "UTF-8 in gives UTF-8 out");
        }
        previousEnd = token.end;
    }
}

}  // namespace

int FuzzOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    CheckTokens(input);
#ifdef FOLION_FUZZ_GUMBO
    test::GumboComparison comparison = test::CompareWithGumbo(input);
    if (comparison.notComparable.empty() && !comparison.difference.empty()) {
        std::fprintf(stderr, "\nfuzz: %s\n", comparison.difference.c_str());
        Broken("the tokens agree with gumbo's document");
    }
#endif
    return 0;
}

}  // namespace folion::fuzz
