// The link and source rewriters and the title lookup behind them.
//
// A link to a local page becomes "entry://" + the headword of that page's entry, so that the
// dictionary reader jumps to it; any other local reference becomes the bare file name under
// which the file lies in the flat data folder. Each value is rewritten at its own place.
#include "convert/ConversionRun.h"
#include "convert/PageHead.h"
#include "convert/PageReader.h"
#include "convert/References.h"
#include "platform/FileSystem.h"

namespace folion {

namespace {

constexpr char16_t kNoTitle[] = u"None";

WideText RewriteSourceValue(const WideText& value) {
    if (StaysAsWritten(value)) return value;
    LocalReference reference = SplitLocal(value);
    WideText name = reference.BareName();
    return reference.path.isEmpty() || name.isEmpty() ? value : name;
}

}  // namespace

void CConversionRun::RewriteLinks(const WideText& pagePath, const WideText& line,
                                  std::int32_t hrefIndex) {
    WideText pageFolder = pagePath.leftOf(pagePath.lastIndexOf(u'\\'));
    // The sources of a line with links are rewritten in the same pass, so that neither scan
    // can mistake the other's values for its own.
    std::int32_t src = line.indexOfCaseBlind(u"src=");
    std::int32_t start = src >= 0 && src < hrefIndex ? src : hrefIndex;
    WriteLine(
        RewriteQuotedValues(line, start, true, [&](ReferenceKind kind, const WideText& value) {
            return kind == ReferenceKind::Link ? RewriteLinkValue(pageFolder, pagePath, value)
                                               : RewriteSourceValue(value);
        }));
}

void CConversionRun::RewriteSources(const WideText& line, std::int32_t srcIndex) {
    WriteLine(RewriteQuotedValues(line, srcIndex, false, [](ReferenceKind, const WideText& value) {
        return RewriteSourceValue(value);
    }));
}

// A style sheet link of the head: its href values name files of the data folder, as sources do.
WideText CConversionRun::RewriteStyleSheetLink(const WideText& line) {
    return RewriteQuotedValues(line, 0, true, [](ReferenceKind, const WideText& value) {
        return RewriteSourceValue(value);
    });
}

WideText CConversionRun::RewriteLinkValue(const WideText& pageFolder, const WideText& pagePath,
                                          const WideText& value) {
    if (StaysAsWritten(value)) return value;
    LocalReference reference = SplitLocal(value);
    if (reference.path.isEmpty()) return value;
    if (!NamesPage(reference.path)) {
        WideText name = reference.BareName();
        return name.isEmpty() ? value : name;
    }
    WideText target = ResolvePath(pageFolder, reference.path);
    const WideText* title = FindTitle(target);
    // Saved pages often name their links with %-escapes ("my%20page.html").
    WideText unescaped = DecodePercentEscapes(reference.path);
    if (title == nullptr && !(unescaped == reference.path))
        title = FindTitle(ResolvePath(pageFolder, unescaped));
    if (title == nullptr) {
        Report({ProblemKind::MissingLink, pagePath, value, target});
        return u"entry://" + WideText(kNoTitle) + reference.Fragment();
    }
    return u"entry://" + EscapeForAttribute(*title) + reference.Fragment();
}

WideText CConversionRun::LookupTitle(const WideText& path) {
    const WideText* title = FindTitle(path);
    return title != nullptr ? *title : WideText(kNoTitle);
}

// The title of the page at `path`, looked up once per run; null when the page cannot be opened.
const WideText* CConversionRun::FindTitle(const WideText& path) {
    auto cached = m_titles.find(path);
    if (cached != m_titles.end()) return cached->second ? &*cached->second : nullptr;
    std::optional<WideText> title;
    // Only a regular file is opened: a link to a FIFO must not hang the run.
    platform::FileInfo info;
    PageReader reader([this] { CheckForStop(); });
    if (platform::fileSystem().fileInfo(path.view(), info) == 0 &&
        info.kind == platform::FileKind::Regular && OpenPage(reader, path)) {
        title = FirstHeadword(reader, path);
        reader.Close();
    }
    auto stored = m_titles.emplace(path, std::move(title)).first;
    return stored->second ? &*stored->second : nullptr;
}

}  // namespace folion
