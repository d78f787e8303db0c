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
//
// Most of a page's text is read by nobody, so a token's text is handed out as written, and
// decoded only when asked for; names and values are views of the input wherever they read as
// written, which is nearly everywhere.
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
    std::string_view name;  // a tag's name, in lower case
    // Text, or a comment's or a doctype's content, as written in the input: never empty for
    // text. HtmlTokenizer::Text() reads it as a browser does.
    std::string_view written;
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
    // The text of the token that Next gave last (text, a comment's or a doctype's content) as a
    // browser reads it: references decoded in text and in <title> and <textarea>, CR LF and a
    // lone CR made LF, NUL made U+FFFD outside text and CDATA sections. Decoded when first asked
    // for; valid until the next call of Next.
    std::string_view Text();

private:
    enum class Content { Markup, RawText, EscapableRawText, ScriptData, PlainText };
    // A tag's name or an attribute's value as it is read: a view of the input while it is one
    // piece as written, else a copy at the end of m_tagText, which it then owns until it ends.
    struct PendingText {
        std::size_t begin = 0;
        std::size_t end = 0;
        bool copied = false;
    };

    bool ReadMarkup();
    void ReadText();
    void ReadRawText();
    std::size_t RawTextEnd(std::size_t from) const;
    std::size_t ScriptDataEnd(std::size_t from) const;
    bool IsAppropriateEndTag(std::size_t at) const;
    bool ReadTag(bool endTag);
    bool ReadPlainTag(bool endTag);
    void ReadValue(PendingText& value, std::size_t end);
    void ReadComment();
    void ReadBogusComment(std::size_t contentBegin);
    void ReadDoctype();
    void ReadCdata();
    void FinishTag();
    // Outside SVG and MathML, only a start tag of three to nine letters can steer: <svg>,
    // <math> and the elements that hold raw text. Nearly every tag is another.
    bool MaySteer() const {
        std::size_t size = m_token.name.size();
        return !m_foreignRoots.empty() ||
               (m_token.kind == HtmlTokenKind::StartTag && size >= 3 && size <= 9);
    }
    void SteerContent();
    static Content ContentOf(std::string_view name);
    // The token's text lies in the input from `begin` to `end`, and is read with or without
    // references, and with NUL as it is or made U+FFFD.
    void SetText(std::size_t begin, std::size_t end, bool references, bool replacesNul);
    void DecodeText(std::string_view written, std::string& out) const;
    bool OpensMarkup(std::size_t at) const;

    // The input from `begin` to `end`, as written, after `text`.
    void AppendWritten(PendingText& text, std::size_t begin, std::size_t end);
    // The same in lower case.
    void AppendLowered(PendingText& text, std::size_t begin, std::size_t end);
    // `text`, copied to the end of m_tagText if it was not, for bytes that are not as written
    // to be appended there; PendingText::end is then set by EndCopy.
    std::string& Copied(PendingText& text);
    void EndCopy(PendingText& text) const { text.end = m_tagText.size(); }
    std::string_view View(const PendingText& text) const;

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

    // A tag under construction: what of its name and attributes is not as written lies in one
    // buffer, by offsets, since the buffer may move as it grows.
    struct PendingAttribute {
        PendingText name;
        PendingText value;
        std::size_t rawBegin = 0;
        std::size_t rawEnd = 0;
    };
    std::string m_tagText;
    PendingText m_tagName;
    std::vector<PendingAttribute> m_pending;
    std::vector<HtmlAttribute> m_attributes;

    // How the token's text is read, and what was read of it.
    bool m_textReferences = false;
    bool m_textReplacesNul = false;
    bool m_textDecoded = false;
    std::string_view m_decoded;
    std::string m_text;
};

// True for the characters HTML counts as white space: tab, line feed, form feed, carriage
// return and space.
constexpr bool IsHtmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

}  // namespace folion::keys
