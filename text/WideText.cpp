/*
 * Cuts, searches, joins and edits UTF-16 text held in one std::u16string, with signed 32-bit
 * indices outside and size_t inside. Searches for a sub-text share one template that lets the unit
 * scans propose places and then compares the remaining units. Searches for single units hand a
 * part of the text to a scan and shift the answer back by the part's offset. Units coming in as a
 * view or a moved string are cut at their first zero before their length is checked, so the
 * dropped tail doesn't count towards the limit.
 */
#include "text/WideText.h"

#include <algorithm>

#include "text/Exceptions.h"
#include "text/UnitScan.h"

namespace folion {

namespace {

// With length 5, n = -3 gives 0 and n = 9 gives 5, so the result can be cast to size_t without
// wrapping.
std::int32_t clampCount(std::int32_t n, std::int32_t length) { return std::clamp(n, 0, length); }

constexpr const char* kTooLong = "text longer than 2^31-1 units";

// Takes 64 bits so that callers can add two 32-bit lengths first and have the true sum compared.
void checkLength(std::int64_t length) {
    if (length > WideText::kMaxLength) throw CInvalidArgException(kTooLong);
}

// The index in the whole text of what a scan found in the part from `offset` on.
std::int32_t foundAt(std::int32_t offset, std::size_t found) {
    return found == scan::kNotFound ? -1 : offset + static_cast<std::int32_t>(found);
}

// A text ends at its first zero unit.
std::size_t textLength(std::u16string_view units) {
    // Without a zero the scan answers kNotFound, and the minimum then relies on that value being
    // no smaller than the size.
    return std::min(units.size(), scan::firstOf(units, scan::exactUnit(u'\0')));
}

// Candidates are the places that hold the sub's first two units (its one unit, when it has one),
// found by the vector scans; each is then compared whole. A unit of the sub matches a unit of
// the text as matchOf(sub unit) says.
constexpr auto kExact = [](char16_t unit) { return scan::exactUnit(unit); };
constexpr auto kCaseBlind = [](char16_t unit) { return scan::caseBlindUnit(unit); };

template <typename MatchOf>
std::int32_t findSub(std::u16string_view text, std::u16string_view sub, std::int32_t start,
                     MatchOf matchOf) {
    // A start equal to the size passes, so an empty sub is found at the very end of the text.
    if (start < 0 || static_cast<std::size_t>(start) > text.size()) return -1;
    if (sub.empty()) return start;
    // The subtraction can't wrap after the test above. Passing this one also means that lastPlace
    // doesn't wrap and is at least start.
    if (sub.size() > text.size() - static_cast<std::size_t>(start)) return -1;
    const std::size_t lastPlace = text.size() - sub.size();
    auto holdsRestAt = [&](std::size_t at) {
        // Unit 0 has already been matched by the scan, so the comparison begins at 1.
        for (std::size_t k = 1; k < sub.size(); ++k) {
            if (!matchOf(sub[k]).matches(text[at + k])) return false;
        }
        return true;
    };
    const scan::UnitMatch first = matchOf(sub[0]);
    // With 10 units of text and a sub of 3, lastPlace is 7. From 2, the pair scan gets 7 units, 2
    // to 8, which hold the six places 2 to 7.
    for (std::size_t from = static_cast<std::size_t>(start); from <= lastPlace;) {
        // The places from..lastPlace, and for a pair the unit after the last of them.
        std::size_t found = sub.size() == 1
                                ? scan::firstOf(text.substr(from, lastPlace + 1 - from), first)
                                : scan::firstPairOf(text.substr(from, lastPlace + 2 - from), first,
                                                    matchOf(sub[1]));
        if (found == scan::kNotFound) return -1;
        std::size_t at = from + found;
        if (holdsRestAt(at)) return static_cast<std::int32_t>(at);
        // Moves on by one place only, since candidates can overlap: "aab" in "aaab" fails at 0 and
        // is found at 1.
        from = at + 1;
    }
    return -1;
}

}  // namespace

WideText::WideText(const char16_t* literal) : m_units(literal != nullptr ? literal : u"") {}

WideText::WideText(std::u16string_view units) : m_units(units.substr(0, textLength(units))) {
    checkLength(static_cast<std::int64_t>(m_units.size()));
}

WideText::WideText(std::u16string&& units) : m_units(std::move(units)) {
    m_units.resize(textLength(m_units));
    checkLength(static_cast<std::int64_t>(m_units.size()));
}

WideText WideText::leftOf(std::int32_t n) const {
    return WideText(view().substr(0, static_cast<std::size_t>(clampCount(n, length()))));
}

WideText WideText::rightOf(std::int32_t n) const {
    // For a length of 5 and n = 2 the cut starts at 3.
    std::int32_t count = clampCount(n, length());
    return WideText(view().substr(static_cast<std::size_t>(length() - count)));
}

WideText WideText::midOf(std::int32_t start, std::int32_t count) const {
    // A negative start is raised without shortening the count: midOf(-2, 3) of "abcdef" is "abc".
    start = std::max(start, 0);
    count = std::max(count, 0);
    // Checks the range as asked for, before it is cut to the text: start 1 with count 2^31-1
    // throws even on a short text.
    checkLength(static_cast<std::int64_t>(start) + count);
    if (start >= length()) return WideText();
    count = std::min(count, length() - start);
    return WideText(
        view().substr(static_cast<std::size_t>(start), static_cast<std::size_t>(count)));
}

WideText WideText::midOf(std::int32_t start) const {
    // A start past the end makes the count negative, which the other overload raises to 0, giving
    // an empty text.
    return midOf(start, length() - std::max(start, 0));
}

std::int32_t WideText::indexOf(const WideText& sub, std::int32_t start) const {
    return findSub(view(), sub.view(), start, kExact);
}

std::int32_t WideText::indexOf(const char16_t* sub, std::int32_t start) const {
    // The sub must be non-null and end in a zero, because the view counts its units up to there.
    return findSub(view(), std::u16string_view(sub), start, kExact);
}

std::int32_t WideText::indexOfCaseBlind(std::u16string_view lowerSub, std::int32_t start) const {
    return findSub(view(), lowerSub, start, kCaseBlind);
}

bool WideText::matchesCaseBlindAt(std::int32_t at, std::u16string_view lowerSub) const {
    // The sum is made in size_t, so a large `at` can't overflow it.
    if (at < 0 || static_cast<std::size_t>(at) + lowerSub.size() > m_units.size()) return false;
    for (std::size_t k = 0; k < lowerSub.size(); ++k) {
        if (lowerAsciiUnit(m_units[static_cast<std::size_t>(at) + k]) != lowerSub[k]) return false;
    }
    return true;
}

std::int32_t WideText::indexOf(char16_t unit, std::int32_t start) const {
    if (start < 0 || start >= length()) return -1;
    return foundAt(start, scan::firstOf(view().substr(static_cast<std::size_t>(start)),
                                        scan::exactUnit(unit)));
}

std::int32_t WideText::indexOfAny(std::u16string_view units, std::int32_t start) const {
    if (start < 0 || start >= length() || units.empty()) return -1;
    std::u16string_view rest = view().substr(static_cast<std::size_t>(start));
    // foundAt recognises a miss only by kNotFound, so the find_first_of branch depends on npos
    // being the same value.
    return foundAt(start, units.size() <= 4 ? scan::firstOfAny(rest, scan::UnitSet::of(units))
                                            : rest.find_first_of(units));
}

std::int32_t WideText::lastIndexOf(char16_t unit) const { return lastIndexOf(unit, length()); }

std::int32_t WideText::lastIndexOf(char16_t unit, std::int32_t end) const {
    if (end <= 0) return -1;
    // `end` itself is excluded, so a caller can pass the last index found: in "a/b/c" the slash is
    // found at 3 from end 5, at 1 from end 3, and then -1.
    std::size_t before = static_cast<std::size_t>(std::min(end, length()));
    return foundAt(0, scan::lastOf(view().substr(0, before), unit));
}

bool WideText::startsWith(std::u16string_view prefix) const { return view().starts_with(prefix); }

bool WideText::endsWith(std::u16string_view suffix) const { return view().ends_with(suffix); }

void WideText::append(const WideText& source, std::int32_t n) {
    if (n < 0) throw CInvalidArgException("negative count to append");
    append(source.view().substr(0, static_cast<std::size_t>(std::min(n, source.length()))));
}

void WideText::append(std::u16string_view units) {
    units = units.substr(0, textLength(units));
    // Comes before the units are added, so a throw leaves the text as it was.
    checkLength(static_cast<std::int64_t>(m_units.size()) +
                static_cast<std::int64_t>(units.size()));
    m_units += units;
}

void WideText::throwTooLong() { throw CInvalidArgException(kTooLong); }

void WideText::lowerAscii() {
    for (char16_t& unit : m_units)
        unit = lowerAsciiUnit(unit);
}

std::int32_t WideText::slashesToBackslashes() {
    std::int32_t changed = 0;
    for (char16_t& unit : m_units) {
        if (unit == u'/') {
            unit = u'\\';
            ++changed;
        }
    }
    return changed;
}

std::int32_t WideText::replaceAll(const WideText& oldText, const WideText& newText) {
    // An empty old would be found at p again and again, as p + 0 never advances.
    if (oldText.isEmpty()) return 0;
    const std::int32_t oldLength = oldText.length();
    std::int64_t count = 0;
    for (std::int32_t p = indexOf(oldText); p >= 0; p = indexOf(oldText, p + oldLength))
        ++count;
    if (count == 0) return 0;
    // Counting first gives the final length before anything changes: 10 units with three "ab"
    // turned into "xyz" make 10 + 1 * 3 = 13.
    checkLength(length() +
                (static_cast<std::int64_t>(newText.length()) - oldText.length()) * count);

    // One pass over the text as it was: the inserted units are never searched again.
    std::u16string replaced;
    replaced.reserve(
        static_cast<std::size_t>(length() + (newText.length() - oldText.length()) * count));
    std::int32_t p = 0;
    for (std::int32_t found = indexOf(oldText); found >= 0; found = indexOf(oldText, p)) {
        replaced.append(
            view().substr(static_cast<std::size_t>(p), static_cast<std::size_t>(found - p)));
        replaced += newText.m_units;
        p = found + oldLength;
    }
    replaced.append(view().substr(static_cast<std::size_t>(p)));
    // Until this move m_units is untouched, so oldText or newText may be this same text.
    m_units = std::move(replaced);
    return static_cast<std::int32_t>(count);
}

namespace {

// `first` as it is and then `second` as append takes it, in one allocation.
WideText joined(std::u16string_view first, std::u16string_view second) {
    WideText text;
    std::u16string& units = text.mutableUnits();
    // Past the longest text, append throws before any room is made.
    if (first.size() + second.size() <= static_cast<std::size_t>(WideText::kMaxLength))
        units.reserve(first.size() + second.size());
    // `first` is neither cut nor checked here; the operators pass a text's own units or a literal
    // up to its zero.
    units.assign(first);
    text.append(second);
    return text;
}

}  // namespace

WideText operator+(const WideText& a, const WideText& b) { return joined(a.view(), b.view()); }

WideText operator+(const WideText& a, const char16_t* b) {
    return joined(a.view(), std::u16string_view(b));
}

WideText operator+(const char16_t* a, const WideText& b) {
    // A null left side counts as empty.
    return joined(a != nullptr ? std::u16string_view(a) : std::u16string_view(), b.view());
}

WideText operator+(const WideText& a, char16_t b) {
    // The view points at the parameter b, which outlives the call to joined.
    return joined(a.view(), b == u'\0' ? std::u16string_view() : std::u16string_view(&b, 1));
}

WideText loweredAscii(const WideText& text) {
    WideText lowered = text;
    lowered.lowerAscii();
    return lowered;
}

}  // namespace folion
