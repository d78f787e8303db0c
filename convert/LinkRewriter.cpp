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

void CConversionRun::RewriteLinks(const WideText& pagePath, const WideText& line,
                                  std::int32_t hrefIndex) {
    WideText pageFolder = pagePath.leftOf(pagePath.lastIndexOf(u'\\'));
    // The sources of a line with links are rewritten in the same pass, so that neither scan
    // can mistake the other's values for its own.
    std::int32_t src = line.indexOfCaseBlind(u"src=");
    std::int32_t start = src >= 0 && src < hrefIndex ? src : hrefIndex;
    RewriteQuotedValues(
        line, start, true,
        [&](ReferenceKind kind, const WideText& value) {
            return kind == ReferenceKind::Link ? RewriteLinkValue(pageFolder, pagePath, value)
                                               : RewriteSourceValue(pageFolder, value);
        },
        [this](std::u16string_view piece) { m_output.WriteUnits(piece); });
    m_output.WriteString(u"\r\n");
}

void CConversionRun::RewriteSources(const WideText& line, std::int32_t srcIndex) {
    WideText pageFolder = m_currentPage.leftOf(m_currentPage.lastIndexOf(u'\\'));
    // Written as it is made: a page saved on one line is one long line.
    RewriteQuotedValues(
        line, srcIndex, false,
        [&](ReferenceKind, const WideText& value) { return RewriteSourceValue(pageFolder, value); },
        [this](std::u16string_view piece) { m_output.WriteUnits(piece); });
    m_output.WriteString(u"\r\n");
}

// A style sheet link of the head: its href values name files of the data folder, as sources do.
WideText CConversionRun::RewriteStyleSheetLink(const WideText& line) {
    WideText pageFolder = m_currentPage.leftOf(m_currentPage.lastIndexOf(u'\\'));
    return RewriteQuotedValues(line, 0, true, [&](ReferenceKind, const WideText& value) {
        return RewriteSourceValue(pageFolder, value);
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
    if (!NamesPage(reference.path)) return RewriteSourceValue(pageFolder, value);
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

// A source, or a link to a file that is not a page, becomes the name under which the file it
// names lies in the flat data folder; one that names no file of the tree, its bare name.
WideText CConversionRun::RewriteSourceValue(const WideText& pageFolder, const WideText& value) {
    if (StaysAsWritten(value)) return value;
    LocalReference reference = SplitLocal(value);
    WideText name = reference.BareName();
    if (reference.path.isEmpty() || name.isEmpty()) return value;
    for (const WideText& place : PlacesNamed(pageFolder, reference.path)) {
        const SourceTree::File* file = m_tree.Find(place);
        if (file != nullptr && !file->dataName.isEmpty()) return NameText(file->dataName);
    }
    return name;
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
