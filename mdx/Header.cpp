/*
 * Builds the header element of the two dictionary files and packs it into its stored bytes. The
 * text functions join fixed attributes with the caller's fields, which all pass through
 * Attribute() and so are escaped; StoredHeader() then adds the framing to the finished text.
 */
#include "mdx/Header.h"

#include <ctime>

#include "mdx/Block.h"

namespace folion::mdx {

namespace {

WideText Attribute(const char16_t* name, const WideText& value) {
    return u" " + WideText(name) + u"=\"" + EscapeAttribute(value) + u"\"";
}

WideText Decimal(long value) {
    std::string digits = std::to_string(value);
    return WideText(std::u16string(digits.begin(), digits.end()));
}

}  // namespace

WideText EscapeAttribute(const WideText& value) {
    WideText escaped;
    // One pass over the input, so the ampersands of the entities it adds are not escaped again:
    // a<b&c becomes a&lt;b&amp;c.
    for (char16_t unit : value.view()) {
        switch (unit) {
            case u'&':
                escaped.append(u"&amp;");
                break;
            case u'<':
                escaped.append(u"&lt;");
                break;
            case u'>':
                escaped.append(u"&gt;");
                break;
            case u'"':
                escaped.append(u"&quot;");
                break;
            default:
                // Tab, LF and CR are the only units below 0x20 that XML allows.
                if (unit < 0x20 && unit != u'\t' && unit != u'\n' && unit != u'\r') break;
                if (unit == 0xFFFE || unit == 0xFFFF) break;
                escaped.append(unit);
        }
    }
    return escaped;
}

WideText MdxHeaderText(const HeaderFields& fields) {
    return u"<Dictionary GeneratedByEngineVersion=\"2.0\" RequiredEngineVersion=\"2.0\""
           u" Encrypted=\"0\" Encoding=\"UTF-8\" Format=\"Html\" KeyCaseSensitive=\"No\""
           u" StripKey=\"Yes\"" +
           Attribute(u"CreationDate", fields.creationDate) +
           u" Compact=\"No\" Compat=\"No\" Left2Right=\"Yes\" DataSourceFormat=\"106\""
           u" StyleSheet=\"\"" +
           Attribute(u"Title", fields.title) + Attribute(u"Description", fields.description) +
           u"/>";
}

WideText MddHeaderText(const HeaderFields& fields) {
    return u"<Library_Data GeneratedByEngineVersion=\"2.0\" RequiredEngineVersion=\"2.0\""
           u" Encrypted=\"0\" Format=\"\" KeyCaseSensitive=\"No\"" +
           Attribute(u"CreationDate", fields.creationDate) + Attribute(u"Title", fields.title) +
           Attribute(u"Description", fields.description) + u"/>";
}

// The length counts the line end and the NUL but neither itself nor the checksum: 10 units of text
// give (10 + 2) * 2 + 2 = 26, and 34 bytes in all.
std::string StoredHeader(const WideText& text) {
    std::string bytes;
    WideText ended = text + u"\r\n";
    for (char16_t unit : ended.view()) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    bytes.append(2, '\0');
    std::string stored;
    AppendU32(stored, static_cast<std::uint32_t>(bytes.size()));
    stored += bytes;
    std::uint32_t adler = Adler32(bytes);
    // Lowest byte first: 0x11E60398 is stored as 98 03 E6 11.
    for (int shift = 0; shift < 32; shift += 8)
        stored += static_cast<char>((adler >> shift) & 0xFF);
    return stored;
}

WideText TodayForHeader() {
    std::time_t now = std::time(nullptr);
    std::tm* local = std::localtime(&now);
    if (local == nullptr) return u"";
    // tm_year counts from 1900 and tm_mon from 0, so 125, 0 and 31 give 2025-1-31, without
    // padding.
    return Decimal(local->tm_year + 1900) + u"-" + Decimal(local->tm_mon + 1) + u"-" +
           Decimal(local->tm_mday);
}

}  // namespace folion::mdx
