#include "tests/gumbo/GumboComparison.h"

#include <gumbo.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "keys/HtmlTokenizer.h"
#include "tests/TestText.h"

// Where gumbo's document and our tokens may differ, and why each difference is legitimate:
//
// - NotUtf8: our tokenizer passes bytes that are not UTF-8 through as they are; gumbo reads each
//   as U+FFFD. No state of the tokenizer treats a byte past ASCII apart from another, so the two
//   are compared on the input with each such byte replaced by U+FFFD.
// - LeadingWhitespace: white space before the document's head is dropped by the tree builder
//   (the "initial", "before html" and "before head" insertion modes ignore it). Only text before
//   any other text can be there, so the text of both sides is compared without its leading
//   white space.
// - NewlineAfterPre: the tree builder drops a line feed that is the next token after an HTML
//   <pre>, <listing> or <textarea> start tag. Ours is dropped where gumbo made that element from
//   that tag.
// - NulInText: the tree builder drops NUL characters of text in HTML content, which the
//   tokenizer hands on as they are (in raw text, comments and attributes it makes them U+FFFD,
//   and those are compared). In SVG and MathML the tree builder turns them into U+FFFD instead,
//   so pages with both are not compared.
// - RepeatedHtmlOrBody: a second <html> or <body> start tag makes no element: the tree builder
//   adds those of its attributes that the first element lacks to that element. Such an
//   attribute is checked against our tag it came from.
// - IgnoredStartTag: start tags that the tree builder ignores where they cannot stand: table
//   parts outside a table, <head> after the head, <frame> outside a frameset, a <form> inside a
//   form, <frameset> once the body has content, <select> inside a select.
// - ImageIsImg: the tree builder turns <image> into <img>.
// - IsindexExpanded: the older tree builder that gumbo follows turns <isindex> into a form with a
//   prompt of its own; that form is skipped.
// - ForeignAttributeName: in SVG and MathML the tree builder restores the case of attribute
//   names (viewBox, definitionURL) and splits xlink:, xml: and xmlns: off as namespaces; gumbo's
//   names there are compared in lower case with their prefix put back.
// - UnknownEndTagClosesUnknown: gumbo deviates here. It tells elements apart by a tag number,
//   which all tags it does not know share, so "</bar>" closes an open <foo>. The standard
//   compares names. Allowed when both names are unknown to gumbo.
// - NulBeginsAttributeName: gumbo deviates in one more place. It drops a NUL that begins an
//   attribute's name ("<a \0b>" gives "b", which may then repeat an earlier name and go); the
//   standard makes it U+FFFD ("\uFFFDb"). Where a tag holds a NUL and the attributes differ,
//   ours are compared as gumbo would have them: a leading U+FFFD dropped from a name where that
//   makes it gumbo's, and the first of each name kept. When that does not line them up (two
//   names that are the same on our side may differ in gumbo's), the input is not compared.
// - PositionBeforeEmptyEndTag: gumbo deviates here too. After "</>", which makes no token, it
//   does not move the start of the next token: that token's position and original text begin
//   at the "</>". Such positions are moved past it.
// - ControlCharacterReplaced: gumbo deviates here as well. It reads control characters other than
//   white space and NUL (U+0001-U+0008, U+000B, U+000E-U+001F, U+007F-U+009F) and
//   noncharacters (U+FDD0-U+FDEF, U+xFFFE, U+xFFFF) in the input as U+FFFD; the standard keeps
//   them and only counts them as errors. No state of the tokenizer treats them or U+FFFD apart
//   from other characters, so the two are compared on the input with them already replaced.
//
// Inputs on which the two cannot be compared at all (notComparable):
// - a <select> or <frameset> element: in those the tree builder ignores almost every start tag,
//   raw-text elements included, so the tokenizer that gumbo drives reads what follows otherwise.
// - an HTML integration point inside SVG or MathML (<foreignObject>, <desc>, <title>, <mi>,
//   <mo>, <mn>, <ms>, <mtext>, <annotation-xml>): HTML inside foreign content, where only the
//   tree builder's stack of open elements decides whether <style> holds raw text or <![CDATA[
//   opens a section. Our tokenizer follows the <svg> and <math> elements alone.
// - an <svg> or <math> element that the end tag of an HTML element closed ("<div><svg></div>"):
//   only the tree builder knows which HTML elements are open around foreign content. Our
//   tokenizer leaves it at the end tag of its root, or at a start tag that breaks out of it.
// - a numeric character reference whose value passes 2^31: gumbo adds up the code point in a
//   32-bit integer, which overflows; what it gives then varies with the number: nothing, "&", or
//   the character the value wraps around to ("&#x100000041;" gives "A"). The standard gives
//   U+FFFD for any value past U+10FFFF.
// - NUL characters together with SVG or MathML content (see NulInText).
// - an SVG or MathML element whose start tag follows "</>" directly, or SVG or MathML content
//   with an end tag right after "</>": gumbo takes the "</>" into the tag's text (see
//   PositionBeforeEmptyEndTag), and in foreign content it matches end tags by their text, so
//   "</svg>" leaves such an <svg> open, and "</></svg>" closes nothing.
// - SVG or MathML content with an end tag that holds more than its name ("</g >", "</g/>",
//   "</math a>"): in foreign content gumbo matches end tags by their text, and such an end tag
//   then closes nothing.
// - "</" followed by NUL: the bogus comment that begins there comes out of gumbo empty; the
//   standard reads U+FFFD and the rest up to ">".

