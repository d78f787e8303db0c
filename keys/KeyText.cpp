/*
 * Cleans, compares and escapes the texts that keys are made of. White space, key folding and the
 * letter test share one UTF-8 decoder that takes malformed bytes too, while numbering, separators
 * and identifiers are mostly matched byte by byte, as ASCII bytes never occur inside a longer
 * UTF-8 character. Functions that return a string_view return a piece of their argument, so the
 * caller's text must outlive the result. Numbering is looked for at the very first byte only, so a
 * raw heading has to go through CollapseSpaces before WithoutNumbering. Nothing here keeps state
 * between calls.
 */
#include "keys/KeyText.h"

#include <algorithm>
#include <array>

#include "text/UpperCase.h"

namespace folion::keys {

namespace {

// Decodes the UTF-8 character at `at` and moves past it; a byte that does not begin a valid
// character stands for itself.
char32_t NextCharacter(std::string_view text, std::size_t& at) {
    // `at` must be less than the text's size. Each path moves it on by at least one byte, which is
    // what ends the callers' loops.
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char first = byte(at);
    std::size_t size = first < 0x80           ? 1
                       : (first >> 5) == 0x6  ? 2
                       : (first >> 4) == 0xE  ? 3
                       : (first >> 3) == 0x1E ? 4
                                              : 0;
    // Covers ASCII, a stray continuation byte and a character cut off by the end of the text. Only
    // one byte is passed, so the next call begins at the byte after it.
    if (size <= 1 || at + size > text.size()) {
        ++at;
        return first;
    }
    // The mask keeps the payload bits of the first byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. C2 B6 gives 2, then (2 << 6) | 0x36 = 0xB6.
    char32_t c = first & (0x7F >> size);
    for (std::size_t i = 1; i < size; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            ++at;
            return first;
        }
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    at += size;
    return c;
}

// The range up to 0x200B takes in the zero-width space, so an invisible break folds away like a
// visible one.
bool IsSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == 0xA0 ||
           c == 0x3000 || (c >= 0x2000 && c <= 0x200B) || c == 0x202F || c == 0x205F;
}

// "_" lies in the third range, so "my_name" and "myname" fold to the same key.
bool IsAsciiPunctuation(char32_t c) {
    return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
           (c >= 0x7B && c <= 0x7E);
}

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsAsciiLetter(char c) { return IsAsciiUpper(c) || (c >= 'a' && c <= 'z'); }

// Only `text` is lowered, so `word` must be given in lower case.
bool StartsWithWordCaseBlind(std::string_view text, std::string_view word) {
    if (text.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        char c = text[i];
        if (IsAsciiUpper(c)) c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i]) return false;
    }
    return true;
}

// The numbering at the start of `text` ("3.7.", "A.1", "17.5", "B"), and how many parts it has;
// 0 when there is none. `letters` allows a part that is one capital letter or a roman number.
std::size_t NumberingSize(std::string_view text, bool letters, int& parts, bool& endsWithDot) {
    // "3.7. Files" reads "3", goes on past the dot because a digit follows, reads "7" and stops
    // after the second dot: size 4, two parts, `endsWithDot` true.
    std::size_t at = 0;
    parts = 0;
    endsWithDot = false;
    for (;;) {
        std::size_t begin = at;
        while (at < text.size() && IsAsciiDigit(text[at]))
            ++at;
        // A part is digits or letters, never both: "3A" stops after the "3", and the caller then
        // refuses it because no space follows.
        if (at == begin && at < text.size() && IsAsciiUpper(text[at])) {
            // One capital letter, or a roman number after a word such as "Part".
            ++at;
            if (letters) {
                while (at < text.size() &&
                       std::string_view("IVXLC").find(text[at]) != std::string_view::npos)
                    ++at;
            }
            // Several letters are one part only as a roman number: "XIV" passes, "DC" does not, as
            // "D" is not among the numerals known here.
            if (at - begin > 1 &&
                std::string_view("IVXLC").find(text[begin]) == std::string_view::npos)
                return 0;
            // Without a word before it, a first part that is a letter needs a dot right after it:
            // "A.1" goes on, "A 1" is no numbering.
            if (!letters && parts == 0 && (at >= text.size() || text[at] != '.')) return 0;
        }
        if (at == begin) return parts == 0 ? 0 : begin;
        ++parts;
        if (at < text.size() && text[at] == '.') {
            ++at;
            endsWithDot = true;
            // A dot followed by another part only joins the two, so it does not count as the
            // closing dot.
            if (at < text.size() && (IsAsciiDigit(text[at]) || IsAsciiUpper(text[at]))) {
                endsWithDot = false;
                continue;
            }
        }
        return at;
    }
}

