/*
 * Finds the quoted href, src and style values of a line, hands each to a callback and puts the
 * answer in its place. The other functions work on one such value: StaysAsWritten tells which
 * values are not local, SplitLocal cuts a local one into path and tail, and PlacesNamed turns the
 * path into candidate file paths through DecodePercentEscapes and ResolvePath. All of it works on
 * text alone and never asks the disk whether a file exists. The one state kept between calls is
 * the step list in ResolvePath, which each thread has for itself.
 */
#include "convert/References.h"

#include <string>
#include <vector>

#include "platform/unicode.h"

namespace folion {

namespace {

bool IsAsciiLetter(char16_t unit) {
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z');
}

bool IsSchemeUnit(char16_t unit) {
    return IsAsciiLetter(unit) || (unit >= u'0' && unit <= u'9') || unit == u'+' || unit == u'-' ||
           unit == u'.';
}

bool IsSeparator(char16_t unit) { return unit == u'/' || unit == u'\\'; }

// A letter, then letters, digits, "+", "-" or ".", then ":", before anything else.
bool HasUrlScheme(const WideText& value) {
    if (value.isEmpty() || !IsAsciiLetter(value[0])) return false;
    for (std::int32_t i = 1; i < value.length(); ++i) {
        if (value[i] == u':') return true;
        // A slash before the colon ends the search, so "img/a:b.png" has no scheme and counts as
        // local, while "mailto:x" has one.
        if (!IsSchemeUnit(value[i])) return false;
    }
    return false;
}

// The root of an absolute Windows path: "\", "C:\" (or "C:"), "\\server\share\".
std::int32_t RootLength(const WideText& path) {
    if (path.startsWith(u"\\\\")) {
        std::int32_t server = path.indexOf(u'\\', 2);
        std::int32_t share = server < 0 ? -1 : path.indexOf(u'\\', server + 1);
        return share < 0 ? path.length() : share + 1;
    }
    // "C:\docs" has a root of 3 units and a bare "C:" one of 2; ResolvePath adds the backslash
    // that the second lacks.
    if (path.length() >= 2 && path[1] == u':')
        return path.length() >= 3 && path[2] == u'\\' ? 3 : 2;
    return path.startsWith(u"\\") ? 1 : 0;
}

// The steps of `text` onto `steps`: empty steps and "." dropped, ".." taking the last one back.
// Views into the text, which outlives them.
void AddSteps(std::u16string_view text, std::vector<std::u16string_view>& steps) {
    std::size_t begin = 0;
    // The bound is inclusive so that empty text, or text ending in a separator, gives one last
    // empty step, which is dropped; begin then passes the size and the loop ends.
    while (begin <= text.size()) {
        std::size_t end = begin;
        while (end < text.size() && !IsSeparator(text[end]))
            ++end;
        std::u16string_view step = text.substr(begin, end - begin);
        if (step == u"..") {
            // With no step left, ".." is dropped, which keeps a path from climbing above its root.
            if (!steps.empty()) steps.pop_back();
        } else if (!step.empty() && step != u".") {
            steps.push_back(step);
        }
        begin = end + 1;
    }
}

// One attribute found in a line: index is where its name begins, or -1 for none, and length counts
// the name, the equals sign and the opening quote, so index + length is where the value begins.
struct FoundAttribute {
    std::int32_t index = -1;
    std::int32_t length = 0;
    ReferenceKind kind = ReferenceKind::Link;
};

// Finds the `href="`, `src="` and `style="` of a line, in any letter case, from left to right.
// Each kind's next place is kept until the scan passes it, so a long line with thousands of links
// is searched once.
class AttributeScanner {
public:
    AttributeScanner(const WideText& line, QuotedValueKinds kinds) : m_line(line), m_kinds(kinds) {}

    // The first of them at or after `from`.
    FoundAttribute Next(std::int32_t from) {
        FoundAttribute first;
        auto take = [&first](std::int32_t index, std::int32_t length, ReferenceKind kind) {
            if (index >= 0 && (first.index < 0 || index < first.index))
                first = {index, length, kind};
        };
        if (m_kinds.links) take(Advance(m_link, u"href=\"", from), 6, ReferenceKind::Link);
        take(Advance(m_source, u"src=\"", from), 5, ReferenceKind::Source);
        if (m_kinds.styles) take(Advance(m_style, u"style=\"", from), 7, ReferenceKind::Style);
        return first;
    }

private:
    // Searches again only when the kept place lies behind `from`. A place of 10 still serves for
    // from = 5, but from = 12 needs a new search. A search that found nothing is kept too, so the
    // rest of the line is not read again for that attribute.
    std::int32_t Advance(std::int32_t& next, const char16_t* attribute, std::int32_t from) {
        if (next == kNotSearched || (next >= 0 && next < from))
            next = m_line.indexOfCaseBlind(attribute, from);
        return next;
    }