namespace folion::test {

namespace {

using keys::HtmlToken;
using keys::HtmlTokenizer;
using keys::HtmlTokenKind;

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lowered(std::string_view text) {
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), Lower);
    return lowered;
}

bool IsForbiddenCodePoint(std::uint32_t c) {
    return (c >= 0x1 && c <= 0x8) || c == 0xB || (c >= 0xE && c <= 0x1F) ||
           (c >= 0x7F && c <= 0x9F) || (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
}

// The input as gumbo reads it: each byte that is not UTF-8, and each code point of
// IsForbiddenCodePoint, turned into U+FFFD.
std::string AsGumboReadsIt(std::string_view html, int& invalid, int& forbidden) {
    std::string out;
    out.reserve(html.size());
    for (std::size_t i = 0; i < html.size();) {
        char32_t c = 0;
        std::size_t length = NextUtf8Character(html, i, c);
        if (length == 0) {
            out += kReplacement;
            ++invalid;
            ++i;
            continue;
        }
        if (IsForbiddenCodePoint(c)) {
            out += kReplacement;
            ++forbidden;
        } else {
            out.append(html.substr(i, length));
        }
        i += length;
    }
    return out;
}

// True when a numeric reference's value passes 2^31 - 1, where gumbo's code point overflows.
bool HasOverflowingNumericReference(std::string_view html) {
    for (std::size_t at = html.find("&#"); at != std::string_view::npos;
         at = html.find("&#", at + 1)) {
        std::size_t i = at + 2;
        bool hex = i < html.size() && (html[i] == 'x' || html[i] == 'X');
        if (hex) ++i;
        std::uint64_t value = 0;
        for (; i < html.size(); ++i) {
            char c = html[i];
            int digit = c >= '0' && c <= '9'          ? c - '0'
                        : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                      : -1;
            if (digit < 0) break;
            value = value * (hex ? 16 : 10) + static_cast<unsigned>(digit);
            if (value > 0x7FFFFFFF) return true;
        }
    }
    return false;
}

// The name of a tag as written after its "<", in lower case, NUL as U+FFFD: for the elements
// that gumbo knows only by their text (it keeps no name for tags it does not know).
std::string NameFromSource(std::string_view tagText) {
    std::string name;
    for (std::size_t i = 1; i < tagText.size(); ++i) {
        char c = tagText[i];
        if (IsSpace(c) || c == '/' || c == '>') break;
        if (c == '\0') {
            name += kReplacement;
        } else {
            name += Lower(c);
        }
    }
    return name;
}

// A tag's original text without the "</>" that gumbo may take in front of it.
std::string_view WithoutEmptyEndTags(const GumboStringPiece& original) {
    std::string_view text(original.data, original.length);
    while (text.starts_with("</>"))
        text.remove_prefix(3);
    return text;
}

std::string ElementName(const GumboElement& element) {
    if (element.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(element.tag);
    return NameFromSource(WithoutEmptyEndTags(element.original_tag));
}

// The input around `at`, for a message.
std::string Excerpt(std::string_view html, std::size_t at) {
    std::size_t begin = at > 40 ? at - 40 : 0;
    std::string excerpt;
    for (char c : html.substr(begin, 100)) {
        if (c == '\n') {
            excerpt += "\\n";
        } else if (c == '\r') {
            excerpt += "\\r";
        } else if (c == '\0') {
            excerpt += "\\0";
        } else {
            excerpt += c;
        }
    }
    return " near byte " + std::to_string(at) + ": \"" + excerpt + "\"";
}

using Attributes = std::vector<std::pair<std::string, std::string>>;

// A name without the U+FFFD it begins with, if it does; itself otherwise.
std::string_view WithoutLeadingReplacement(std::string_view name) {
    return name.starts_with(kReplacement) ? name.substr(kReplacement.size()) : name;
}

// True when our attributes become gumbo's once the U+FFFD that began some of their names is
// dropped, as gumbo drops a NUL there, and a name that then repeats goes. Which names began with
// a NUL is not known here: each is taken as written while that matches gumbo's next attribute.
bool MatchesWithNulsDropped(const Attributes& ours, const Attributes& theirs) {
    std::vector<std::string_view> kept;
    auto isKept = [&kept](std::string_view name) {
        return std::find(kept.begin(), kept.end(), name) != kept.end();
    };
    std::size_t next = 0;
    for (const auto& [name, value] : ours) {
        bool matched = false;
        for (std::string_view candidate :
             {std::string_view(name), WithoutLeadingReplacement(name)}) {
            if (!matched && next < theirs.size() && theirs[next].first == candidate &&
                theirs[next].second == value && !isKept(candidate)) {
                kept.push_back(candidate);
                ++next;
                matched = true;
            }
        }
        if (!matched && !isKept(name) && !isKept(WithoutLeadingReplacement(name))) return false;
    }
    return next == theirs.size();
}

std::string Describe(std::string_view name, const Attributes& attributes) {
    std::string out = "<" + std::string(name);
    for (const auto& [attributeName, value] : attributes)
        out += " " + attributeName + "=\"" + value + "\"";
    return out + ">";
}

struct Tag {
    std::size_t offset = 0;
    std::size_t end = 0;  // ours only
    std::string name;
    Attributes attributes;
    bool html = true;      // gumbo's only: in the HTML namespace
    bool matched = false;  // gumbo's: found among ours; ours: found in gumbo's tree
};

// True when gumbo may have dropped a NUL that began one of the tag's attribute names: the tag
// holds a NUL, and a name of ours begins with U+FFFD.
bool NulMayBeginName(std::string_view input, const Tag& tag) {
    return input.substr(tag.offset, tag.end - tag.offset).find('\0') != std::string_view::npos &&
           std::any_of(tag.attributes.begin(), tag.attributes.end(), [](const auto& attribute) {
               return std::string_view(attribute.first).starts_with(kReplacement);
           });
}

struct EndTag {
    std::size_t offset;
    std::string name;
    bool implicit = false;  // gumbo's: it closed an element of another name
    bool unknown = false;   // gumbo's: the element's tag is not one gumbo knows
};

// An attribute that gumbo moved from a repeated <html> or <body> tag to the first element.
struct MergedAttribute {
    std::size_t offset;
    std::string element;
    std::string name;
    std::string value;
};

struct Piece {
    std::size_t offset;
    std::string text;
};

struct GumboSide {
    std::vector<Tag> tags;  // by offset
    std::vector<EndTag> ends;
    std::vector<MergedAttribute> merged;
    std::vector<Piece> texts;
    std::vector<Piece> comments;
    bool foreign = false;           // any SVG or MathML element
    bool integrationPoint = false;  // HTML inside SVG or MathML
    bool selectOrFrameset = false;
    bool foreignClosedByHtml = false;      // an <svg> or <math> closed by an HTML element's end tag
    bool foreignAfterEmptyEndTag = false;  // an SVG or MathML start tag right after "</>"
    int isindex = 0;
    int foreignNames = 0;
    int movedPositions = 0;
};

// Where a node's markup begins in the input: gumbo's position, past any "</>" it holds.
std::size_t SourceOffset(std::size_t offset, const GumboStringPiece& original, int& moved) {
    std::string_view text(original.data, original.length);
    while (text.starts_with("</>")) {
        text.remove_prefix(3);
        offset += 3;
        ++moved;
    }
    return offset;
}

std::string AttributeName(const GumboAttribute& attribute, bool foreign, int& adjusted) {
    std::string name = attribute.name;
    switch (attribute.attr_namespace) {
        case GUMBO_ATTR_NAMESPACE_XLINK:
            name = "xlink:" + name;
            break;
        case GUMBO_ATTR_NAMESPACE_XML:
            name = "xml:" + name;
            break;
        case GUMBO_ATTR_NAMESPACE_XMLNS:
            if (name != "xmlns") name = "xmlns:" + name;
            break;
        case GUMBO_ATTR_NAMESPACE_NONE:
            break;
    }
    if (!foreign) return name;
    std::string lowered = Lowered(name);
    if (lowered != attribute.name) ++adjusted;
    return lowered;
}

bool IsIntegrationPoint(const GumboElement& element) {
    if (element.tag_namespace == GUMBO_NAMESPACE_SVG)
        return element.tag == GUMBO_TAG_FOREIGNOBJECT || element.tag == GUMBO_TAG_DESC ||
               element.tag == GUMBO_TAG_TITLE;
    if (element.tag_namespace == GUMBO_NAMESPACE_MATHML)
        return element.tag == GUMBO_TAG_MI || element.tag == GUMBO_TAG_MO ||
               element.tag == GUMBO_TAG_MN || element.tag == GUMBO_TAG_MS ||
               element.tag == GUMBO_TAG_MTEXT || element.tag == GUMBO_TAG_ANNOTATION_XML;
    return false;
}

GumboSide ReadGumbo(std::string_view html, const GumboNode* root) {
    GumboSide side;
    std::vector<const GumboNode*> pending{root};
    auto offsetOf = [html](const char* data) {
        return static_cast<std::size_t>(data - html.data());
    };
    while (!pending.empty()) {
        const GumboNode* node = pending.back();
        pending.pop_back();
        const GumboVector* children = nullptr;
        switch (node->type) {
            case GUMBO_NODE_DOCUMENT:
                children = &node->v.document.children;
                break;
            case GUMBO_NODE_ELEMENT:
            case GUMBO_NODE_TEMPLATE: {
                const GumboElement& element = node->v.element;
                if (node->parse_flags & GUMBO_INSERTION_FROM_ISINDEX) {
                    ++side.isindex;
                    break;
                }
                bool foreign = element.tag_namespace != GUMBO_NAMESPACE_HTML;
                side.foreign = side.foreign || foreign;
                side.foreignAfterEmptyEndTag =
                    side.foreignAfterEmptyEndTag ||
                    (foreign &&
                     std::string_view(element.original_tag.data, element.original_tag.length)
                         .starts_with("</>"));
                side.integrationPoint = side.integrationPoint || IsIntegrationPoint(element);
                side.selectOrFrameset =
                    side.selectOrFrameset || (!foreign && (element.tag == GUMBO_TAG_SELECT ||
                                                           element.tag == GUMBO_TAG_FRAMESET));
                std::string name = ElementName(element);
                const char* tagBegin = element.original_tag.data;
                const char* tagEnd = tagBegin + element.original_tag.length;
                bool fromSource = element.original_tag.length > 0 &&
                                  !(node->parse_flags & GUMBO_INSERTION_BY_PARSER);
                // A formatting element that the tree builder opens again shares its start tag
                // with the first: compared there.
                bool clone =
                    (node->parse_flags & (GUMBO_INSERTION_RECONSTRUCTED_FORMATTING_ELEMENT |
                                          GUMBO_INSERTION_ADOPTION_AGENCY_CLONED)) != 0;
                Tag tag;
                if (fromSource) {
                    tag.offset = SourceOffset(element.start_pos.offset, element.original_tag,
                                              side.movedPositions);
                    tag.name = name;
                    tag.html = !foreign;
                }
                for (unsigned i = 0; i < element.attributes.length; ++i) {
                    const auto& attribute =
                        *static_cast<const GumboAttribute*>(element.attributes.data[i]);
                    std::string attributeName =
                        AttributeName(attribute, foreign, side.foreignNames);
                    const char* at = attribute.original_name.data;
                    if (at >= tagBegin && at < tagEnd) {
                        if (fromSource)
                            tag.attributes.emplace_back(std::move(attributeName), attribute.value);
                    } else if (!clone) {
                        side.merged.push_back(
                            {offsetOf(at), name, std::move(attributeName), attribute.value});
                    }
                }
                if (fromSource) side.tags.push_back(std::move(tag));
                if (element.original_end_tag.length > 0 && foreign &&
                    (element.tag == GUMBO_TAG_SVG || element.tag == GUMBO_TAG_MATH)) {
                    std::string endName =
                        NameFromSource(WithoutEmptyEndTags(element.original_end_tag).substr(1));
                    side.foreignClosedByHtml =
                        side.foreignClosedByHtml || (endName != "svg" && endName != "math");
                }
                if (element.original_end_tag.length > 0) {
                    // A clone starts with a copy of its original's end, which may be of another
                    // name: there only that an end tag lies there is checked.
                    bool implicit =
                        clone || (node->parse_flags & GUMBO_INSERTION_IMPLICIT_END_TAG) != 0;
                    side.ends.push_back(
                        {SourceOffset(element.end_pos.offset, element.original_end_tag,
                                      side.movedPositions),
                         name, implicit, element.tag == GUMBO_TAG_UNKNOWN});
                }
                children = &element.children;
                break;
            }
            case GUMBO_NODE_TEXT:
            case GUMBO_NODE_WHITESPACE:
            case GUMBO_NODE_CDATA:
                side.texts.push_back({SourceOffset(node->v.text.start_pos.offset,
                                                   node->v.text.original_text, side.movedPositions),
                                      node->v.text.text});
                break;
            case GUMBO_NODE_COMMENT:
                side.comments.push_back(
                    {SourceOffset(node->v.text.start_pos.offset, node->v.text.original_text,
                                  side.movedPositions),
                     node->v.text.text});
                break;
        }
        if (children != nullptr) {
            for (unsigned i = 0; i < children->length; ++i)
                pending.push_back(static_cast<const GumboNode*>(children->data[i]));
        }
    }
    auto byOffset = [](const auto& a, const auto& b) { return a.offset < b.offset; };
    std::sort(side.tags.begin(), side.tags.end(), byOffset);
    std::stable_sort(side.texts.begin(), side.texts.end(), byOffset);
    std::sort(side.comments.begin(), side.comments.end(), byOffset);
    return side;
}

template <typename Item>
Item* FindAt(std::vector<Item>& items, std::size_t offset) {
    auto found =
        std::lower_bound(items.begin(), items.end(), offset,
                         [](const Item& item, std::size_t at) { return item.offset < at; });
    return found != items.end() && found->offset == offset ? &*found : nullptr;
}

bool IsIgnorableStartTag(std::string_view name) {
    static constexpr std::string_view kNames[] = {"caption", "col",   "colgroup", "frame", "tbody",
                                                  "td",      "tfoot", "th",       "thead", "tr",
                                                  "head",    "form",  "frameset", "select"};
    return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

struct Deleter {
    void operator()(GumboOutput* output) const {
        gumbo_destroy_output(&kGumboDefaultOptions, output);
    }
};

}  // namespace

std::string_view AllowanceName(Allowance allowance) {
    switch (allowance) {
        case Allowance::NotUtf8:
            return "byte that is not UTF-8 read as U+FFFD";
        case Allowance::LeadingWhitespace:
            return "white space before the head dropped";
        case Allowance::NewlineAfterPre:
            return "line feed after <pre>, <listing> or <textarea> dropped";
        case Allowance::NulInText:
            return "NUL in text dropped";
        case Allowance::RepeatedHtmlOrBody:
            return "repeated <html> or <body> merged into the first";
        case Allowance::IgnoredStartTag:
            return "start tag ignored where it cannot stand";
        case Allowance::ImageIsImg:
            return "<image> made <img>";
        case Allowance::IsindexExpanded:
            return "<isindex> made a form";
        case Allowance::ForeignAttributeName:
            return "SVG or MathML attribute name adjusted";
        case Allowance::UnknownEndTagClosesUnknown:
            return "gumbo: unknown end tag closed another unknown element";
        case Allowance::NulBeginsAttributeName:
            return "gumbo: NUL that began an attribute name dropped";
        case Allowance::PositionBeforeEmptyEndTag:
            return "gumbo: position at a \"</>\" before the token";
        case Allowance::ControlCharacterReplaced:
            return "gumbo: control character or noncharacter read as U+FFFD";
        case Allowance::Count:
            break;
    }
    return "?";
}

GumboComparison CompareWithGumbo(std::string_view html) { return CompareReadings(html, html); }

GumboComparison CompareReadings(std::string_view forGumbo, std::string_view forTokenizer) {
    GumboComparison result;
    auto allow = [&result](Allowance allowance, int times = 1) {
        result.allowed[static_cast<std::size_t>(allowance)] += times;
    };
    int invalid = 0;
    int forbidden = 0;
    std::string replaced = AsGumboReadsIt(forGumbo, invalid, forbidden);
    allow(Allowance::NotUtf8, invalid);
    allow(Allowance::ControlCharacterReplaced, forbidden);
    std::string_view html = invalid + forbidden > 0 ? std::string_view(replaced) : forGumbo;
    int ignored = 0;
    std::string ourReplaced =
        forTokenizer == forGumbo ? std::string() : AsGumboReadsIt(forTokenizer, ignored, ignored);
    std::string_view ourInput = forTokenizer == forGumbo ? html : std::string_view(ourReplaced);
    if (HasOverflowingNumericReference(html)) {
        result.notComparable = "a numeric reference past 2^31 (gumbo's code point overflows)";
        return result;
    }
    std::unique_ptr<GumboOutput, Deleter> output(
        gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size()));
    GumboSide gumbo = ReadGumbo(html, output->document);
    if (gumbo.selectOrFrameset) {
        result.notComparable = "a <select> or <frameset> element";
        return result;
    }
    if (gumbo.foreignClosedByHtml) {
        result.notComparable = "SVG or MathML closed by an HTML element's end tag";
        return result;
    }
    if (html.find(std::string_view("</\0", 3)) != std::string_view::npos) {
        result.notComparable = "\"</\" followed by NUL (gumbo's comment comes out empty)";
        return result;
    }
    if (gumbo.foreignAfterEmptyEndTag) {
        result.notComparable = "SVG or MathML right after \"</>\" (gumbo cannot close it)";
        return result;
    }
    if (gumbo.integrationPoint) {
        result.notComparable = "HTML inside SVG or MathML";
        return result;
    }
    if (gumbo.foreign && html.find('\0') != std::string_view::npos) {
        result.notComparable = "NUL with SVG or MathML";
        return result;
    }
    allow(Allowance::IsindexExpanded, gumbo.isindex);
    allow(Allowance::ForeignAttributeName, gumbo.foreignNames);
    allow(Allowance::PositionBeforeEmptyEndTag, gumbo.movedPositions);

    // Our tokens, with the tree builder's effects on text applied where gumbo shows them.
    std::vector<Tag> starts;
    std::vector<EndTag> ends;
    std::string text;
    std::vector<Piece> comments;
    bool moreThanName = false;  // an end tag with white space, "/" or attributes after its name
    bool endAfterEmptyEndTag = false;  // an end tag right after "</>"
    HtmlTokenizer tokenizer(ourInput);
    HtmlTokenKind previousKind = HtmlTokenKind::EndOfInput;
    std::size_t previousBegin = 0;
    for (std::size_t count = 0;; ++count) {
        const HtmlToken& token = tokenizer.Next();
        if (token.kind == HtmlTokenKind::EndOfInput) break;
        if (count > ourInput.size()) {
            result.difference = "our tokenizer does not end";
            return result;
        }
        switch (token.kind) {
            case HtmlTokenKind::StartTag: {
                Tag tag{token.begin, token.end, std::string(token.name), {}};
                for (const keys::HtmlAttribute& attribute : token.attributes)
                    tag.attributes.emplace_back(attribute.name, attribute.value);
                starts.push_back(std::move(tag));
                break;
            }
            case HtmlTokenKind::EndTag:
                ends.push_back({token.begin, std::string(token.name)});
                moreThanName = moreThanName ||
                               ourInput.substr(token.begin, token.end - token.begin)
                                       .find_first_of(" \t\n\f\r/", 2) != std::string_view::npos;
                endAfterEmptyEndTag =
                    endAfterEmptyEndTag ||
                    (token.begin >= 3 && ourInput.substr(token.begin - 3, 3) == "</>");
                break;
            case HtmlTokenKind::Text: {
                std::string_view piece = tokenizer.Text();
                // The next token, even past a "</>" that makes none.
                if (previousKind == HtmlTokenKind::StartTag && piece.starts_with('\n')) {
                    const Tag* element = FindAt(gumbo.tags, previousBegin);
                    if (element != nullptr && element->html &&
                        (element->name == "pre" || element->name == "listing" ||
                         element->name == "textarea")) {
                        piece.remove_prefix(1);
                        allow(Allowance::NewlineAfterPre);
                    }
                }
                for (char c : piece) {
                    if (c == '\0') {
                        allow(Allowance::NulInText);
                    } else {
                        text += c;
                    }
                }
                break;
            }
            case HtmlTokenKind::Comment:
                comments.push_back({token.begin, std::string(tokenizer.Text())});
                break;
            default:
                break;
        }
        previousKind = token.kind;
        previousBegin = token.begin;
    }

    if (gumbo.foreign && endAfterEmptyEndTag) {
        result.notComparable = "SVG or MathML with an end tag right after \"</>\"";
        return result;
    }
    if (gumbo.foreign && moreThanName) {
        result.notComparable = "SVG or MathML with an end tag that holds more than its name";
        return result;
    }

    // Start tags, each at the same place with the same name and attributes.
    for (Tag& ours : starts) {
        Tag* theirs = FindAt(gumbo.tags, ours.offset);
        if (theirs == nullptr) {
            if (ours.name == "html" || ours.name == "body") {
                allow(Allowance::RepeatedHtmlOrBody);
            } else if (ours.name == "isindex") {
                // Counted with the form it became.
            } else if (IsIgnorableStartTag(ours.name)) {
                allow(Allowance::IgnoredStartTag);
            } else {
                result.difference = "our start tag " + Describe(ours.name, ours.attributes) +
                                    " is not in gumbo's document" + Excerpt(html, ours.offset);
                return result;
            }
            continue;
        }
        ours.matched = theirs->matched = true;
        if (ours.name != theirs->name) {
            if (ours.name == "image" && theirs->name == "img" && theirs->html) {
                allow(Allowance::ImageIsImg);
            } else {
                result.difference = "our start tag <" + ours.name + "> is <" + theirs->name +
                                    "> in gumbo's document" + Excerpt(html, ours.offset);
                return result;
            }
        }
        if (ours.attributes != theirs->attributes && NulMayBeginName(ourInput, ours)) {
            if (!MatchesWithNulsDropped(ours.attributes, theirs->attributes)) {
                // Names that differ only once gumbo has dropped the NUL may have gone as
                // repeats on our side: the two cannot be lined up.
                result.notComparable = "a NUL that begins an attribute name (gumbo drops it)";
                return result;
            }
            allow(Allowance::NulBeginsAttributeName);
        } else if (ours.attributes != theirs->attributes) {
            result.difference = "our start tag " + Describe(ours.name, ours.attributes) + " is " +
                                Describe(theirs->name, theirs->attributes) +
                                " in gumbo's document" + Excerpt(html, ours.offset);
            return result;
        }
        ++result.startTags;
    }
    for (const Tag& theirs : gumbo.tags) {
        if (!theirs.matched) {
            result.difference = "gumbo's element " + Describe(theirs.name, theirs.attributes) +
                                " comes from no start tag of ours" + Excerpt(html, theirs.offset);
            return result;
        }
    }
    for (const MergedAttribute& merged : gumbo.merged) {
        auto after =
            std::upper_bound(starts.begin(), starts.end(), merged.offset,
                             [](std::size_t at, const Tag& tag) { return at < tag.offset; });
        const Tag* source = after == starts.begin() ? nullptr : &*(after - 1);
        bool found = source != nullptr && !source->matched && merged.offset < source->end &&
                     source->name == merged.element;
        if (found) {
            auto written = [&merged](const auto& attribute) {
                return attribute == std::pair(merged.name, merged.value);
            };
            auto nulDropped = [&merged](const auto& attribute) {
                return attribute.second == merged.value &&
                       WithoutLeadingReplacement(attribute.first) == merged.name;
            };
            const Attributes& attributes = source->attributes;
            if (std::none_of(attributes.begin(), attributes.end(), written)) {
                found = std::any_of(attributes.begin(), attributes.end(), nulDropped);
                if (found) {
                    allow(Allowance::NulBeginsAttributeName);
                } else if (NulMayBeginName(ourInput, *source)) {
                    result.notComparable = "a NUL that begins an attribute name (gumbo drops it)";
                    return result;
                }
            }
        }
        if (!found) {
            result.difference = "gumbo's <" + merged.element + "> has " + merged.name + "=\"" +
                                merged.value + "\" from no repeated tag of ours" +
                                Excerpt(html, merged.offset);
            return result;
        }
    }

    // End tags: where gumbo closed an element by an end tag, we read one of that name.
    for (const EndTag& theirs : gumbo.ends) {
        EndTag* ours = FindAt(ends, theirs.offset);
        if (ours == nullptr) {
            result.difference = "gumbo closed <" + theirs.name +
                                "> by an end tag where we read none" + Excerpt(html, theirs.offset);
            return result;
        }
        if (!theirs.implicit && ours->name != theirs.name) {
            if (theirs.unknown &&
                gumbo_tagn_enum(ours->name.data(), static_cast<unsigned>(ours->name.size())) ==
                    GUMBO_TAG_UNKNOWN) {
                allow(Allowance::UnknownEndTagClosesUnknown);
            } else {
                result.difference = "gumbo closed <" + theirs.name + "> by our </" + ours->name +
                                    ">" + Excerpt(html, theirs.offset);
                return result;
            }
        }
        ++result.endTags;
    }

    // Text, in the order of the input.
    std::string theirText;
    for (const Piece& piece : gumbo.texts)
        theirText += piece.text;
    std::size_t ourLead = text.find_first_not_of(" \t\n\f\r");
    std::size_t theirLead = theirText.find_first_not_of(" \t\n\f\r");
    ourLead = ourLead == std::string::npos ? text.size() : ourLead;
    theirLead = theirLead == std::string::npos ? theirText.size() : theirLead;
    if (ourLead != theirLead) allow(Allowance::LeadingWhitespace);
    std::string_view ourRest = std::string_view(text).substr(ourLead);
    std::string_view theirRest = std::string_view(theirText).substr(theirLead);
    if (ourRest != theirRest) {
        auto [o, t] =
            std::mismatch(ourRest.begin(), ourRest.end(), theirRest.begin(), theirRest.end());
        std::size_t at = static_cast<std::size_t>(o - ourRest.begin());
        std::size_t from = at > 30 ? at - 30 : 0;
        result.difference = "text differs after " + std::to_string(at) + " bytes: ours \"" +
                            std::string(ourRest.substr(from, 60)) + "\", gumbo's \"" +
                            std::string(theirRest.substr(from, 60)) + "\"";
        (void)t;
        return result;
    }
    result.textBytes = ourRest.size();

    // Comments, each at the same place with the same text.
    for (std::size_t i = 0; i < std::max(comments.size(), gumbo.comments.size()); ++i) {
        if (i >= comments.size() || i >= gumbo.comments.size() ||
            comments[i].offset != gumbo.comments[i].offset ||
            comments[i].text != gumbo.comments[i].text) {
            const Piece& where = i < comments.size() ? comments[i] : gumbo.comments[i];
            result.difference =
                "comment differs: ours \"" + (i < comments.size() ? comments[i].text : "(none)") +
                "\", gumbo's \"" + (i < gumbo.comments.size() ? gumbo.comments[i].text : "(none)") +
                "\"" + Excerpt(html, where.offset);
            return result;
        }
    }
    result.comments = comments.size();
    return result;
}

}  // namespace folion::test
