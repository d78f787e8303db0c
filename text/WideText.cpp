/*
 * Builds, cuts, searches and edits UTF-16 text held in a single std::u16string. Units that come in
 * through the view and string constructors or the appends are cut at their first zero unit and
 * checked against kMaxLength, which is what lets length() and the searches narrow sizes to 32
 * bits. Cut-outs and the + operators leave their operands alone and return new texts; append,
 * lowerAscii, slashesToBackslashes and replaceAll change the text in place.
 */
#include "text/WideText.h"

#include <algorithm>

#include "text/Exceptions.h"

namespace folion {

namespace {

std::int32_t clampCount(std::int32_t n, std::int32_t length) { return std::clamp(n, 0, length); }

// Takes 64 bits so that a caller can pass a sum that no longer fits in 32 and have it refused
// before it is narrowed.
void checkLength(std::int64_t length) {
    if (length > WideText::kMaxLength) throw CInvalidArgException("text longer than 2^31-1 units");
}

}  // namespace

// A null pointer gives the empty text.
WideText::WideText(const char16_t* literal) : m_units(literal != nullptr ? literal : u"") {}

// Without a zero unit, find gives npos and substr then takes the whole view.
WideText::WideText(std::u16string_view units) : m_units(units.substr(0, units.find(u'\0'))) {
    checkLength(static_cast<std::int64_t>(m_units.size()));
}

// Takes over the caller's buffer and trims it in place, so a long line is not copied.
WideText::WideText(std::u16string&& units) : m_units(std::move(units)) {
    std::size_t zero = m_units.find(u'\0');
    if (zero != std::u16string::npos) m_units.resize(zero);
    checkLength(static_cast<std::int64_t>(m_units.size()));
}

WideText WideText::leftOf(std::int32_t n) const {
    return WideText(view().substr(0, static_cast<std::size_t>(clampCount(n, length()))));
}

WideText WideText::rightOf(std::int32_t n) const {
    std::int32_t count = clampCount(n, length());
    // For "abcde" and n = 2 the cut starts at 5 - 2 = 3 and gives "de".
    return WideText(view().substr(static_cast<std::size_t>(length() - count)));
}

WideText WideText::midOf(std::int32_t start, std::int32_t count) const {
    start = std::max(start, 0);
    count = std::max(count, 0);
    // Tested before the count is cut down to the text, so start 1 with count INT32_MAX throws
    // however short the text is.
    checkLength(static_cast<std::int64_t>(start) + count);
    if (start >= length()) return WideText();
    count = std::min(count, length() - start);
    return WideText(
        view().substr(static_cast<std::size_t>(start), static_cast<std::size_t>(count)));
}

WideText WideText::midOf(std::int32_t start) const {
    // A start past the end makes this count negative; the other overload takes it as 0 and returns
    // an empty text.
    return midOf(start, length() - std::max(start, 0));
}

std::int32_t WideText::indexOf(const WideText& sub, std::int32_t start) const {
    if (start < 0 || start > length()) return -1;
    std::size_t found = m_units.find(sub.m_units, static_cast<std::size_t>(start));
    return found == std::u16string::npos ? -1 : static_cast<std::int32_t>(found);
}

std::int32_t WideText::indexOf(const char16_t* sub, std::int32_t start) const {
    if (start < 0 || start > length()) return -1;
    std::size_t found = m_units.find(sub, static_cast<std::size_t>(start));
    return found == std::u16string::npos ? -1 : static_cast<std::int32_t>(found);
}

std::int32_t WideText::indexOfCaseBlind(std::u16string_view lowerSub, std::int32_t start) const {
    if (start < 0 || start > length()) return -1;
    if (lowerSub.empty()) return start;
    char16_t first = lowerSub.front();
    // One past the last index where lowerSub still fits: 10 units and a sub of 4 give 10 - 3 = 7.
    // The min keeps the unsigned subtraction from wrapping when the sub is longer than the text;
    // last is then 0 and the loop never runs.
    std::size_t last = m_units.size() - std::min(m_units.size(), lowerSub.size() - 1);
    for (std::size_t i = static_cast<std::size_t>(start); i < last; ++i) {
        if (lowerAsciiUnit(m_units[i]) == first &&
            matchesCaseBlindAt(static_cast<std::int32_t>(i), lowerSub))
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

bool WideText::matchesCaseBlindAt(std::int32_t at, std::u16string_view lowerSub) const {
    if (at < 0 || static_cast<std::size_t>(at) + lowerSub.size() > m_units.size()) return false;
    for (std::size_t k = 0; k < lowerSub.size(); ++k) {
        if (lowerAsciiUnit(m_units[static_cast<std::size_t>(at) + k]) != lowerSub[k]) return false;
    }
    return true;
}

std::int32_t WideText::indexOf(char16_t unit, std::int32_t start) const {
    if (start < 0 || start >= length()) return -1;
    std::size_t found = m_units.find(unit, static_cast<std::size_t>(start));
    return found == std::u16string::npos ? -1 : static_cast<std::int32_t>(found);
}

std::int32_t WideText::lastIndexOf(char16_t unit) const {
    std::size_t found = m_units.rfind(unit);
    return found == std::u16string::npos ? -1 : static_cast<std::int32_t>(found);
}

bool WideText::startsWith(std::u16string_view prefix) const { return view().starts_with(prefix); }

bool WideText::endsWith(std::u16string_view suffix) const { return view().ends_with(suffix); }

void WideText::append(const WideText& source, std::int32_t n) {
    if (n < 0) throw CInvalidArgException("negative count to append");
    append(source.view().substr(0, static_cast<std::size_t>(std::min(n, source.length()))));
}

void WideText::append(std::u16string_view units) {
    units = units.substr(0, units.find(u'\0'));
    // Checked before anything is added, so the text is unchanged when this throws.
    checkLength(static_cast<std::int64_t>(m_units.size()) +
                static_cast<std::int64_t>(units.size()));
    m_units += units;
}

void WideText::append(char16_t unit) {
    // A stored zero unit would break the rule that a text ends at its first one.
    if (unit == u'\0') return;
    checkLength(static_cast<std::int64_t>(m_units.size()) + 1);
    m_units += unit;
}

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
    if (oldText.isEmpty()) return 0;
    const std::size_t oldLength = oldText.m_units.size();
    std::int64_t count = 0;
    // Steps over whole matches, just as the replacing pass does, so both find the same ones: "aa"
    // in "aaaaa" counts 2, at 0 and 2.
    for (std::size_t p = m_units.find(oldText.m_units); p != std::u16string::npos;
         p = m_units.find(oldText.m_units, p + oldLength)) {
        ++count;
    }
    if (count == 0) return 0;
    // The count is 64 bits wide, so the product and the sum are too, and a result that is too long
    // throws while the text is still untouched.
    checkLength(length() +
                (static_cast<std::int64_t>(newText.length()) - oldText.length()) * count);

    // One pass over the text as it was: the inserted units are never searched again.
    std::u16string replaced;
    // The exact final length, so the appends need no regrowth: "a/b/c" with "/" replaced by "::"
    // takes 5 + (2 - 1) * 2 = 7 units.
    replaced.reserve(
        static_cast<std::size_t>(length() + (newText.length() - oldText.length()) * count));
    std::size_t p = 0;
    for (std::size_t found = m_units.find(oldText.m_units); found != std::u16string::npos;
         found = m_units.find(oldText.m_units, p)) {
        // p is the end of the previous match, so this copies the stretch between two matches; what
        // follows the last one is added after the loop.
        replaced.append(m_units, p, found - p);
        replaced += newText.m_units;
        p = found + oldLength;
    }
    replaced.append(m_units, p);
    // Replaced only after the last use of oldText and newText, so either may be this very text.
    m_units = std::move(replaced);
    return static_cast<std::int32_t>(count);
}

WideText operator+(const WideText& a, const WideText& b) {
    WideText joined = a;
    joined.append(b.view());
    return joined;
}

WideText operator+(const WideText& a, const char16_t* b) {
    WideText joined = a;
    joined.append(std::u16string_view(b));
    return joined;
}

WideText operator+(const char16_t* a, const WideText& b) {
    // Goes through the literal constructor, so a null a counts as empty.
    WideText joined(a);
    joined.append(b.view());
    return joined;
}

WideText operator+(const WideText& a, char16_t b) {
    WideText joined = a;
    joined.append(b);
    return joined;
}

WideText loweredAscii(const WideText& text) {
    WideText lowered = text;
    lowered.lowerAscii();
    return lowered;
}

}  // namespace folion
