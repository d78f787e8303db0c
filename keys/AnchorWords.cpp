/*
 * Splits anchor names into a prefix and a readable word, and counts how widely each prefix is
 * used. AnchorPrefix finds the prefix, AnchorPrefixes tallies it by anchors and pages until it
 * counts as learned, and AnchorWord decodes what follows it. An empty result from either function
 * means that the anchor offers nothing usable.
 */
#include "keys/AnchorWords.h"

#include <algorithm>

#include "keys/KeyText.h"

namespace folion::keys {

namespace {

// Both minimums must be met: 50 anchors on 4 pages do not make a prefix learned.
constexpr std::size_t kFewestAnchors = 20;
constexpr std::size_t kFewestPages = 5;
// Counted in UTF-8 bytes, so an accented letter takes two or more.
constexpr std::size_t kLongestWord = 60;
constexpr int kMostWords = 6;

bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "_002c": how some generators write a character that an anchor cannot hold.
bool IsUnitEscape(std::string_view text, std::size_t at) {
    if (at + 5 > text.size() || text[at] != '_') return false;
    for (std::size_t i = 1; i < 5; ++i) {
        if (HexValue(text[at + i]) < 0) return false;
    }
    return true;
}

}  // namespace

// "index-open" gives "index-", separator included, but "index-" alone gives nothing, as no word
// would be left. "comma_002c" gives nothing either, since its underscore begins an escape. The
// result is a view into the anchor and lasts only as long as its text.
std::string_view AnchorPrefix(std::string_view anchor) {
    std::size_t letters = 0;
    while (letters < anchor.size() && (IsLower(anchor[letters]) || IsUpper(anchor[letters])))
        ++letters;
    if (letters == 0) return {};
    char after = letters < anchor.size() ? anchor[letters] : '\0';
    if ((after == '-' || after == ':' || (after == '_' && !IsUnitEscape(anchor, letters))) &&
        letters + 1 < anchor.size())
        return anchor.substr(0, letters + 1);
    // "XREFabs": capitals glued to a lower-case name.
    std::size_t capitals = 0;
    while (capitals < anchor.size() && IsUpper(anchor[capitals]))
        ++capitals;
    if (capitals >= 2 && capitals < anchor.size() && IsLower(anchor[capitals]))
        return anchor.substr(0, capitals);
    return {};
}

// The prefix must be the anchor's own beginning, since only its length is used here.
std::string AnchorWord(std::string_view anchor, std::string_view prefix) {
    std::string_view rest = anchor.substr(prefix.size());
    // "-1", "-2": the second and third anchors of the same name.
    std::size_t digits = rest.size();
    while (digits > 0 && IsDigit(rest[digits - 1]))
        --digits;
    // "open-2" becomes "open", while "utf8" keeps its digit because no hyphen stands before it. A
    // rest that is only "-2" is left whole and fails the letter test below.
    if (digits > 1 && digits < rest.size() && rest[digits - 1] == '-')
        rest = rest.substr(0, digits - 1);
    std::string word;
    for (std::size_t at = 0; at < rest.size();) {
        if (IsUnitEscape(rest, at)) {
            char32_t c = 0;
            for (std::size_t i = 1; i < 5; ++i)
                c = c * 16 + static_cast<char32_t>(HexValue(rest[at + i]));
            // The escape holds a code point, so it has to be encoded: "_00e9" becomes the two
            // bytes of "é".
            AppendUtf8(word, c);
            at += 5;
        } else if (rest[at] == '%' && at + 2 < rest.size() && HexValue(rest[at + 1]) >= 0 &&
                   HexValue(rest[at + 2]) >= 0) {
            // A percent escape is already one byte of the text, so "%C3%A9" joins up to "é"
            // without encoding.
            word += static_cast<char>(HexValue(rest[at + 1]) * 16 + HexValue(rest[at + 2]));
            at += 3;
        } else {
            word += rest[at] == '-' ? ' ' : rest[at];
            ++at;
        }
    }
    word = CollapseSpaces(word);
    auto count = [&word](auto predicate) {
        return std::count_if(word.begin(), word.end(), predicate);
    };
    long letters = count([](char c) { return IsLower(c) || IsUpper(c) || (c & 0x80) != 0; });
    long numbers = count(IsDigit);
    int words = static_cast<int>(std::count(word.begin(), word.end(), ' ')) + 1;
    // Digits may equal the letters but not outnumber them: "ab12" passes and "a12" is refused.
    if (word.size() < 2 || word.size() > kLongestWord || words > kMostWords || !HasLetter(word) ||
        numbers > letters)
        return {};
    return word;
}

void AnchorPrefixes::Add(std::string_view anchor, std::size_t page) {
    std::string_view prefix = AnchorPrefix(anchor);
    if (prefix.empty()) return;
    auto found = m_prefixes.find(prefix);
    if (found == m_prefixes.end()) {
        // Each name has its own heap string, so a view of it stays valid while m_names grows;
        // prefix itself points into the caller's text.
        m_names.push_back(std::make_unique<std::string>(prefix));
        found = m_prefixes.emplace(*m_names.back(), Seen{}).first;
    }
    Seen& seen = found->second;
    ++seen.anchors;
    // Only the last page is remembered, so a page's anchors must be added together: the order 1,
    // 2, 1 counts three pages.
    if (seen.lastPage != page) {
        ++seen.pages;
        seen.lastPage = page;
    }
}

bool AnchorPrefixes::IsLearned(std::string_view prefix) const {
    auto found = m_prefixes.find(prefix);
    return found != m_prefixes.end() && found->second.anchors >= kFewestAnchors &&
           found->second.pages >= kFewestPages;
}

}  // namespace folion::keys
