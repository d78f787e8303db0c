// The references inside a body line: the double-quoted href and src values, and what each one
// becomes in the dictionary.
#pragma once

#include <functional>
#include <vector>

#include "text/WideText.h"

namespace folion {

// A page is any file whose name ends in "html" or "htm", in any letter case.
bool NamesPage(const WideText& path);

// A value that points outside the tree, or nowhere: empty, a fragment ("#top"), a network path
// ("//host/x", "\\host\x"), or one with a URL scheme (http:, mailto:, data:, and also "C:").
// Such values are left as they are.
bool StaysAsWritten(const WideText& value);

// A local value, split at its first "#" or "?".
struct LocalReference {
    WideText path;
    WideText tail;
    // The fragment of the tail, from its first "#" on; a query before it is dropped.
    WideText Fragment() const;
    // The query of the tail: from its "?" up to its first "#"; empty when it has none.
    WideText Query() const;
    // The text after the last "/" or "\": the name under which a file lies in the flat data
    // folder. Empty when the path ends with a separator.
    WideText BareName() const;
};
LocalReference SplitLocal(const WideText& value);

// `relative` (slashes or backslashes) joined to `folder`, with empty steps dropped and "." and
// ".." steps resolved lexically; ".." at the root stays at the root.
WideText ResolvePath(const WideText& folder, const WideText& relative);

// Decodes the runs of %-escapes that form UTF-8 text; anything else stays as written.
WideText DecodePercentEscapes(const WideText& text);

// The places a local path may name from `folder`, in the order they are tried: as written, then
// with its %-escapes decoded (saved pages often write "my%20page.html"); for a path that begins
// with one "/", then the same from `siteRoot`, the source folder.
std::vector<WideText> PlacesNamed(const WideText& folder, const WideText& path,
                                  const WideText& siteRoot);

// What "&" and the double quote must become so that a text survives inside an attribute value.
WideText EscapeForAttribute(const WideText& text);

enum class ReferenceKind { Link, Source, Style };

// The values a rewrite takes besides the src values: href values, and style attribute values
// (whose url(...) values name files too).
struct QuotedValueKinds {
    bool links = false;
    bool styles = false;
};

// Rewrites each double-quoted src value of `line`, and the href and style values that `kinds`
// names, in place, left to right from `start`, with what `rewrite` makes of it; nothing else on
// the line changes. A value without its closing quote ends the scan.
WideText RewriteQuotedValues(
    const WideText& line, std::int32_t start, QuotedValueKinds kinds,
    const std::function<WideText(ReferenceKind, const WideText&)>& rewrite);

// The same, handing the rewritten line to `emit` piece by piece as it is made, so that a long
// line is never held twice.
void RewriteQuotedValues(const WideText& line, std::int32_t start, QuotedValueKinds kinds,
                         const std::function<WideText(ReferenceKind, const WideText&)>& rewrite,
                         const std::function<void(std::u16string_view)>& emit);

}  // namespace folion