// Matched against lowered text, so these stay in lower case. The space that ends each keeps
// "Parting" from reading as "part", and since no entry begins another, their order is free.
constexpr std::array<std::string_view, 11> kNumberedWords = {
    "chapter ", "appendix ", "part ", "section ", "lesson ",  "step ",
    "unit ",    "volume ",   "book ", "article ", "tutorial "};

// "第3章", "第三节": the numbering of Chinese titles, and its size; 0 when there is none.
std::size_t ChineseNumberingSize(std::string_view text) {
    // Sizes are in bytes: "第3章" is 3 + 1 + 3 = 7. At least one numeral and then a unit are
    // required, so "第一" alone gives 0.
    constexpr std::string_view kOrdinal = "第";
    if (!text.starts_with(kOrdinal)) return 0;
    std::size_t at = kOrdinal.size();
    std::size_t digitsBegin = at;
    // Kept as code points, so that a search compares whole characters and cannot match part of
    // one.
    constexpr std::u32string_view kNumerals =
        U"0123456789０１２３４５６７８９一二三四五六七八九十百千零〇两";
    constexpr std::u32string_view kUnits = U"章节節篇部课課回卷条條讲講";
    while (at < text.size()) {
        std::size_t next = at;
        char32_t c = NextCharacter(text, next);
        if (kNumerals.find(c) == std::u32string_view::npos) break;
        at = next;
    }
    if (at == digitsBegin || at >= text.size()) return 0;
    std::size_t next = at;
    char32_t unit = NextCharacter(text, next);
    return kUnits.find(unit) == std::u32string_view::npos ? 0 : next;
}

// Skips the white space, and a colon or full-width colon, after a numbering.
std::size_t SkipAfterNumbering(std::string_view text, std::size_t at) {
    // Loops because the marks come mixed, as a colon and then a space. The two marks matched by
    // their bytes are three bytes long each, hence the step of 3.
    for (;;) {
        if (at < text.size() && (text[at] == ' ' || text[at] == ':')) {
            ++at;
        } else if (text.substr(at).starts_with("\xEF\xBC\x9A") ||  // full-width colon
                   text.substr(at).starts_with("\xE3\x80\x80")) {  // ideographic space
            at += 3;
        } else {
            return at;
        }
    }
}

}  // namespace

// The leading byte tells the length and each later byte carries six bits: 0xB6 becomes C2 B6.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string CollapseSpaces(std::string_view text) {
    std::string collapsed;
    CollapseSpaces(text, collapsed);
    return collapsed;
}

// `text` must not be a view of `collapsed`, which is cleared before the text is read. A space is
// only noted when met and written before the next character that is kept, so "  a \t b " gives "a
// b" with nothing to trim at the end.
void CollapseSpaces(std::string_view text, std::string& collapsed) {
    collapsed.clear();
    collapsed.reserve(text.size());
    bool pendingSpace = false;
    auto plainAscii = [](char c) {
        return static_cast<unsigned char>(c) > ' ' && static_cast<unsigned char>(c) < 0x80;
    };
    for (std::size_t at = 0; at < text.size();) {
        std::size_t begin = at;
        // A run of ASCII that is no white space passes whole: most of a text is one.
        while (at < text.size() && plainAscii(text[at]))
            ++at;
        // Reached with `at == begin` only when the run above was empty. NextCharacter moves `at`
        // even when the character is no space, and the append below then copies that character's
        // own bytes.
        if (at == begin && IsSpace(NextCharacter(text, at))) {
            // White space before the first kept character leaves nothing pending.
            pendingSpace = !collapsed.empty();
            continue;
        }
        if (pendingSpace) collapsed += ' ';
        pendingSpace = false;
        collapsed.append(text.substr(begin, at - begin));
    }
}

std::string FoldKey(std::string_view key) {
    std::string folded;
    FoldKey(key, folded);
    return folded;
}

