// HTML read as a browser's tokenizer reads it: start and end tags with their attributes
// (unquoted, single- or double-quoted, names in lower case, values with their character
// references decoded), text with its references decoded, comments and doctypes. The content of
// <script>, <style>, <title>, <textarea> and their kin is text, not markup, as it is in a
// browser; so is everything after <plaintext>. A tag split over lines is one token.
//
// The states and their edge rules are those of the HTML standard's tokenizer, with the few
// places where its tree builder steers the tokenizer (which elements hold raw text, where
// <![CDATA[ is a section) taken from the tags seen so far. SVG and MathML content lasts from
// <svg> or <math> to its end tag, or to an HTML start tag that breaks out of it (<p>, <div>,
// <b>, ...); HTML inside it (under <foreignObject> or <mi>, say) is read as SVG or MathML, and
// an HTML end tag that a browser would close it with is not followed: only a tree builder
// knows those. The input is UTF-8; bytes that are not valid UTF-8 pass through as they are.
// Nothing is allocated per token once the buffers have grown to the largest token.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace folion::keys {

enum class HtmlTokenKind { StartTag, EndTag, Text, Comment, Doctype, EndOfInput };

struct HtmlAttribute {
    std::string_view name;   // in lower case
    std::string_view value;  // with its character references decoded
    // The value as written in the input, between its quotes: [valueBegin, valueEnd).
    std::size_t valueBegin = 0;
    std::size_t valueEnd = 0;
};

struct HtmlToken {
    HtmlTokenKind kind = HtmlTokenKind::EndOfInput;
    std::string_view name;                      // a tag's name, in lower case
    std::string_view text;                      // text, a comment's or a doctype's content, decoded
    std::span<const HtmlAttribute> attributes;  // a tag's, the first of each name only
    bool selfClosing = false;
    // Where the token lies in the input: [begin, end).
    std::size_t begin = 0;
    std::size_t end = 0;

    // The attribute of that (lower-case) name, or null.
    const HtmlAttribute* Attribute(std::string_view attributeName) const;
    bool IsStartTag(std::string_view tagName) const {
        return kind == HtmlTokenKind::StartTag && name == tagName;
    }
    bool IsEndTag(std::string_view tagName) const {
        return kind == HtmlTokenKind::EndTag && name == tagName;
    }
};

class HtmlTokenizer {
public:
    explicit HtmlTokenizer(std::string_view input) : m_in(input) {}

    // The next token, valid until the next call; EndOfInput at the end, and ever after.
    const HtmlToken& Next();

private:
    enum class Content { Markup, RawText, EscapableRawText, ScriptData, PlainText };

    bool ReadMarkup();
    void ReadText();
    void ReadRawText();
    std::size_t RawTextEnd(std::size_t from) const;
    std::size_t ScriptDataEnd(std::size_t from) const;
    bool IsAppropriateEndTag(std::size_t at) const;
    bool ReadTag(bool endTag);
    void ReadComment();
    void ReadBogusComment(std::size_t contentBegin);
    void ReadDoctype();
    void ReadCdata();
    void FinishTag();
    void SteerContent();

    // Appends the input from `begin` to `end` to `out`, with CR LF and lone CR turned into LF.
    static void AppendNormalized(std::string& out, std::string_view piece);
    // The same, with each NUL turned into U+FFFD, as the states outside data and CDATA read it.
    static void AppendReplacingNul(std::string& out, std::string_view piece);
    // Decodes the character reference at m_pos ("&..."), appending it to `out`, and moves past
    // it; appends the "&" alone when there is none. In an attribute value, a name without its ";"
    // followed by "=" or a letter or digit stays as written.
    void AppendCharacterReference(std::string& out, bool inAttribute);
    bool AtEnd() const { return m_pos >= m_in.size(); }
    char Peek(std::size_t ahead = 0) const {
        return m_pos + ahead < m_in.size() ? m_in[m_pos + ahead] : '\0';
    }

    std::string_view m_in;
    std::size_t m_pos = 0;
    Content m_content = Content::Markup;
    std::string m_rawEndTag;  // the tag whose end ends the raw text
    // The open <svg> and <math> elements, innermost last, as 's' and 'm': where there is one,
    // <![CDATA[ opens a section and no element holds raw text.
    std::string m_foreignRoots;
    HtmlToken m_token;

    // A tag under construction: its name and attribute texts in one buffer, by offsets.
    struct PendingAttribute {
        std::size_t nameBegin, nameEnd, valueBegin, valueEnd;
        std::size_t rawBegin, rawEnd;
        // The value as written needs no decoding: it is read from the input, not copied.
        bool asWritten;
    };
    std::string m_tagText;
    std::size_t m_nameEnd = 0;
    std::vector<PendingAttribute> m_pending;
    std::vector<HtmlAttribute> m_attributes;
    std::string m_text;
};

// True for the characters HTML counts as white space: tab, line feed, form feed, carriage
// return and space.
constexpr bool IsHtmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

}  // namespace folion::keys
