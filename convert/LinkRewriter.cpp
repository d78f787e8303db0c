// The link and source rewriters and the title lookup behind them.
//
// A link to a local page becomes "entry://" + the headword of that page's entry, so that the
// dictionary reader jumps to it; any other local reference becomes the bare file name under
// which the file lies in the flat data folder. Each value is rewritten at its own place.
#include <algorithm>

#include "convert/ConversionRun.h"
#include "convert/PageHead.h"
#include "convert/PageReader.h"
#include "convert/References.h"
#include "platform/FileSystem.h"

namespace folion {

namespace {

constexpr char16_t kNoTitle[] = u"None";

// A path that begins with one "/" is the site's: "/license.html" lies in the source folder.
bool IsRootRelative(const WideText& path) {
    return path.startsWith(u"/") && !path.startsWith(u"//");
}

// A link to a folder names its index page: a path that ends in a separator, or whose last step
// is "." or "..".
bool NamesFolder(const WideText& path) {
    if (path.endsWith(u"/") || path.endsWith(u"\\")) return true;
    std::int32_t last = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    WideText step = path.midOf(last + 1);
    return step == u"." || step == u"..";
}

}  // namespace

// Rewrites the values of a body line of the page being converted from `start` on, the src
// values and those `kinds` names, all in one pass, so that no scan can mistake another's values
// for its own. Written as it is made: a page saved on one line is one long line.
void CConversionRun::RewriteValues(const WideText& pagePath, const WideText& line,
                                   std::int32_t start, QuotedValueKinds kinds) {
    WideText pageFolder = pagePath.leftOf(pagePath.lastIndexOf(u'\\'));
    RewriteQuotedValues(
        line, start, kinds,
        [&](ReferenceKind kind, const WideText& value) {
            switch (kind) {
                case ReferenceKind::Link:
                    return RewriteLinkValue(pageFolder, pagePath, value);
                case ReferenceKind::Source:
                    break;
                case ReferenceKind::Style: {
                    StyleScanner scanner;
                    return RewriteInlineStyle(pageFolder, value.view(), scanner, true);
                }
            }
            return RewriteSourceValue(pagePath, pageFolder, value);
        },
        [this](std::u16string_view piece) { m_output.WriteUnits(piece); });
    m_output.WriteString(u"\r\n");
}

// A style sheet link of the head: its href values name files of the data folder, as sources do,
// and the files that its <link rel="stylesheet"> tags name are style sheets.
WideText CConversionRun::RewriteStyleSheetLink(const WideText& line) {
    WideText pageFolder = m_currentPage.leftOf(m_currentPage.lastIndexOf(u'\\'));
    std::vector<WideText> sheets = StyleSheetHrefs(line);
    return RewriteQuotedValues(
        line, 0, {.links = true}, [&](ReferenceKind kind, const WideText& value) {
            bool namesStyleSheet = kind == ReferenceKind::Link &&
                                   std::find(sheets.begin(), sheets.end(), value) != sheets.end();
            return RewriteSourceValue(m_currentPage, pageFolder, value, namesStyleSheet);
        });
}

// The places a local path may name, in the order they are tried: from the page's folder as
// written, then with its %-escapes decoded (saved pages often write "my%20page.html"); for a
// path that begins with "/", then the same from the source folder, the site's root.
std::vector<WideText> CConversionRun::PlacesNamed(const WideText& pageFolder,
                                                  const WideText& path) const {
    WideText unescaped = DecodePercentEscapes(path);
    bool hasEscapes = !(unescaped == path);
    std::vector<WideText> places{ResolvePath(pageFolder, path)};
    if (hasEscapes) places.push_back(ResolvePath(pageFolder, unescaped));
    if (IsRootRelative(path)) {
        places.push_back(ResolvePath(m_source, path));
        if (hasEscapes) places.push_back(ResolvePath(m_source, unescaped));
    }
    return places;
}

// A local page link becomes "entry://" + the headword of the first page it names that opens.
WideText CConversionRun::RewriteLinkValue(const WideText& pageFolder, const WideText& pagePath,
                                          const WideText& value) {
    if (StaysAsWritten(value)) return value;
    LocalReference reference = SplitLocal(value);
    if (reference.path.isEmpty()) return value;
    if (NamesFolder(reference.path)) return RewriteFolderLink(pageFolder, pagePath, value);
    if (!NamesPage(reference.path)) return RewriteSourceValue(pagePath, pageFolder, value);
    std::vector<WideText> places = PlacesNamed(pageFolder, reference.path);
    for (const WideText& place : places) {
        if (const WideText* title = FindTitle(place)) {
            CheckInDictionary(pagePath, value, place);
            return u"entry://" + EscapeForAttribute(*title) + reference.Fragment();
        }
    }
    Report({ProblemKind::MissingLink, pagePath, value, places.front()});
    return u"entry://" + WideText(kNoTitle) + reference.Fragment();
}

// A link to a folder names its "index.html", else its "index.htm"; one to a folder without
// either stays as it is.
WideText CConversionRun::RewriteFolderLink(const WideText& pageFolder, const WideText& pagePath,
                                           const WideText& value) {
    LocalReference reference = SplitLocal(value);
    for (const WideText& folder : PlacesNamed(pageFolder, reference.path)) {
        for (const char16_t* index : {u"index.html", u"index.htm"}) {
            WideText place = ResolvePath(folder, index);
            if (const WideText* title = FindTitle(place)) {
                CheckInDictionary(pagePath, value, place);
                return u"entry://" + EscapeForAttribute(*title) + reference.Fragment();
            }
        }
    }
    return value;
}

// Tries the places PlacesNamed gives. Then, for a value with a query, the same with the query as
// part of the name: a mirroring tool that keeps a site's links as they are saves "logo.png?v=2"
// under that name.
CConversionRun::NamedFile CConversionRun::FindNamedFile(const WideText& folder,
                                                        const LocalReference& reference) {
    NamedFile named;
    WideText query = reference.Query();
    for (const WideText& path : {reference.path, reference.path + query}) {
        for (const WideText& place : PlacesNamed(folder, path)) {
            if (named.lookedFor.isEmpty()) named.lookedFor = place;
            std::optional<std::size_t> index = m_tree.FindIndex(place);
            if (!index) continue;
            named.isListed = true;
            const SourceTree::File& file = m_tree[*index];
            // Before the data names are given, a data file is known by what it is.
            if (!file.isPage && file.kind != platform::FileKind::Special) {
                named.dataFile = index;
                return named;
            }
        }
        if (query.isEmpty()) break;
    }
    return named;
}

// A source, or a link to a file that is not a page, becomes the name under which the file it
// names lies in the flat data folder; one that names no file of the tree, its bare name, and the
// user hears of it. With `namesStyleSheet`, the file is a style sheet.
WideText CConversionRun::RewriteSourceValue(const WideText& pagePath, const WideText& pageFolder,
                                            const WideText& value, bool namesStyleSheet) {
    if (StaysAsWritten(value)) return value;
    LocalReference reference = SplitLocal(value);
    WideText name = reference.BareName();
    if (reference.path.isEmpty() || name.isEmpty()) return value;
    NamedFile named = FindNamedFile(pageFolder, reference);
    if (!named.dataFile) {
        if (!named.isListed)
            Report({ProblemKind::MissingDataFile, pagePath, value, named.lookedFor});
        return name;
    }
    m_tree[*named.dataFile].isUsed = true;
    if (namesStyleSheet) TakeAsStyleSheet(*named.dataFile);
    return NameText(m_tree[*named.dataFile].dataName);
}

// A link to a page that the walk does not list leads out of the dictionary: it keeps its
// title, and the user hears of it.
void CConversionRun::CheckInDictionary(const WideText& pagePath, const WideText& value,
                                       const WideText& target) {
    const SourceTree::File* file = m_tree.Find(target);
    if (file == nullptr || !file->isPage)
        Report({ProblemKind::OutsideLink, pagePath, value, target});
}

WideText CConversionRun::LookupTitle(const WideText& path) {
    const WideText* title = FindTitle(path);
    return title != nullptr ? *title : WideText(kNoTitle);
}

// The title of the page at `path`, looked up once per run; null when the page cannot be opened.
const WideText* CConversionRun::FindTitle(const WideText& path) {
    std::optional<std::size_t> listed = m_tree.IndexOf(path);
    if (listed) {
        if (std::optional<const WideText*> cached = ListedTitle(*listed)) return *cached;
    } else {
        auto cached = m_otherTitles.find(path);
        if (cached != m_otherTitles.end()) return cached->second ? &*cached->second : nullptr;
    }
    std::optional<WideText> title;
    // Only a regular file is opened: a link to a FIFO must not hang the run.
    platform::FileInfo info;
    PageReader reader([this] { CheckForStop(); });
    if (platform::fileSystem().fileInfo(path.view(), info) == 0 &&
        info.kind == platform::FileKind::Regular && OpenPage(reader, path)) {
        title = FirstHeadword(reader, path, m_options.pageCodePage);
        reader.Close();
    }
    if (!listed) {
        std::optional<WideText>& stored = m_otherTitles[path];
        stored = std::move(title);
        return stored ? &*stored : nullptr;
    }
    const WideText* held =
        title ? &m_headwords.try_emplace(std::move(*title), kNotAHeadword).first->first : nullptr;
    ListedTitle(*listed) = held;
    return held;
}

// The tree grows while it is walked, and a page may be converted without a walk (the current
// file is then 0).
std::optional<const WideText*>& CConversionRun::ListedTitle(std::size_t index) {
    if (index >= m_listedTitles.size()) m_listedTitles.resize(std::max(m_tree.Size(), index + 1));
    return m_listedTitles[index];
}

}  // namespace folion
