// The link and source rewriters: a body line in, the line with its href, src and style values
// rewritten out. A rewritten line must differ from its input only inside those values, each
// value must be exactly the text between its `href="`, `src="` or `style="` and the next quote,
// and what a value becomes must not close its attribute early, so that the rewritten line has
// the same values in the same places.
//
// The values are found again here by a scan of our own and compared with the ones the rewriter
// hands out; each becomes what the converter makes of it (a bare file name for a source, an
// "entry://" link with the page's name as its title for a link, and for a style attribute the
// value with each url(...) value the style scanner finds named by its bare file name, as the
// converter names it by its data name).
//
// Input: one byte of options (bit 0: links too, bit 1: style attributes too, not only sources),
// one byte that picks where the scan starts, then the line as UTF-8 (bytes that are not UTF-8
// become unpaired surrogates).
#include <vector>

#include "convert/DataNames.h"
#include "convert/References.h"
#include "convert/StyleSheets.h"
#include "fuzz/FuzzSupport.h"

namespace folion::fuzz {

namespace {

struct QuotedValue {
    std::size_t begin;
    std::size_t end;  // the closing quote
    ReferenceKind kind;
};

std::u16string LoweredAscii(std::u16string_view text) {
    std::u16string lowered(text);
    for (char16_t& unit : lowered) {
        if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit + 0x20);
    }
    return lowered;
}

// The double-quoted src values, and the href and style values `kinds` names, from `start` on,
// left to right.
std::vector<QuotedValue> FindValues(std::u16string_view line, std::size_t start,
                                    QuotedValueKinds kinds) {
    std::u16string lowered = LoweredAscii(line);
    std::vector<QuotedValue> values;
    for (std::size_t from = start; from <= line.size();) {
        struct Found {
            std::size_t at;
            std::size_t length;
            ReferenceKind kind;
        } found[] = {
            {kinds.links ? lowered.find(u"href=\"", from) : lowered.npos, 6, ReferenceKind::Link},
            {lowered.find(u"src=\"", from), 5, ReferenceKind::Source},
            {kinds.styles ? lowered.find(u"style=\"", from) : lowered.npos, 7,
             ReferenceKind::Style},
        };
        const Found* first = &found[0];
        for (const Found& one : found) {
            if (one.at < first->at) first = &one;
        }
        if (first->at == lowered.npos) break;
        std::size_t begin = first->at + first->length;
        if (begin >= line.size()) break;
        std::size_t end = line.find(u'"', begin);
        if (end == line.npos) break;
        values.push_back({begin, end, first->kind});
        from = end + 1;
    }
    return values;
}

// No empty, "." or ".." step is left, and the root stays (".." at the root stays there). A link
// that climbs back to the root, as "../.." from two folders down, is the root alone.
void CheckResolved(const WideText& resolved) {
    Require(resolved.startsWith(u"\\"), "a resolved path keeps its root");
    std::u16string path(resolved.view());
    if (path.size() == 1) return;
    for (std::size_t begin = 1; begin <= path.size();) {
        std::size_t end = std::min(path.find(u'\\', begin), path.size());
        std::u16string_view step = std::u16string_view(path).substr(begin, end - begin);
        Require(!step.empty() && step != u"." && step != u"..",
                "a resolved path has no empty, \".\" or \"..\" step");
        begin = end + 1;
    }
}

WideText RewriteLink(const WideText& value) {
    if (StaysAsWritten(value)) return value;
    LocalReference reference = SplitLocal(value);
    if (reference.path.isEmpty()) return value;
    CheckResolved(ResolvePath(u"\\base\\dir", reference.path));
    WideText title = DecodePercentEscapes(reference.path);
    if (SurrogatesPaired(reference.path.view()))
        Require(SurrogatesPaired(title.view()), "decoded escapes leave no unpaired surrogate");
    return u"entry://" + EscapeForAttribute(title) + reference.Fragment();
}

WideText RewriteSource(const WideText& value) {
    if (StaysAsWritten(value)) return value;
    LocalReference reference = SplitLocal(value);
    WideText name = reference.BareName();
    return reference.path.isEmpty() || name.isEmpty() ? value : name;
}

// Each local url(...) value or @import string becomes its bare name made a data name, written as
// the style text wants it, with its fragment as written; the text around the values stays as it
// is, and no value leaves the text's bounds.
WideText RewriteStyle(const WideText& value) {
    std::u16string_view css = value.view();
    StyleScanner scanner;
    WideText rewritten;
    std::size_t copied = 0;
    for (StyleReference reference : scanner.Scan(css)) {
        UnwrapQuotingReferences(css, reference);
        Require(copied <= reference.begin && reference.begin <= reference.end &&
                    reference.end <= css.size(),
                "the style references lie in order inside the value");
        std::u16string_view written = css.substr(reference.begin, reference.end - reference.begin);
        WideText url = DecodeStyleEscapes(written);
        if (SurrogatesPaired(written)) Require(SurrogatesPaired(url.view()), "escapes pair up");
        if (StaysAsWritten(url)) continue;
        LocalReference local = SplitLocal(url);
        if (local.path.isEmpty() || local.BareName().isEmpty()) continue;
        std::size_t from = reference.begin, to = reference.end;
        if (reference.isImportString && reference.isClosed) {
            Require(from > 0 && to < css.size() && css[from - 1] == reference.quote &&
                        css[to] == reference.quote,
                    "a closed @import string lies between its quotes");
            --from, ++to;
        }
        rewritten.append(css.substr(copied, from - copied));
        rewritten.append(
            StyleReferenceText(reference, SafeDataName(local.BareName()), WrittenFragment(written))
                .view());
        copied = to;
    }
    rewritten.append(css.substr(copied));
    return rewritten;
}

}  // namespace

int FuzzOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    QuotedValueKinds kinds{.links = (data[0] & 1) != 0, .styles = (data[0] & 2) != 0};
    WideText line(
        Utf16KeepingBadBytes(std::string_view(reinterpret_cast<const char*>(data + 2), size - 2)));
    // Now and then a start past the end, which must rewrite nothing.
    std::size_t start = data[1] % (static_cast<std::size_t>(line.length()) + 2);

    struct Handed {
        ReferenceKind kind;
        WideText value;
        WideText rewritten;
    };
    std::vector<Handed> handed;
    WideText rewritten = RewriteQuotedValues(
        line, static_cast<std::int32_t>(start), kinds,
        [&handed](ReferenceKind kind, const WideText& value) {
            WideText into = kind == ReferenceKind::Link     ? RewriteLink(value)
                            : kind == ReferenceKind::Source ? RewriteSource(value)
                                                            : RewriteStyle(value);
            Require(into.indexOf(u'"') < 0, "a rewritten value holds no quote");
            handed.push_back({kind, value, into});
            return into;
        });

    std::u16string_view units = line.view();
    std::vector<QuotedValue> values = FindValues(units, start, kinds);
    Require(handed.size() == values.size(), "every quoted value is rewritten, and only those");
    std::u16string expected;
    std::size_t copied = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        Require(handed[i].kind == values[i].kind, "each value is rewritten as its own kind");
        Require(handed[i].value.view() ==
                    units.substr(values[i].begin, values[i].end - values[i].begin),
                "each value is the text between its opening and closing quote");
        expected += units.substr(copied, values[i].begin - copied);
        expected += handed[i].rewritten.view();
        copied = values[i].end;
    }
    expected += units.substr(copied);
    Require(rewritten.view() == expected,
            "the line changes only inside its href, src and style values");

    // A value that keeps its quotes keeps the line's shape: the same values, each where its
    // rewritten text lies.
    std::size_t shift = 0;
    std::vector<QuotedValue> again = FindValues(rewritten.view(), start, kinds);
    Require(again.size() == values.size(), "the rewritten line has the same values");
    for (std::size_t i = 0; i < values.size(); ++i) {
        Require(again[i].begin == values[i].begin + shift, "each value stays in its place");
        shift += static_cast<std::size_t>(handed[i].rewritten.length()) -
                 (values[i].end - values[i].begin);
    }
    return 0;
}

}  // namespace folion::fuzz
