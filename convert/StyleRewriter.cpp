/*
 * Copies CSS with the values that name data files replaced and everything between them carried
 * over unchanged. ReadStyleSheet settles a sheet's encoding, SheetText decodes each scanned value
 * and encodes its replacement, and StyleTarget turns a value into a file's index in the tree.
 * TargetsOf, Rewrite and UsesOf all take this path for sheets on disk, while RewriteInlineStyle
 * does the same for page text with a scanner that its caller owns. Rewriting writes whatever
 * dataName holds at that time, so the data names have to be settled before Rewrite is called.
 */
#include "convert/StyleRewriter.h"

#include "convert/DataNames.h"
#include "convert/References.h"
#include "platform/unicode.h"

namespace folion {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Decodes only to learn whether the handler for bad bytes is called; the text itself is thrown
// away.
bool IsUtf8(std::string_view bytes) {
    bool valid = true;
    std::u16string ignored;
    platform::unicode::decodeUtf8(bytes, ignored,
                                  [&valid](unsigned char, std::u16string&) { valid = false; });
    return valid;
}

WideText DecimalDigits(std::size_t value) {
    std::string digits = std::to_string(value);
    return WideText(std::u16string(digits.begin(), digits.end()));
}

// The encoding that a sheet's `@charset "NAME";` declares, as its first bytes.
std::string_view DeclaredCharset(std::string_view bytes) {
    constexpr std::string_view kCharset = "@charset \"";
    if (!bytes.starts_with(kCharset)) return {};
    std::string_view rest = bytes.substr(kCharset.size());
    std::size_t end = rest.find('"');
    // A name without a closing quote, or one longer than 40 bytes, counts as no declaration.
    return end == rest.npos || end > 40 ? std::string_view() : rest.substr(0, end);
}

}  // namespace

struct StyleRewriter::SheetText {
    std::string bytes;
    platform::OsError error = 0;
    // Its values are read, and data names written into it, as UTF-8; else its values are read in
    // `codePage`, and the characters of a data name beyond ASCII written as CSS escapes, which
    // read the same in every encoding.
    bool isUtf8 = true;
    // Read only when isUtf8 is false; a sheet known as UTF-8 by its mark or its bytes leaves it
    // unset.
    platform::CodePage codePage;

    // The offsets count bytes of the sheet, so the value is cut out first, then decoded, and its
    // CSS escapes are resolved last.
    WideText ValueAt(const StyleReference& reference) const {
        std::string_view value =
            std::string_view(bytes).substr(reference.begin, reference.end - reference.begin);
        std::u16string text;
        if (isUtf8) {
            platform::unicode::decodeUtf8Text(value, text);
        } else {
            platform::decode(codePage, value, text);
        }
        return DecodeStyleEscapes(text);
    }

    std::string Encoded(const WideText& text) const {
        std::string encoded;
        std::u16string_view units = text.view();
        for (std::size_t i = 0; i < units.size(); ++i) {
            if (isUtf8 || units[i] < 0x80) {
                platform::unicode::appendUtf8(units, i, encoded);
                continue;
            }
            // Six hex digits end the escape by themselves.
            char32_t code = units[i];
            if (platform::unicode::isHighSurrogate(units[i]) && i + 1 < units.size() &&
                platform::unicode::isLowSurrogate(units[i + 1])) {
                // For the pair D83D DE00 this is 0x10000 + 0xF400 + 0x200 = 0x1F600, written below
                // as \01f600. The increment steps over the low half; a half without its partner is
                // written by its own number.
                code = 0x10000 + ((code - 0xD800) << 10) + (units[++i] - 0xDC00);
            }
            static constexpr char kHex[] = "0123456789abcdef";
            encoded += '\\';
            for (int shift = 20; shift >= 0; shift -= 4)
                encoded += kHex[(code >> shift) & 0xF];
        }
        return encoded;
    }
};

// A read error is handed back in the sheet, not reported here.
StyleRewriter::SheetText StyleRewriter::ReadStyleSheet(const WideText& path) const {
    SheetText sheet;
    sheet.error = ReadWholeFile(path, sheet.bytes);
    std::string_view charset = DeclaredCharset(sheet.bytes);
    platform::CodePage declared;
    // As browsers read a sheet: by its mark, else by its @charset, else as UTF-8 when it is.
    if (sheet.bytes.starts_with(kUtf8Mark)) {
        // The mark stays in the bytes, so the copy begins with it too.
        sheet.isUtf8 = true;
    } else if (!charset.empty() && platform::findCodePage(charset, declared)) {
        sheet.isUtf8 = declared == platform::utf8CodePage();
        sheet.codePage = declared;
    } else if (IsUtf8(sheet.bytes)) {
        sheet.isUtf8 = true;
    } else {
        sheet.isUtf8 = false;
        sheet.codePage = m_pageCodePage;
    }
    return sheet;
}

// The data file that a url(...) or @import value names from `folder`; `from` is the page or the
// style sheet that holds the value, which a report names.
std::optional<std::size_t> StyleRewriter::StyleTarget(const WideText& from, const WideText& folder,
                                                      const WideText& value, bool report) {
    if (StaysAsWritten(value)) return std::nullopt;
    LocalReference reference = SplitLocal(value);
    // A value without a path or a file name points at no data file, which is nothing to report.
    if (reference.path.isEmpty() || reference.BareName().isEmpty()) return std::nullopt;
    ReferenceTargets::NamedFile named = m_targets.FindNamedFile(folder, reference);
    // A file that is listed but is no data file also leaves the value as written, but without a
    // report, since the reference does lead somewhere.
    if (!named.dataFile && !named.isListed && report)
        m_reporter.Report({ProblemKind::MissingDataFile, from, value, named.lookedFor});
    return named.dataFile;
}

