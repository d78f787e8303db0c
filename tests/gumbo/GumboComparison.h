// What our HTML tokenizer reads from a page, held against the document that gumbo, an
// independent HTML5 parser, builds from the same bytes: the same start tags at the same places
// with the same attributes, an end tag of ours wherever gumbo closed an element by one, the same
// text and the same comments, in the order of the input.
//
// gumbo builds a tree, and a tree builder changes a few things that a tokenizer reads as they
// are written; gumbo also strays from the standard in a few places. Each of those is allowed
// for only where it applies, counted, and explained in GumboComparison.cpp.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace folion::test {

enum class Allowance {
    NotUtf8,
    LeadingWhitespace,
    NewlineAfterPre,
    NulInText,
    RepeatedHtmlOrBody,
    IgnoredStartTag,
    ImageIsImg,
    IsindexExpanded,
    ForeignAttributeName,
    UnknownEndTagClosesUnknown,
    NulBeginsAttributeName,
    PositionBeforeEmptyEndTag,
    ControlCharacterReplaced,
    Count
};

std::string_view AllowanceName(Allowance allowance);

struct GumboComparison {
    // Why the two cannot be compared on this input (a tree-builder effect that changes the
    // tokenizer's own input, or a gumbo deviation that touches all of it); empty when they can.
    std::string notComparable;
    // The first difference; empty when they agree.
    std::string difference;
    // How often each allowance applied.
    std::array<int, static_cast<std::size_t>(Allowance::Count)> allowed{};
    // What was compared.
    std::size_t startTags = 0;
    std::size_t endTags = 0;
    std::size_t textBytes = 0;
    std::size_t comments = 0;

    bool Agrees() const { return notComparable.empty() && difference.empty(); }
};

GumboComparison CompareWithGumbo(std::string_view html);

// The same with our tokenizer reading other bytes than gumbo (of the same length, so that places
// line up): how the tests show that each kind of difference is found.
GumboComparison CompareReadings(std::string_view forGumbo, std::string_view forTokenizer);

}  // namespace folion::test