    // Differs from the -1 of a failed search, which must not set off another one.
    static constexpr std::int32_t kNotSearched = -2;
    const WideText& m_line;
    QuotedValueKinds m_kinds;
    std::int32_t m_link = kNotSearched;
    std::int32_t m_source = kNotSearched;
    std::int32_t m_style = kNotSearched;
};

}  // namespace

// No dot is asked for, so "index.xhtml" is a page as well.
bool NamesPage(const WideText& path) {
    return loweredAscii(path.rightOf(4)) == u"html" || loweredAscii(path.rightOf(3)) == u"htm";
}

bool StaysAsWritten(const WideText& value) {
    return value.isEmpty() || value.startsWith(u"#") || value.startsWith(u"//") ||
           value.startsWith(u"\\\\") || HasUrlScheme(value);
}

// The "#" or "?" stays at the head of the tail, so path and tail together give the value again:
// "a.html?x#y" becomes "a.html" and "?x#y". With neither mark the tail is empty.
LocalReference SplitLocal(const WideText& value) {
    std::int32_t split = value.length();
    for (std::int32_t i = 0; i < value.length(); ++i) {
        if (value[i] == u'#' || value[i] == u'?') {
            split = i;
            break;
        }
    }
    return LocalReference{value.leftOf(split), value.midOf(split)};
}

WideText LocalReference::Fragment() const {
    std::int32_t hash = tail.indexOf(u'#');
    return hash < 0 ? WideText() : tail.midOf(hash);
}

WideText LocalReference::Query() const {
    // A "?" behind a "#" belongs to the fragment, so the tail "#a?b" has no query.
    if (!tail.startsWith(u"?")) return {};
    std::int32_t hash = tail.indexOf(u'#');
    return hash < 0 ? tail : tail.leftOf(hash);
}

WideText LocalReference::BareName() const {
    std::int32_t last = path.length() - 1;
    while (last >= 0 && !IsSeparator(path[last]))
        --last;
    // Without a separator `last` ends at -1, and the whole path is the name.
    return path.midOf(last + 1);
}

// The steps of both texts go onto one list, so a ".." in `relative` takes back a step of `folder`:
// "C:\a\b" with "../x.html" gives "C:\a\x.html". A leading "/" is only an empty step here and does
// not lead back to the root.
WideText ResolvePath(const WideText& folder, const WideText& relative) {
    std::int32_t rootLength = RootLength(folder);
    WideText resolved = folder.leftOf(rootLength);
    if (resolved.length() == 2 && resolved[1] == u':') resolved.append(u'\\');
    // A link is resolved for every page that holds it: the steps are views, held in room that
    // the thread keeps.
    thread_local std::vector<std::u16string_view> steps;
    // The views left from the last call may point into texts that are gone, so they must be
    // dropped before anything reads them.
    steps.clear();
    // The root is cut off before the split, so no ".." can remove it.
    AddSteps(folder.view().substr(static_cast<std::size_t>(rootLength)), steps);
    AddSteps(relative.view(), steps);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (i > 0) resolved.append(u'\\');
        resolved.append(steps[i]);
    }
    return resolved;
}

namespace {

int HexValue(char16_t unit) {
    if (unit >= u'0' && unit <= u'9') return unit - u'0';
    if (unit >= u'a' && unit <= u'f') return unit - u'a' + 10;
    if (unit >= u'A' && unit <= u'F') return unit - u'A' + 10;
    return -1;
}

bool IsEscapeAt(const WideText& text, std::int32_t i) {
    // The length test comes first and keeps the two digit reads inside the text; the "%" of "50%"
    // is no escape.
    return i + 2 < text.length() && text[i] == u'%' && HexValue(text[i + 1]) >= 0 &&
           HexValue(text[i + 2]) >= 0;
}

}  // namespace

