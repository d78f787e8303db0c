// The references inside style sheet text: the url(...) values and the strings of @import rules,
// which name pictures, fonts and further style sheets relative to the sheet that holds them. A
// style sheet copied into the flat data folder must name those files by their data names, or the
// dictionary shows a page without its backgrounds, icons and fonts.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "text/WideText.h"

namespace folion {

// Where the value of a reference lies in the text it was found in, without its quotes.
struct StyleReference {
    std::size_t begin = 0;
    std::size_t end = 0;
    char16_t quote = 0;  // '"' or '\'', or 0 for an unquoted url(...)
    // The plain string of an @import rule, not a url(...).
    bool isImportString = false;
    // The string's closing quote ends it, not a line break or the end of the text.
    bool isClosed = true;
};

// Finds the references of style sheet text, left to right, past comments and the strings that
// are not references. A comment still open at the end of one piece goes on in the next one, as
// a <style> block goes on over the lines of a page.
class StyleScanner {
public:
    std::vector<StyleReference> Scan(std::u16string_view text);
    // Bytes of a style sheet file in any encoding that keeps ASCII as it is (UTF-8, GBK,
    // windows-1252...): the marks the scan looks for are ASCII.
    std::vector<StyleReference> Scan(std::string_view bytes);

private:
    bool m_inComment = false;
};

// An unquoted url(...) inside an HTML attribute may be quoted by character references, as
// browsers save style attributes: url(&quot;a.png&quot;). Such a reference becomes the text
// between them, quoted by '"'.
void UnwrapQuotingReferences(std::u16string_view text, StyleReference& reference);

// A value as CSS reads it: "\" and one to six hex digits (and a blank after them) is that
// character, "\" and a line break is nothing, "\" and any other character is that character.
WideText DecodeStyleEscapes(std::u16string_view value);

// `text` written as the value of a reference quoted by `quote` (0: an unquoted url(...)): what
// would end the value early is escaped with "\", line breaks and tabs by their hex digits.
WideText StyleValueText(const WideText& text, char16_t quote);

// What a rewritten reference is written as: `name` as StyleValueText writes it, then `fragment`
// as it was written. The plain string of a closed @import becomes a url(...) with the same quotes
// (whose text then replaces the string's quotes too): the same rule to CSS, and the form that
// dictionary readers follow, where some read the string from the entry's own place instead.
WideText StyleReferenceText(const StyleReference& reference, const WideText& name,
                            std::u16string_view fragment);

// The fragment of a value as written, from its first "#": what a rewritten value keeps of it
// ("icons.svg#home" names a part of the file). Taken as written, not decoded, so that it can
// hold nothing that its place did not hold already.
template <typename Unit>
std::basic_string_view<Unit> WrittenFragment(std::basic_string_view<Unit> value) {
    std::size_t hash = value.find(static_cast<Unit>('#'));
    return hash == value.npos ? std::basic_string_view<Unit>() : value.substr(hash);
}

// Where the <style> blocks of a page's lines hold CSS: from after each "<style ...>" tag up to
// its "</style>", over as many lines as the block takes.
class StyleBlocks {
public:
    struct Span {
        std::int32_t begin = 0;
        std::int32_t end = 0;
    };
    std::vector<Span> CssSpans(const WideText& line);

private:
    bool m_inBlock = false;
};

}  // namespace folion