// `key` must not be a view of `folded`, which is cleared first. "os.path" and "OS Path" both give
// "OSPATH". A key of white space alone gives an empty text.
void FoldKey(std::string_view key, std::string& folded) {
    folded.clear();
    folded.reserve(key.size());
    bool ascii = std::all_of(key.begin(), key.end(), [](char c) { return (c & 0x80) == 0; });
    // Plain ASCII takes one byte in and at most one out, so it is written straight into the room
    // made for it, then cut to what was used.
    if (ascii) {
        folded.resize(key.size());
        char* out = folded.data();
        for (char c : key) {
            auto u = static_cast<unsigned char>(c);
            if (IsSpace(u) || IsAsciiPunctuation(u)) continue;
            *out++ = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        }
        folded.resize(static_cast<std::size_t>(out - folded.data()));
        // An all-ASCII key with nothing left, such as "**", goes on to the last loop, which keeps
        // punctuation.
        if (!folded.empty()) return;
    }
    for (std::size_t at = 0; at < key.size();) {
        char32_t c = NextCharacter(key, at);
        if (IsSpace(c) || IsAsciiPunctuation(c)) continue;
        AppendUtf8(folded, UpperCase(c));
    }
    if (!folded.empty()) return;
    for (std::size_t at = 0; at < key.size();) {
        char32_t c = NextCharacter(key, at);
        if (!IsSpace(c)) AppendUtf8(folded, UpperCase(c));
    }
}

// "Chapter 3. Lists": the word takes 8 bytes and "3." two more, so `end` is 10, and skipping the
// space leaves "Lists".
std::string_view WithoutNumbering(std::string_view text) {
    // Chinese numbering is tried first and skips the checks below, so its title may follow without
    // a space: "第3章文件" gives "文件".
    std::size_t end = ChineseNumberingSize(text);
    if (end == 0) {
        std::size_t at = 0;
        bool afterWord = false;
        for (std::string_view word : kNumberedWords) {
            if (StartsWithWordCaseBlind(text, word)) {
                at = word.size();
                afterWord = true;
                break;
            }
        }
        int parts = 0;
        bool endsWithDot = false;
        std::size_t size = NumberingSize(text.substr(at), afterWord, parts, endsWithDot);
        if (size == 0) return text;
        // The size was measured from behind the word, so the word's length is added back.
        end = at + size;
        bool closes = end < text.size() && text[end] == ')';
        if (closes) ++end;
        // Alone, a number is numbering only with its dot ("3. ") or its ")": "3 Ways to..."
        // keeps its number. A lone letter needs a word before it: "A. Lincoln" is a name.
        if (!afterWord && parts == 1 && (IsAsciiUpper(text[0]) || (!endsWithDot && !closes)))
            return text;
        // Numbering has to stand apart from the title: "3.0beta" keeps its "3.0", and so does a
        // text that ends with its number.
        if (end >= text.size() || (text[end] != ' ' && text[end] != ':')) return text;
    }
    std::size_t rest = SkipAfterNumbering(text, end);
    // When only spaces and colons follow the numbering, the whole text is given back, so a text
    // that is not empty never becomes empty here.
    return rest >= text.size() ? text : text.substr(rest);
}

std::string_view WithoutPermalinkMarks(std::string_view text) {
    static constexpr std::string_view kMarks[] = {
        "\xC2\xB6", "#", "\xC2\xA7", "\xE2\x81\x8B", "\xF0\x9F\x94\x97", " ", "\xC2\xA0"};
    // Marks may be stacked in any order, so passes repeat until one removes nothing: "Usage # #"
    // loses its marks and the spaces between them in turn. A text of marks alone ends up empty.
    bool changed = true;
    while (changed && !text.empty()) {
        changed = false;
        for (std::string_view mark : kMarks) {
            if (text.ends_with(mark)) {
                text.remove_suffix(mark.size());
                changed = true;
            }
        }
    }
    return text;
}

namespace {

// The size of the separator that begins at `at`, or 0.
std::size_t SeparatorAt(std::string_view text, std::size_t at) {
    static constexpr std::string_view kSeparators[] = {
        " \xE2\x80\x94 ", " \xE2\x80\x93 ", " - ", " | ", ": ", " (", " \xC2\xB7 ", " \xC2\xBB "};
    // Each begins with a space or a colon.
    if (text[at] != ' ' && text[at] != ':') return 0;
    for (std::string_view separator : kSeparators) {
        // A colon counts only with a space after it, so "std::string" is not split.
        if (text.compare(at, separator.size(), separator) == 0) return separator.size();
    }
    return 0;
}

}  // namespace