// The first character keeps the cases apart: empty for a value that stays as written, "=" before a
// data name, "#" before an index. A data name "#12" gives "=#12", which cannot be taken for the
// file at index 12. Values that stay as written still take a place, so the list lines up with the
// scan.
std::vector<WideText> StyleRewriter::TargetsOf(const WideText& path) {
    SheetText sheet = ReadStyleSheet(path);
    WideText folder = path.leftOf(path.lastIndexOf(u'\\'));
    std::vector<WideText> targets;
    StyleScanner scanner;
    for (const StyleReference& reference : scanner.Scan(sheet.bytes)) {
        std::optional<std::size_t> target =
            StyleTarget(path, folder, sheet.ValueAt(reference), false);
        if (!target) {
            targets.emplace_back();
        } else if (!m_tree[*target].dataName.isEmpty()) {
            targets.push_back(u"=" + m_tree[*target].dataName);
        } else {
            targets.push_back(u"#" + DecimalDigits(*target));
        }
    }
    return targets;
}

struct StyleRewriter::RewrittenSheet {
    SheetCopy copy;
    std::vector<std::size_t> uses;  // the data files it names, by index in the tree
};

StyleRewriter::SheetCopy StyleRewriter::Rewrite(std::size_t index) {
    RewrittenSheet sheet = RewriteSheet(index, true);
    // Replaces any earlier entry, so a later UsesOf answers without reading the sheet again.
    m_sheetUses[index] = std::move(sheet.uses);
    return std::move(sheet.copy);
}

const std::vector<std::size_t>& StyleRewriter::UsesOf(std::size_t index) {
    auto [known, isNew] = m_sheetUses.try_emplace(index);
    // RewriteSheet does not touch m_sheetUses, so the new entry stays valid while it is filled. A
    // sheet that cannot be read leaves an empty list, which is kept like any other.
    if (isNew) known->second = RewriteSheet(index, false).uses;
    return known->second;
}

StyleRewriter::RewrittenSheet StyleRewriter::RewriteSheet(std::size_t index, bool report) {
    WideText path = m_tree.PathOf(m_tree[index]);
    WideText folder = path.leftOf(path.lastIndexOf(u'\\'));
    SheetText sheet = ReadStyleSheet(path);
    RewrittenSheet rewritten;
    rewritten.copy.error = sheet.error;
    // The caller gets the error with no bytes and no uses.
    if (sheet.error != 0) return rewritten;
    // The end of the source bytes dealt with so far. It moves only when a value is replaced, so a
    // value that stays as written goes out with the next unchanged stretch.
    std::size_t copied = 0;
    StyleScanner scanner;
    for (const StyleReference& reference : scanner.Scan(sheet.bytes)) {
        WideText value = sheet.ValueAt(reference);
        std::optional<std::size_t> target = StyleTarget(path, folder, value, report);
        if (!target) continue;
        // A file that the sheet names twice is listed twice.
        rewritten.uses.push_back(*target);
        std::string_view written =
            std::string_view(sheet.bytes).substr(reference.begin, reference.end - reference.begin);
        // The fragment as written goes through the sheet's own encoding and back: it is ASCII
        // or characters of that encoding, which come back as they were.
        std::u16string fragment;
        if (sheet.isUtf8) {
            platform::unicode::decodeUtf8Text(WrittenFragment(written), fragment);
        } else {
            platform::decode(sheet.codePage, WrittenFragment(written), fragment);
        }
        std::size_t from = reference.begin, to = reference.end;
        // The replaced stretch takes in both quotes, because StyleReferenceText writes its own
        // inside url(...). In @import "a.css"; the value lies from 9 up to 14, and 8 up to 15 is
        // replaced. Without a closing quote there is nothing to take in, and only the value is
        // replaced.
        if (reference.isImportString && reference.isClosed) --from, ++to;
        rewritten.copy.bytes.append(sheet.bytes, copied, from - copied);
        rewritten.copy.bytes += sheet.Encoded(StyleReferenceText(
            reference, DataNameText(m_tree[*target].dataName, m_pageCodePage), fragment));
        copied = to;
    }
    // When no value was replaced, copied is still 0 and this is the whole sheet.
    rewritten.copy.bytes.append(sheet.bytes, copied);
    return rewritten;
}

WideText StyleRewriter::RewriteInlineStyle(const WideText& pagePath, const WideText& folder,
                                           std::u16string_view css, StyleScanner& scanner,
                                           bool inAttribute) {
    WideText rewritten;
    std::size_t copied = 0;
    for (StyleReference reference : scanner.Scan(css)) {
        // Inside an attribute the CSS quotes may be written as character references. In
        // url(&quot;a.png&quot;) the reference narrows to a.png, and the &quot; on both sides is
        // copied through as ordinary text.
        if (inAttribute) UnwrapQuotingReferences(css, reference);
        std::u16string_view written = css.substr(reference.begin, reference.end - reference.begin);
        WideText value = DecodeStyleEscapes(written);
        std::optional<std::size_t> target = StyleTarget(pagePath, folder, value, true);
        if (!target) continue;
        // CSS within a page makes its target used at once, whereas RewriteSheet only records the
        // targets of a sheet, which UsesOf gives out.
        m_tree[*target].isUsed = true;
        std::size_t from = reference.begin, to = reference.end;
        if (reference.isImportString && reference.isClosed) --from, ++to;
        rewritten.append(css.substr(copied, from - copied));
        rewritten.append(StyleReferenceText(reference,
                                            DataNameText(m_tree[*target].dataName, m_pageCodePage),
                                            WrittenFragment(written))
                             .view());
        copied = to;
    }
    rewritten.append(css.substr(copied));
    return rewritten;
}

}  // namespace folion
