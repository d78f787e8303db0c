// The elements that the page rules know by name, and what each is to them. A tag's name is told
// once, by one switch on its letters, rather than compared with every rule's names in turn.
#pragma once

#include <cstdint>
#include <string_view>

namespace folion::keys {

enum class Element : std::uint8_t {
    Other,  // any element no rule names
    A,
    Area,
    Article,
    B,
    Base,
    Body,
    Br,
    Code,
    Col,
    Dd,
    Dfn,
    Div,
    Dl,
    Dt,
    Embed,
    H1,
    H2,
    H3,
    H4,
    H5,
    H6,
    Head,
    Header,
    Hgroup,
    Hr,
    Html,
    Img,
    Input,
    Li,
    Link,
    Math,
    Meta,
    Ol,
    Param,
    Script,
    Section,
    Source,
    Span,
    Strong,
    Style,
    Svg,
    Table,
    Td,
    Template,
    Th,
    Title,
    Tr,
    Track,
    Ul,
    Wbr,
};

// The element a tag's name (in lower case) names.
Element ElementOf(std::string_view name);

constexpr bool IsHeading(Element element) {
    return element >= Element::H1 && element <= Element::H6;
}

// The void elements: a tag and nothing in it, and no end tag.
bool IsVoid(Element element);

// Elements whose place a reader cannot be sent to: no twin goes in front of them.
bool IsUnseen(Element element);

// Elements that may stand between a section's opening and its heading.
bool IsWrapper(Element element);

// The lists and tables of an index, and the items in them.
bool IsList(Element element);
bool IsIndexItem(Element element);

// What a defined term shows its name in: <code>, <strong> or <b>.
bool ShowsName(Element element);

}  // namespace folion::keys