// Decodes once only: "%2541" becomes "%41", since the decoded "%" is not read again.
WideText DecodePercentEscapes(const WideText& text) {
    if (text.indexOf(u'%') < 0) return text;
    WideText decoded;
    std::int32_t i = 0;
    while (i < text.length()) {
        if (!IsEscapeAt(text, i)) {
            decoded.append(text[i++]);
            continue;
        }
        std::int32_t runStart = i;
        std::string bytes;
        // Adjacent escapes are gathered before decoding because one character may take several
        // bytes: "%C3%A9" is the two bytes of a single "é".
        for (; IsEscapeAt(text, i); i += 3)
            bytes += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
        // A zero byte or a malformed sequence keeps the whole run as written, its good escapes
        // included: "%20%FF" stays "%20%FF".
        bool valid = bytes.find('\0') == std::string::npos;
        std::u16string units;
        platform::unicode::decodeUtf8(bytes, units,
                                      [&valid](unsigned char, std::u16string&) { valid = false; });
        // The view may point into the temporary that midOf returns, which lives until the append
        // is done.
        decoded.append(valid ? std::u16string_view(units)
                             : text.midOf(runStart, i - runStart).view());
    }
    return decoded;
}

namespace {

// A path that begins with one "/" is the site's: "/license.html" lies in the source folder.
bool IsRootRelative(const WideText& path) {
    return path.startsWith(u"/") && !path.startsWith(u"//");
}

}  // namespace

std::vector<WideText> PlacesNamed(const WideText& folder, const WideText& path,
                                  const WideText& siteRoot) {
    WideText unescaped = DecodePercentEscapes(path);
    // Compares the texts instead of looking for a "%", so a name such as "100%", which decodes to
    // itself, is not tried twice.
    bool hasEscapes = !(unescaped == path);
    std::vector<WideText> places{ResolvePath(folder, path)};
    if (hasEscapes) places.push_back(ResolvePath(folder, unescaped));
    if (IsRootRelative(path)) {
        // From the folder "C:\site\sub" with the site root "C:\site", "/license.html" is tried
        // first as "C:\site\sub\license.html" and then as "C:\site\license.html".
        places.push_back(ResolvePath(siteRoot, path));
        if (hasEscapes) places.push_back(ResolvePath(siteRoot, unescaped));
    }
    return places;
}

WideText EscapeForAttribute(const WideText& text) {
    if (text.indexOf(u'&') < 0 && text.indexOf(u'"') < 0) return text;
    WideText escaped = text;
    // "&" must be replaced first; otherwise the "&" of each new "&quot;" would be escaped again.
    escaped.replaceAll(u"&", u"&amp;");
    escaped.replaceAll(u"\"", u"&quot;");
    return escaped;
}

WideText RewriteQuotedValues(
    const WideText& line, std::int32_t start, QuotedValueKinds kinds,
    const std::function<WideText(ReferenceKind, const WideText&)>& rewrite) {
    WideText rewritten;
    RewriteQuotedValues(line, start, kinds, rewrite,
                        [&rewritten](std::u16string_view piece) { rewritten.append(piece); });
    return rewritten;
}

// For the line <a href="x"> the value begins at 9 and its closing quote is at 10: units 0 to 8 are
// emitted, then the new value, then the rest from 10 on. A negative `start` emits the line
// unchanged.
void RewriteQuotedValues(const WideText& line, std::int32_t start, QuotedValueKinds kinds,
                         const std::function<WideText(ReferenceKind, const WideText&)>& rewrite,
                         const std::function<void(std::u16string_view)>& emit) {
    std::u16string_view units = line.view();
    std::int32_t copied = 0;  // units of `line` already emitted
    AttributeScanner scanner(line, kinds);
    for (std::int32_t from = start; from >= 0 && from <= line.length();) {
        FoundAttribute attribute = scanner.Next(from);
        if (attribute.index < 0) break;
        std::int32_t valueStart = attribute.index + attribute.length;
        if (valueStart >= line.length()) break;
        std::int32_t closingQuote = line.indexOf(u'"', valueStart);
        if (closingQuote < 0) break;
        emit(units.substr(static_cast<std::size_t>(copied),
                          static_cast<std::size_t>(valueStart - copied)));
        // The view points into the temporary that `rewrite` returned, so `emit` must use or copy
        // the piece before it returns.
        emit(rewrite(attribute.kind, line.midOf(valueStart, closingQuote - valueStart)).view());
        // The closing quote counts as not yet emitted and goes out with the next piece, while the
        // scan goes on behind it.
        copied = closingQuote;
        from = closingQuote + 1;
    }
    emit(units.substr(static_cast<std::size_t>(copied)));
}

}  // namespace folion