std::vector<std::pair<std::size_t, std::size_t>> Separators(std::string_view text) {
    std::vector<std::pair<std::size_t, std::size_t>> found;
    // Moves on by one byte, not by the separator's size, so neighbours may share a space: "a - -
    // b" gives {1, 3} and {3, 3}.
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (std::size_t size = SeparatorAt(text, at)) found.emplace_back(at, size);
    }
    return found;
}

std::size_t FirstSeparator(std::string_view text) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (SeparatorAt(text, at) != 0) return at;
    }
    return std::string_view::npos;
}

// With several spaces before a dash, the separator begins at the last of them; the others are
// trimmed here.
std::string_view HeadOf(std::string_view text) {
    std::size_t separator = FirstSeparator(text);
    if (separator == std::string_view::npos) return {};
    std::string_view head = text.substr(0, separator);
    while (!head.empty() && head.back() == ' ')
        head.remove_suffix(1);
    return head;
}

// `partStart` is true while the current part is still empty, which refuses ".a", "a..b" and, at
// the end, "a.". A digit is refused only there: "x2" passes, "x.2" does not.
bool IsDottedIdentifier(std::string_view text) {
    if (text.empty()) return false;
    bool partStart = true;
    for (char c : text) {
        if (c == '.') {
            if (partStart) return false;
            partStart = true;
            continue;
        }
        bool letter = IsAsciiLetter(c) || c == '_';
        if (!letter && !(IsAsciiDigit(c) && !partStart)) return false;
        partStart = false;
    }
    return !partStart;
}

// The longest tail comes first, and a name without a dot gives none. A name that ends with a dot
// would give an empty tail, so check it with IsDottedIdentifier first, as PageReader does.
std::vector<std::string_view> DottedTails(std::string_view name) {
    std::vector<std::string_view> tails;
    for (std::size_t dot = name.find('.'); dot != std::string_view::npos;
         dot = name.find('.', dot + 1))
        tails.push_back(name.substr(dot + 1));
    return tails;
}

bool HasLetter(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        char32_t c = NextCharacter(text, at);
        if (c < 0x80) {
            if (IsAsciiLetter(static_cast<char>(c))) return true;
            continue;
        }
        // Beyond ASCII, whatever is outside these ranges counts as a letter, so scripts need no
        // table of their own: "é" and "章" pass, while "×" and "—" do not.
        bool symbol = c <= 0xBF || c == 0xD7 || c == 0xF7 || (c >= 0x2000 && c <= 0x2BFF) ||
                      (c >= 0x3000 && c <= 0x303F) || (c >= 0xFE30 && c <= 0xFE4F) ||
                      (c >= 0xFF00 && c <= 0xFF20) || c >= 0x1F000;
        if (!symbol) return true;
    }
    return false;
}

std::string EscapeHtml(std::string_view text) {
    std::string escaped;
    AppendEscapedHtml(escaped, text);
    return escaped;
}

// The single quote is left as it is, so an attribute value made with this must stand in double
// quotes, as AddAnchorTwins writes it. Text that is escaped already gets escaped again.
void AppendEscapedHtml(std::string& out, std::string_view text) {
    // The scan below, this test and the switch must agree on the characters: one missing from the
    // scan would go out unescaped whenever the text holds no other special character.
    auto special = [](char c) { return c == '&' || c == '<' || c == '>' || c == '"' || c == '`'; };
    // Most texts hold nothing to escape. A loop that does not stop at the first special
    // character tells so many bytes at a time; it pairs them by one bit each, " with & and <
    // with >, in three comparisons that compilers make vector code of, as five would not be.
    unsigned char any = 0;
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        // Setting bit 0x04 makes 0x22 into 0x26, and setting bit 0x02 makes 0x3C into 0x3E, so
        // each comparison accepts just its two characters.
        any |= static_cast<unsigned char>(((c | 0x04) == '&') | ((c | 0x02) == '>') | (c == '`'));
    }
    if (any == 0) {
        out.append(text);
        return;
    }
    for (std::size_t at = 0; at < text.size();) {
        std::size_t plain = at;
        while (plain < text.size() && !special(text[plain]))
            ++plain;
        out.append(text.substr(at, plain - at));
        if (plain == text.size()) return;
        switch (text[plain]) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            // Only the backtick is left here, as `special` stops at no other character.
            default:
                out += "&#96;";
        }
        at = plain + 1;
    }
}

}  // namespace folion::keys
