// Small inputs and the tokens a browser's tokenizer reads from them, one table per behaviour.
// The tokenizer's own test checks each token; on Linux the comparison with gumbo reads the same
// inputs, so that each expectation here is also held against an independent HTML5 parser.
//
// A token is written as DescribeToken writes it: <name a="value">, </name>, "text",
// <!--comment-->, <!DOCTYPE content>; a self-closing start tag ends in "/>".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "keys/HtmlTokenizer.h"

namespace folion::test {

using namespace std::string_view_literals;

struct TokenizerCase {
    std::string_view input;
    std::vector<std::string_view> tokens;
    // Why gumbo's document differs from these tokens, where gumbo strays from the standard;
    // empty where it agrees.
    std::string_view gumboDeviation = {};
};

// `text`: the token's text as the tokenizer reads it.
inline std::string DescribeToken(const keys::HtmlToken& token, std::string_view text) {
    using keys::HtmlTokenKind;
    std::string out;
    switch (token.kind) {
        case HtmlTokenKind::StartTag:
        case HtmlTokenKind::EndTag:
            out = token.kind == HtmlTokenKind::StartTag ? "<" : "</";
            out += token.name;
            for (const keys::HtmlAttribute& attribute : token.attributes) {
                out += ' ';
                out += attribute.name;
                out += "=\"";
                out += attribute.value;
                out += '"';
            }
            out += token.selfClosing ? "/>" : ">";
            break;
        case HtmlTokenKind::Text:
            out = "\"" + std::string(text) + "\"";
            break;
        case HtmlTokenKind::Comment:
            out = "<!--" + std::string(text) + "-->";
            break;
        case HtmlTokenKind::Doctype:
            out = "<!DOCTYPE" + std::string(text) + ">";
            break;
        case HtmlTokenKind::EndOfInput:
            out = "(end)";
            break;
    }
    return out;
}

// Unquoted, single-quoted and valueless attributes, names in lower case, the first of a name
// wins, and the edge rules of the tag states.
inline const std::vector<TokenizerCase>& AttributeCases() {
    static const std::vector<TokenizerCase> cases = {
        {"<a href=x.html title='say \"hi\"'>", {"<a href=\"x.html\" title=\"say \"hi\"\">"}},
        {"<input disabled checked='' value=\"\">",
         {"<input disabled=\"\" checked=\"\" value=\"\">"}},
        {"<DIV CLASS=Big Id=A>", {"<div class=\"Big\" id=\"A\">"}},
        {"<p id=a ID=b Id=c class=d>", {"<p id=\"a\" class=\"d\">"}},
        {"<a =x b = \"c\" d>", {"<a =x=\"\" b=\"c\" d=\"\">"}},
        {"<a b=\"c\"d='e'f=g>", {"<a b=\"c\" d=\"e\" f=\"g\">"}},
        {"<a b=c/>", {"<a b=\"c/\">"}},
        {"<br/><br /><a/b><hr / >", {"<br/>", "<br/>", "<a b=\"\">", "<hr>"}},
        {"<a b='x>y' c=\"</a>\">", {"<a b=\"x>y\" c=\"</a>\">"}},
        {"<a \"b\"='c' <d e<f>", {"<a \"b\"=\"c\" <d=\"\" e<f=\"\">"}},
        {"<a\n  href=\"x\"\r\n  class=y\n>t</a\n>",
         {"<a href=\"x\" class=\"y\">", "\"t\"", "</a>"}},
        {"<a title=\"1\r\n2\r3\" b=c\rd>", {"<a title=\"1\n2\n3\" b=\"c\" d=\"\">"}},
        {"<a\0b c\0=d\0 e='\0'>"sv,
         {"<a\xEF\xBF\xBD"
          "b c\xEF\xBF\xBD=\"d\xEF\xBF\xBD\" e=\"\xEF\xBF\xBD\">"}},
        {"</p class=x>x", {"</p class=\"x\">", "\"x\""}},
        {"<h1\tid=one\fclass=two>", {"<h1 id=\"one\" class=\"two\">"}},
    };
    return cases;
}

// Named and numeric references in text and in attribute values.
inline const std::vector<TokenizerCase>& ReferenceCases() {
    static const std::vector<TokenizerCase> cases = {
        {"a &amp; b &lt;c&gt; &quot;d&quot;", {"\"a & b <c> \"d\"\""}},
        // The legacy names need no ";"; the longest name wins, in text even inside a word.
        {"&amp &copy 2024&nbsp;x &ampx &copyright;",
         {"\"& \xC2\xA9 2024\xC2\xA0x &x \xC2\xA9right;\""}},
        {"&notit; &notin; &not;it", {"\"\xC2\xACit; \xE2\x88\x89 \xC2\xACit\""}},
        {"&AMP;&Amp;&NotEqualTilde;&CounterClockwiseContourIntegral;",
         {"\"&&Amp;\xE2\x89\x82\xCC\xB8\xE2\x88\xB3\""}},
        {"&unknown; & &; &#; &#x; &#xg; &# 1;", {"\"&unknown; & &; &#; &#x; &#xg; &# 1;\""}},
        {"&#65;&#x41;&#X61;&#0065x&#x00000042", {"\"AAaAxB\""}},
        // Nothing, past Unicode or a surrogate: U+FFFD. The last code point is still one.
        {"&#0;&#x110000;&#xD800;&#xDFFF;&#1114111;",
         {"\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xF4\x8F\xBF\xBF\""}},
        // C1 controls as pages mean them: the windows-1252 character of that byte.
        {"&#150;&#x80;&#x9F;&#x81;", {"\"\xE2\x80\x93\xE2\x82\xAC\xC5\xB8\xC2\x81\""}},
        {"a&#13;b&#9;c", {"\"a\rb\tc\""}},
        // However many digits: no value wraps around into a character.
        {"&#99999999999999999999;&#x100000041;&#xFFFFFFFF;",
         {"\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
         "gumbo's 32-bit code point overflows: \"\\uFFFDA&\""},
        // In an attribute, a name without ";" before "=" or a letter or digit stays as written.
        {"<a href=\"?a=1&amp;b=2&copy=3&ampx&amp=&lt;&amp\">",
         {"<a href=\"?a=1&b=2&copy=3&ampx&amp=<&\">"}},
        {"<a t=&copy;x&copy u='&notit;' v=\"&not;it&not\">",
         {"<a t=\"\xC2\xA9x\xC2\xA9\" u=\"&notit;\" v=\"\xC2\xACit\xC2\xAC\">"}},
        {"<a t='&#38;&#x26' u=\"&#150;&#0;\">", {"<a t=\"&&\" u=\"\xE2\x80\x93\xEF\xBF\xBD\">"}},
        {"<a t=\"&ampx;&amp;x&amp!\">", {"<a t=\"&ampx;&x&!\">"}},
    };
    return cases;
}

// Comments, bogus comments and doctypes, and markup that makes no token.
inline const std::vector<TokenizerCase>& CommentCases() {
    static const std::vector<TokenizerCase> cases = {
        {"<!---->a<!-- a -- b -->", {"<!---->", "\"a\"", "<!-- a -- b -->"}},
        {"<!-->a<!--->b", {"<!---->", "\"a\"", "<!---->", "\"b\""}},
        {"<!--a--!>b<!--c--->d", {"<!--a-->", "\"b\"", "<!--c--->", "\"d\""}},
        {"<!--a<!--b--><!---x--!-->", {"<!--a<!--b-->", "<!---x--!-->"}},
        {"<!--\r\n\0-->"sv, {"<!--\n\xEF\xBF\xBD-->"}},
        // A comment that the input ends in keeps what it has, without a begun "-->" or "--!>".
        {"x<!--a", {"\"x\"", "<!--a-->"}},
        {"x<!--a-", {"\"x\"", "<!--a-->"}},
        {"x<!--a--", {"\"x\"", "<!--a-->"}},
        {"x<!--a--!", {"\"x\"", "<!--a-->"}},
        {"x<!--a---", {"\"x\"", "<!--a--->"}},
        {"x<!--", {"\"x\"", "<!---->"}},
        {"<?xml version=\"1.0\"?><!x><!>", {"<!--?xml version=\"1.0\"?-->", "<!--x-->", "<!---->"}},
        {"</ x>a</3>b</>c", {"<!-- x-->", "\"a\"", "<!--3-->", "\"b\"", "\"c\""}},
        {"<![CDATA[x]]>", {"<!--[CDATA[x]]-->"}},
        {"<!DOCTYPE html><!doctype HTML PUBLIC \"x\">",
         {"<!DOCTYPE html>", "<!DOCTYPE HTML PUBLIC \"x\">"}},
    };
    return cases;
}

// Text around markup: a "<" that opens nothing is text, a tag that the input cuts off is
// dropped, CR LF and CR become LF.
inline const std::vector<TokenizerCase>& TextCases() {
    static const std::vector<TokenizerCase> cases = {
        {"a < b <3 c<", {"\"a < b <3 c<\""}},
        {"x</", {"\"x</\""}},
        {"t<a href=\"x", {"\"t\""}},
        {"t</p", {"\"t\""}},
        {"t<a b='c' ", {"\"t\""}},
        {"a\r\nb\rc\n\rd", {"\"a\nb\nc\n\nd\""}},
        {"<p>a\0b</p>"sv, {"<p>", "\"a\0b\""sv, "</p>"}},
        {"<pre>\n\nx</pre>", {"<pre>", "\"\n\nx\"", "</pre>"}},
    };
    return cases;
}

// Elements whose content is text, not markup, and how that text ends.
inline const std::vector<TokenizerCase>& RawTextCases() {
    static const std::vector<TokenizerCase> cases = {
        {"<script>if (a<b && c>d) x=\"</p>\";</script>",
         {"<script>", "\"if (a<b && c>d) x=\"</p>\";\"", "</script>"}},
        {"<script>a</SCRIPT >b<script>c</scripts></script\t>",
         {"<script>", "\"a\"", "</script>", "\"b\"", "<script>", "\"c</scripts>\"", "</script>"}},
        // Inside "<!--", a "<script" opens a script that its own "</script" closes.
        {"<script><!--document.write(\"<script></script>\")--></script>x",
         {"<script>", "\"<!--document.write(\"<script></script>\")-->\"", "</script>", "\"x\""}},
        {"<script><!--<script>w(\"</script>\")</script>--></script>",
         {"<script>", "\"<!--<script>w(\"</script>\")\"", "</script>", "\"-->\"", "</script>"}},
        {"<script><!--x</script>y", {"<script>", "\"<!--x\"", "</script>", "\"y\""}},
        {"<script><!--<script>-->x</script>", {"<script>", "\"<!--<script>-->x\"", "</script>"}},
        {"<script></script><script>\0</script>"sv,
         {"<script>", "</script>", "<script>", "\"\xEF\xBF\xBD\"", "</script>"}},
        {"<style><b>x</b></styles></style>", {"<style>", "\"<b>x</b></styles>\"", "</style>"}},
        {"<title>A &amp; B<b></title>", {"<title>", "\"A & B<b>\"", "</title>"}},
        {"<textarea>\n<b>&lt;&amp</textarea>", {"<textarea>", "\"\n<b><&\"", "</textarea>"}},
        {"<xmp>&amp;<b></xmp><iframe><p></iframe><noembed><i></noembed>",
         {"<xmp>", "\"&amp;<b>\"", "</xmp>", "<iframe>", "\"<p>\"", "</iframe>", "<noembed>",
          "\"<i>\"", "</noembed>"}},
        {"<noframes><p>x</noframes>", {"<noframes>", "\"<p>x\"", "</noframes>"}},
        {"<noscript><b>x</b></noscript>", {"<noscript>", "<b>", "\"x\"", "</b>", "</noscript>"}},
        {"<title>a</title", {"<title>", "\"a</title\""}},
        {"<title>a</title x", {"<title>", "\"a\""}},
        {"<title/>x&lt;</title>", {"<title/>", "\"x<\"", "</title>"}},
        {"<plaintext><a></plaintext>&amp;", {"<plaintext>", "\"<a></plaintext>&amp;\""}},
    };
    return cases;
}

// SVG and MathML: CDATA sections there, and no raw text until HTML takes over again.
inline const std::vector<TokenizerCase>& ForeignCases() {
    static const std::vector<TokenizerCase> cases = {
        {"<svg><![CDATA[a<b>&amp;]]></svg><![CDATA[c]]>",
         {"<svg>", "\"a<b>&amp;\"", "</svg>", "<!--[CDATA[c]]-->"}},
        {"<math><![CDATA[x]]]></math>", {"<math>", "\"x]\"", "</math>"}},
        {"<svg><![CDATA[]]>x", {"<svg>", "\"x\""}},
        {"<svg/><![CDATA[x]]>", {"<svg/>", "<!--[CDATA[x]]-->"}},
        {"<svg><style><g>x</g></style><textarea>a&amp;<g>",
         {"<svg>", "<style>", "<g>", "\"x\"", "</g>", "</style>", "<textarea>", "\"a&\"", "<g>"}},
        {"<svg><p><style><b>", {"<svg>", "<p>", "<style>", "\"<b>\""}},
        {"<svg><font color=red><style><b>",
         {"<svg>", "<font color=\"red\">", "<style>", "\"<b>\""}},
        {"<svg><font><style><b>", {"<svg>", "<font>", "<style>", "<b>"}},
        {"<math><svg></svg><![CDATA[x]]></math><![CDATA[y]]>",
         {"<math>", "<svg>", "</svg>", "\"x\"", "</math>", "<!--[CDATA[y]]-->"}},
        // An end tag closes the innermost open element of its name, and what lies inside it.
        {"<math></svg><![CDATA[x]]><svg><g></math><![CDATA[y]]>",
         {"<math>", "</svg>", "\"x\"", "<svg>", "<g>", "</math>", "<!--[CDATA[y]]-->"}},
    };
    return cases;
}

}  // namespace folion::test
