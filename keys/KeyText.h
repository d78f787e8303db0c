// The small rules on the texts that become keys: how a heading or a title is cleaned, what
// counts as the same key, what reads as a name.
//
// Every text here is UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace folion::keys {

// Appends the code point `c` to `out` in UTF-8.
void AppendUtf8(std::string& out, char32_t c);

// The text with every run of white space (no-break spaces too) made one space, and none at
// either end.
std::string CollapseSpaces(std::string_view text);
// The same into `collapsed`, whose room is used again.
void CollapseSpaces(std::string_view text, std::string& collapsed);

// What two keys must differ in to be two keys: readers fold case, white space and ASCII
// punctuation when they look a word up, so "Print", "print" and "print()" are one key to them.
// A key of nothing but punctuation ("**", "!=") keeps its punctuation.
std::string FoldKey(std::string_view key);
// The same into `folded`, whose room is used again.
void FoldKey(std::string_view key, std::string& folded);

// A title or heading without the numbering it begins with: "3.7. ", "17.5 ", "A.1. ",
// "Chapter 3. ", "Appendix B. ", "第3章 ", "第三节 ". Unchanged when it has none, or when
// nothing would be left.
std::string_view WithoutNumbering(std::string_view text);

// A heading without the marks that pages put after it to link to it ("¶", "#", "§").
std::string_view WithoutPermalinkMarks(std::string_view text);

// Where the first separator (" — ", " – ", " - ", " | ", ": ", " (") begins, or npos.
std::size_t FirstSeparator(std::string_view text);
// Every place where a separator begins, and the size of each: {begin, size} pairs.
std::vector<std::pair<std::size_t, std::size_t>> Separators(std::string_view text);

// The text up to its first separator: "os.path — Common pathname manipulations" gives
// "os.path". Empty when the text has no separator or nothing before it.
std::string_view HeadOf(std::string_view text);

// A name as programs spell them: letters, digits and "_", not starting with a digit, in one or
// more parts joined by dots ("os.path.join", "print").
bool IsDottedIdentifier(std::string_view text);
// "os.path.join" gives "path.join" and "join": every shorter name a reader may type for it.
std::vector<std::string_view> DottedTails(std::string_view name);

// True when the text holds a letter (ASCII or not), so that it can be a word.
bool HasLetter(std::string_view text);

// Text escaped for HTML text and attribute values: & < > " and the backtick.
std::string EscapeHtml(std::string_view text);
// The same, appended to `out`.
void AppendEscapedHtml(std::string& out, std::string_view text);

}  // namespace folion::keys
