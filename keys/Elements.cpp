#include "keys/Elements.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <iterator>

namespace folion::keys {

namespace {

// A name of up to eight bytes as one number, its first byte lowest: names hold no NUL (the
// tokenizer makes it U+FFFD), so two names are the same exactly when their numbers are.
constexpr std::uint64_t Packed(std::string_view name) {
    std::uint64_t packed = 0;
    for (std::size_t i = 0; i < name.size(); ++i)
        packed |= static_cast<std::uint64_t>(static_cast<unsigned char>(name[i])) << (8 * i);
    return packed;
}

// The names, in the order of Element, after Other.
constexpr std::string_view kNames[] = {
    "a",      "area", "article", "b",     "base",   "body",   "br",    "code",     "col",
    "dd",     "dfn",  "div",     "dl",    "dt",     "embed",  "h1",    "h2",       "h3",
    "h4",     "h5",   "h6",      "head",  "header", "hgroup", "hr",    "html",     "img",
    "input",  "li",   "link",    "math",  "meta",   "ol",     "param", "script",   "section",
    "source", "span", "strong",  "style", "svg",    "table",  "td",    "template", "th",
    "title",  "tr",   "track",   "ul",    "wbr"};
static_assert(std::size(kNames) == static_cast<std::size_t>(Element::Wbr));

// Each element's number; Other's, 0, is no name's.
constexpr auto kPackedNames = [] {
    std::array<std::uint64_t, std::size(kNames) + 1> packed{};
    for (std::size_t i = 0; i < std::size(kNames); ++i)
        packed[i + 1] = Packed(kNames[i]);
    return packed;
}();

// The names in 256 slots, one each: a name's slot is the top byte of its number times
// kMultiplier, the first of a run of odd numbers (tried when this compiles) that gives no two
// names the same slot. A tag's element is then found with a multiplication and a comparison.
constexpr int kSlotBits = 8;
constexpr std::size_t SlotOf(std::uint64_t packed, std::uint64_t multiplier) {
    return static_cast<std::size_t>((packed * multiplier) >> (64 - kSlotBits));
}
constexpr std::uint64_t kMultiplier = [] {
    for (std::uint64_t multiplier = 1;; multiplier += 0x9E3779B97F4A7C16) {
        std::array<bool, std::size_t{1} << kSlotBits> taken{};
        bool clash = false;
        for (std::size_t i = 1; i < kPackedNames.size() && !clash; ++i) {
            std::size_t slot = SlotOf(kPackedNames[i], multiplier);
            clash = taken[slot];
            taken[slot] = true;
        }
        if (!clash) return multiplier;
    }
}();
constexpr auto kSlots = [] {
    std::array<Element, std::size_t{1} << kSlotBits> slots{};
    for (std::size_t i = 1; i < kPackedNames.size(); ++i)
        slots[SlotOf(kPackedNames[i], kMultiplier)] = static_cast<Element>(i);
    return slots;
}();

// Packed(name) for a name of one to eight bytes, in a few loads rather than byte by byte.
std::uint64_t PackedName(std::string_view name) {
    if constexpr (std::endian::native != std::endian::little) return Packed(name);
    const char* bytes = name.data();
    std::size_t size = name.size();
    if (size >= 4) {
        std::uint32_t low = 0;
        std::uint32_t high = 0;
        std::memcpy(&low, bytes, 4);
        std::memcpy(&high, bytes + size - 4, 4);
        return low | (static_cast<std::uint64_t>(high) << (8 * (size - 4)));
    }
    auto byte = [bytes](std::size_t i) {
        return static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i]));
    };
    return byte(0) | (byte(size / 2) << (8 * (size / 2))) | (byte(size - 1) << (8 * (size - 1)));
}

}  // namespace

Element ElementOf(std::string_view name) {
    if (name.empty() || name.size() > 8) return Element::Other;
    std::uint64_t packed = PackedName(name);
    Element element = kSlots[SlotOf(packed, kMultiplier)];
    return kPackedNames[static_cast<std::size_t>(element)] == packed ? element : Element::Other;
}

bool IsVoid(Element element) {
    switch (element) {
        case Element::Area:
        case Element::Base:
        case Element::Br:
        case Element::Col:
        case Element::Embed:
        case Element::Hr:
        case Element::Img:
        case Element::Input:
        case Element::Link:
        case Element::Meta:
        case Element::Param:
        case Element::Source:
        case Element::Track:
        case Element::Wbr:
            return true;
        default:
            return false;
    }
}

bool IsUnseen(Element element) {
    switch (element) {
        case Element::Script:
        case Element::Style:
        case Element::Link:
        case Element::Meta:
        case Element::Template:
        case Element::Title:
        case Element::Base:
        case Element::Head:
        case Element::Html:
        case Element::Body:
            return true;
        default:
            return false;
    }
}

bool IsWrapper(Element element) {
    switch (element) {
        case Element::Div:
        case Element::Section:
        case Element::Article:
        case Element::Header:
        case Element::Hgroup:
        case Element::Span:
        case Element::A:
            return true;
        default:
            return false;
    }
}

bool IsList(Element element) {
    return element == Element::Ul || element == Element::Ol || element == Element::Dl ||
           element == Element::Table;
}

bool IsIndexItem(Element element) {
    return element == Element::Li || element == Element::Dt || element == Element::Tr;
}

bool ShowsName(Element element) {
    return element == Element::Code || element == Element::Strong || element == Element::B;
}

}  // namespace folion::keys
