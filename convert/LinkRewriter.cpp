#include "convert/LinkRewriter.h"

#include <algorithm>

#include "convert/DataNames.h"
#include "convert/PageHead.h"

namespace folion {

namespace {

// A link to a folder names its index page: a path that ends in a separator, or whose last step
// is "." or "..".
bool NamesFolder(const WideText& path) {
    if (path.endsWith(u"/") || path.endsWith(u"\\")) return true;
    std::int32_t last = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    WideText step = path.midOf(last + 1);
    return step == u"." || step == u"..";
}

WideText FolderOf(const WideText& path) { return path.leftOf(path.lastIndexOf(u'\\')); }

}  // namespace

void LinkRewriter::RewriteLinks(const WideText& pagePath, const WideText& line, std::int32_t start,
                                bool styles) {
    RewriteValues(pagePath, line, start, {.links = true, .styles = styles});
}

void LinkRewriter::RewriteSources(const WideText& pagePath, const WideText& line,
                                  std::int32_t start, bool styles) {
    RewriteValues(pagePath, line, start, {.links = false, .styles = styles});
}

// Written as it is made: a page saved on one line is one long line.
void LinkRewriter::RewriteValues(const WideText& pagePath, const WideText& line, std::int32_t start,
                                 QuotedValueKinds kinds) {
    WideText pageFolder = FolderOf(pagePath);
    RewriteQuotedValues(
        line, start, kinds,
        [&](ReferenceKind kind, const WideText& value) {
            if (kind == ReferenceKind::Style) {
                StyleScanner scanner;
                return m_styles.RewriteInlineStyle(pagePath, pageFolder, value.view(), scanner,
                                                   true);
            }
            return kind == ReferenceKind::Link ? RewriteLinkValue(pageFolder, pagePath, value)
                                               : RewriteDataValue(pagePath, pageFolder, value);
        },
        [this](std::u16string_view piece) { m_entry.Write(piece); });
    m_entry.Write(u"\r\n");
}

WideText LinkRewriter::RewriteStyleSheetLink(const WideText& pagePath, const WideText& line) {
    WideText pageFolder = FolderOf(pagePath);
    std::vector<WideText> sheets = StyleSheetHrefs(line);
    return RewriteQuotedValues(
        line, 0, {.links = true}, [&](ReferenceKind kind, const WideText& value) {
            bool namesStyleSheet = kind == ReferenceKind::Link &&
                                   std::find(sheets.begin(), sheets.end(), value) != sheets.end();
            return RewriteSourceValue(pagePath, pageFolder, value, namesStyleSheet);
        });
}

// A local page link becomes "entry://" + the headword of the first page it names that opens.
WideText LinkRewriter::RewriteLinkValue(const WideText& pageFolder, const WideText& pagePath,
                                        const WideText& value) {
    if (StaysAsWritten(value)) return value;
    LocalReference reference = SplitLocal(value);
    if (reference.path.isEmpty()) return value;
    if (NamesFolder(reference.path)) return RewriteFolderLink(pageFolder, pagePath, value);
    if (!NamesPage(reference.path)) return RewriteDataValue(pagePath, pageFolder, value);
    if (const WideText* entry =
            m_rewritten.Find(pageFolder, ReferenceKind::Link, reference.path.view()))
        return *entry + reference.Fragment();
    std::vector<WideText> places = m_targets.PlacesNamed(pageFolder, reference.path);
    for (const WideText& place : places) {
        std::optional<std::size_t> listed = m_tree.IndexOf(place);
        if (const WideText* title = m_titles.FindTitle(place, listed, m_pages)) {
            std::int64_t reported = m_effects.Reported();
            CheckInDictionary(pagePath, value, place, listed);
            WideText entry = u"entry://" + EscapeForAttribute(*title);
            if (m_effects.Reported() == reported) m_rewritten.Keep(entry);
            return entry + reference.Fragment();
        }
    }
    m_effects.Report({ProblemKind::MissingLink, pagePath, value, places.front()});
    return u"entry://" + WideText(kNoTitle) + reference.Fragment();
}

// A link to a folder names its "index.html", else its "index.htm"; one to a folder without
// either stays as it is.
WideText LinkRewriter::RewriteFolderLink(const WideText& pageFolder, const WideText& pagePath,
                                         const WideText& value) {
    LocalReference reference = SplitLocal(value);
    for (const WideText& folder : m_targets.PlacesNamed(pageFolder, reference.path)) {
        for (const char16_t* index : {u"index.html", u"index.htm"}) {
            WideText place = ResolvePath(folder, index);
            std::optional<std::size_t> listed = m_tree.IndexOf(place);
            if (const WideText* title = m_titles.FindTitle(place, listed, m_pages)) {
                CheckInDictionary(pagePath, value, place, listed);
                return u"entry://" + EscapeForAttribute(*title) + reference.Fragment();
            }
        }
    }
    return value;
}

// RewriteSourceValue, once per value and folder.
WideText LinkRewriter::RewriteDataValue(const WideText& pagePath, const WideText& pageFolder,
                                        const WideText& value) {
    if (const WideText* rewritten =
            m_rewritten.Find(pageFolder, ReferenceKind::Source, value.view()))
        return *rewritten;
    std::int64_t reported = m_effects.Reported();
    WideText rewritten = RewriteSourceValue(pagePath, pageFolder, value);
    if (m_effects.Reported() == reported) m_rewritten.Keep(rewritten);
    return rewritten;
}

// A source, or a link to a file that is not a page, becomes the name under which the file it
// names lies in the flat data folder; one that names no file of the tree, its bare name, and the
// user hears of it. With `namesStyleSheet`, the file is a style sheet.
WideText LinkRewriter::RewriteSourceValue(const WideText& pagePath, const WideText& pageFolder,
                                          const WideText& value, bool namesStyleSheet) {
    if (StaysAsWritten(value)) return value;
    LocalReference reference = SplitLocal(value);
    WideText name = reference.BareName();
    if (reference.path.isEmpty() || name.isEmpty()) return value;
    ReferenceTargets::NamedFile named = m_targets.FindNamedFile(pageFolder, reference);
    if (!named.dataFile) {
        if (!named.isListed)
            m_effects.Report({ProblemKind::MissingDataFile, pagePath, value, named.lookedFor});
        return name;
    }
    m_effects.UsedDataFile(*named.dataFile);
    if (namesStyleSheet) m_copier.TakeAsStyleSheet(*named.dataFile);
    return DataNameText(m_tree[*named.dataFile].dataName, m_pageCodePage);
}

// A link to a page that the walk does not list leads out of the dictionary: it keeps its
// title, and the user hears of it. `listed`: the target's index in the tree, when it is listed
// at exactly that path.
void LinkRewriter::CheckInDictionary(const WideText& pagePath, const WideText& value,
                                     const WideText& target, std::optional<std::size_t> listed) {
    const SourceTree::File* file = listed ? &m_tree[*listed] : m_tree.Find(target);
    if (file == nullptr || !file->isPage)
        m_effects.Report({ProblemKind::OutsideLink, pagePath, value, target});
}

}  // namespace folion
