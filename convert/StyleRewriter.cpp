// The style sheet rewriter: with --keep-styles, every style sheet copied into the flat data
// folder, every kept <style> block and every style attribute names the pictures, fonts and
// further style sheets it refers to by their data names, as the pages' src values do. Each
// url(...) or @import value is looked up from the folder of the sheet that holds it (for a page's
// own CSS, the page's folder), with the tries of a link; one that names no file of the tree stays
// as written and is reported.
//
// Only files of the tree are read, and only data names are written: a value that climbs out of
// the tree names no listed file and stays as it is.
#include "convert/ConversionRun.h"
#include "convert/References.h"
#include "convert/StyleSheets.h"
#include "platform/unicode.h"

namespace folion {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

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
    return end == rest.npos || end > 40 ? std::string_view() : rest.substr(0, end);
}

}  // namespace

struct CConversionRun::SheetText {
    std::string bytes;
    platform::OsError error = 0;
    // Its values are read, and data names written into it, as UTF-8; else its values are read in
    // `codePage`, and the characters of a data name beyond ASCII written as CSS escapes, which
    // read the same in every encoding.
    bool isUtf8 = true;
    platform::CodePage codePage;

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

CConversionRun::SheetText CConversionRun::ReadStyleSheet(const WideText& path) const {
    SheetText sheet;
    sheet.error = ReadWholeFile(path, sheet.bytes);
    std::string_view charset = DeclaredCharset(sheet.bytes);
    platform::CodePage declared;
    // As browsers read a sheet: by its mark, else by its @charset, else as UTF-8 when it is.
    if (sheet.bytes.starts_with(kUtf8Mark)) {
        sheet.isUtf8 = true;
    } else if (!charset.empty() && platform::findCodePage(charset, declared)) {
        sheet.isUtf8 = declared == platform::utf8CodePage();
        sheet.codePage = declared;
    } else if (IsUtf8(sheet.bytes)) {
        sheet.isUtf8 = true;
    } else {
        sheet.isUtf8 = false;
        sheet.codePage = m_options.pageCodePage;
    }
    return sheet;
}

// The data file that a url(...) or @import value names from `folder`; `from` is the page or the
// style sheet that holds the value, which a report names.
std::optional<std::size_t> CConversionRun::StyleTarget(const WideText& from, const WideText& folder,
                                                       const WideText& value, bool report) {
    if (StaysAsWritten(value)) return std::nullopt;
    LocalReference reference = SplitLocal(value);
    if (reference.path.isEmpty() || reference.BareName().isEmpty()) return std::nullopt;
    NamedFile named = FindNamedFile(folder, reference);
    if (!named.dataFile && !named.isListed && report)
        Report({ProblemKind::MissingDataFile, from, value, named.lookedFor});
    return named.dataFile;
}

// What each reference of the sheet at `path` comes to, in order: the same for two sheets when
// their copies come out the same. A file named already is known by its data name, which files
// with the same bytes share; one named later, by its place in the tree.
std::vector<WideText> CConversionRun::StyleTargets(const WideText& path) {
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

struct CConversionRun::RewrittenSheet {
    std::string bytes;
    platform::OsError error = 0;
    std::vector<std::size_t> uses;  // the data files it names, by index in the tree
};

CConversionRun::RewrittenSheet CConversionRun::RewriteStyleSheet(std::size_t index, bool report) {
    WideText path = m_tree.PathOf(m_tree[index]);
    WideText folder = path.leftOf(path.lastIndexOf(u'\\'));
    SheetText sheet = ReadStyleSheet(path);
    RewrittenSheet rewritten;
    rewritten.error = sheet.error;
    if (sheet.error != 0) return rewritten;
    std::size_t copied = 0;
    StyleScanner scanner;
    for (const StyleReference& reference : scanner.Scan(sheet.bytes)) {
        WideText value = sheet.ValueAt(reference);
        std::optional<std::size_t> target = StyleTarget(path, folder, value, report);
        if (!target) continue;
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
        if (reference.isImportString && reference.isClosed) --from, ++to;
        rewritten.bytes.append(sheet.bytes, copied, from - copied);
        rewritten.bytes += sheet.Encoded(
            StyleReferenceText(reference, NameText(m_tree[*target].dataName), fragment));
        copied = to;
    }
    rewritten.bytes.append(sheet.bytes, copied);
    return rewritten;
}

// Writes the rewritten copy of the style sheet at `index`; false, reported, when it cannot.
bool CConversionRun::WriteStyleSheet(std::size_t index) {
    SourceTree::File& file = m_tree[index];
    RewrittenSheet sheet = RewriteStyleSheet(index, true);
    m_sheetUses[index] = std::move(sheet.uses);
    platform::OsError error = sheet.error;
    if (error == 0) error = WriteDataFile(file.dataName, sheet.bytes);
    if (error != 0) {
        file.copyFailed = true;
        Report({ProblemKind::CopyFailed, m_tree.PathOf(file), {}, {}, error});
        return false;
    }
    file.isWritten = true;
    return true;
}

const std::vector<std::size_t>& CConversionRun::StyleSheetUses(std::size_t index) {
    auto [known, isNew] = m_sheetUses.try_emplace(index);
    if (isNew) known->second = RewriteStyleSheet(index, false).uses;
    return known->second;
}

// A kept style sheet link names a file that is not a ".css": it is a style sheet all the same.
// Its copy was planned, and may be made already, as it lies in the tree: it is written again,
// and the dictionary packs the data folder after the run. A file that shares another's copy
// stays as it is, since the copy is the other one's too.
void CConversionRun::TakeAsStyleSheet(std::size_t index) {
    SourceTree::File& file = m_tree[index];
    if (file.isStyleSheet || file.sharesCopy || !m_options.keepStyles) return;
    file.isStyleSheet = true;
    // When only the files that pages use are copied, nothing is copied yet.
    if (m_options.usedFilesOnly) return;
    WriteStyleSheet(index);
    if (m_outputTap != nullptr) m_outputTap->OnDataNotCopied();
}

// The url(...) values of CSS in the text of the page being converted, looked up from its folder.
WideText CConversionRun::RewriteInlineStyle(const WideText& folder, std::u16string_view css,
                                            StyleScanner& scanner, bool inAttribute) {
    WideText rewritten;
    std::size_t copied = 0;
    for (StyleReference reference : scanner.Scan(css)) {
        if (inAttribute) UnwrapQuotingReferences(css, reference);
        std::u16string_view written = css.substr(reference.begin, reference.end - reference.begin);
        WideText value = DecodeStyleEscapes(written);
        std::optional<std::size_t> target = StyleTarget(m_currentPage, folder, value, true);
        if (!target) continue;
        m_tree[*target].isUsed = true;
        std::size_t from = reference.begin, to = reference.end;
        if (reference.isImportString && reference.isClosed) --from, ++to;
        rewritten.append(css.substr(copied, from - copied));
        rewritten.append(StyleReferenceText(reference, NameText(m_tree[*target].dataName),
                                            WrittenFragment(written))
                             .view());
        copied = to;
    }
    rewritten.append(css.substr(copied));
    return rewritten;
}

}  // namespace folion
