// The text primitives that have a vector form, against their plain forms and the standard
// library: the unit scans, WideText's searches, and UTF-8 decoding and encoding.
//
// Input: four units to look for (two bytes each, little-endian), one byte for the start of the
// searches, then the text, read both as UTF-16LE units and as UTF-8 bytes.
#include <algorithm>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "platform/unicode.h"
#include "text/UnitScan.h"

namespace folion::fuzz {

namespace {

constexpr std::size_t kHeader = 9;

// Each scan on every cut-out that starts within the first vector step, so that the steps meet
// the text at every alignment.
void CheckScans(std::u16string_view text, const char16_t (&wanted)[4]) {
    const scan::UnitMatch exact = scan::exactUnit(wanted[0]);
    const scan::UnitMatch blind = scan::caseBlindUnit(wanted[0]);
    const scan::UnitMatch second = scan::caseBlindUnit(wanted[1]);
    const scan::UnitSet set = scan::UnitSet::of(std::u16string_view(wanted, 1 + wanted[3] % 4));
    for (std::size_t from = 0; from <= std::min<std::size_t>(text.size(), 16); ++from) {
        std::u16string_view part = text.substr(from);
        Require(scan::firstOf(part, exact) == scan::plain::firstOf(part, exact),
                "firstOf, exact, as the plain scan");
        Require(scan::firstOf(part, blind) == scan::plain::firstOf(part, blind),
                "firstOf, case-blind, as the plain scan");
        Require(
            scan::firstPairOf(part, blind, second) == scan::plain::firstPairOf(part, blind, second),
            "firstPairOf as the plain scan");
        Require(scan::firstOfAny(part, set) == scan::plain::firstOfAny(part, set),
                "firstOfAny as the plain scan");
        Require(scan::lastOf(part, wanted[0]) == scan::plain::lastOf(part, wanted[0]),
                "lastOf as the plain scan");
        std::size_t next = 0;
        scan::forEachOfAny(part, set, [&](std::size_t at) {
            Require(at >= next && set.holds(part[at]), "forEachOfAny visits a unit of the set");
            for (std::size_t skipped = next; skipped < at; ++skipped)
                Require(!set.holds(part[skipped]), "forEachOfAny skips no unit of the set");
            next = at + 1;
            return true;
        });
        for (std::size_t rest = next; rest < part.size(); ++rest)
            Require(!set.holds(part[rest]), "forEachOfAny visits every unit of the set");
    }
}

std::int32_t IndexOf(std::size_t found) {
    return found == std::u16string::npos ? -1 : static_cast<std::int32_t>(found);
}

// WideText's searches against std::u16string's, on a lowered copy for the case-blind one. The
// sub is a piece of the text itself, so that it is found now and then.
void CheckSearches(const std::u16string& units, std::int32_t start, const char16_t (&wanted)[4]) {
    const WideText text(units);
    const std::u16string& held = text.units();  // up to a first zero unit
    auto inRange = [&](std::int32_t at, bool lengthToo) {
        return at >= 0 && (at < text.length() || (lengthToo && at == text.length()));
    };
    std::size_t from = held.empty() ? 0 : static_cast<std::size_t>(wanted[2]) % held.size();
    std::u16string sub = held.substr(from, wanted[3] % 6);
    Require(text.indexOf(WideText(sub), start) ==
                (inRange(start, true) ? IndexOf(held.find(sub, start)) : -1),
            "indexOf(text) as std::u16string::find");
    std::u16string lowered = held;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), lowerAsciiUnit);
    std::u16string lowerSub = sub;
    std::transform(lowerSub.begin(), lowerSub.end(), lowerSub.begin(), lowerAsciiUnit);
    Require(text.indexOfCaseBlind(lowerSub, start) ==
                (inRange(start, true) ? IndexOf(lowered.find(lowerSub, start)) : -1),
            "indexOfCaseBlind as find in a lowered copy");
    Require(text.indexOf(wanted[0], start) ==
                (inRange(start, false) ? IndexOf(held.find(wanted[0], start)) : -1),
            "indexOf(unit) as std::u16string::find");
    std::u16string_view set(wanted, 1 + wanted[3] % 4);
    Require(text.indexOfAny(set, start) ==
                (inRange(start, false) ? IndexOf(held.find_first_of(set, start)) : -1),
            "indexOfAny as find_first_of");
    Require(
        text.lastIndexOf(wanted[0], start) ==
            (start > 0 ? IndexOf(held.rfind(wanted[0], static_cast<std::size_t>(start - 1))) : -1),
        "lastIndexOf(unit, end) as rfind");
}

void CheckUtf8(std::string_view bytes, std::u16string_view units) {
    namespace detail = platform::unicode::detail;
    std::u16string fast;
    std::u16string plain;
    platform::unicode::decodeUtf8Text(bytes, fast);
    detail::decodeText<detail::PlainAscii>(bytes, plain);
    Require(fast == plain, "decodeUtf8Text as the plain decoder");
    auto mark = [](std::string_view sequence, std::u16string& out) {
        out += static_cast<char16_t>(0xDC00 + sequence.size());
    };
    fast.clear();
    plain.clear();
    platform::unicode::decodeUtf8Sequences(bytes, fast, mark);
    detail::decodeSequences<detail::PlainAscii>(bytes, plain, mark);
    Require(fast == plain, "decodeUtf8Sequences as the plain decoder");

    std::string each;
    for (std::size_t i = 0; i < units.size(); ++i)
        platform::unicode::appendUtf8(units, i, each);
    std::string encoded(units.size() * platform::unicode::kMaxUtf8PerUnit, '\0');
    encoded.resize(static_cast<std::size_t>(
        platform::unicode::encodeUtf8Text(units, encoded.data()) - encoded.data()));
    Require(encoded == each, "encodeUtf8Text as appendUtf8 character by character");
}

}  // namespace

int FuzzOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kHeader) return 0;
    char16_t wanted[4];
    for (std::size_t i = 0; i < 4; ++i)
        wanted[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    std::string_view bytes(reinterpret_cast<const char*>(data + kHeader), size - kHeader);
    std::u16string units = Utf16LeUnits(bytes);
    auto start = static_cast<std::int32_t>(data[8] % (units.size() + 3)) - 1;
    CheckScans(units, wanted);
    CheckSearches(units, start, wanted);
    CheckUtf8(bytes, units);
    return 0;
}

}  // namespace folion::fuzz
