// The style rewriter: with --keep-styles, every style sheet copied into the flat data folder,
// every kept <style> block and every style attribute names the pictures, fonts and further style
// sheets it refers to by their data names, as the pages' src values do. Each url(...) or @import
// value is looked up from the folder of the sheet that holds it (for a page's own CSS, the page's
// folder), with the tries of a link; one that names no file of the tree stays as written and is
// reported.
//
// Only files of the tree are read, and only data names are written: a value that climbs out of
// the tree names no listed file and stays as it is.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "convert/ReferenceTargets.h"
#include "convert/RunReporter.h"
#include "convert/SourceTree.h"
#include "convert/StyleSheets.h"
#include "platform/platform.h"
#include "text/WideText.h"

namespace folion {

class StyleRewriter {
public:
    // `pageCodePage`: the pages' code page, which a sheet that is not UTF-8 and declares no
    // @charset is read in, as data names are.
    StyleRewriter(SourceTree& tree, ReferenceTargets& targets, RunReporter& reporter,
                  const platform::CodePage& pageCodePage)
        : m_tree(tree), m_targets(targets), m_reporter(reporter), m_pageCodePage(pageCodePage) {}

    // What each reference of the sheet at `path` comes to, in order: the same for two sheets
    // when their copies come out the same. A file named already is known by its data name,
    // which files with the same bytes share; one named later, by its place in the tree.
    std::vector<WideText> TargetsOf(const WideText& path);

    // The copy of the style sheet listed at `index`, each reference naming its data name; the
    // values that name no file of the tree are reported.
    struct SheetCopy {
        std::string bytes;
        platform::OsError error = 0;  // the sheet could not be read
    };
    SheetCopy Rewrite(std::size_t index);
    // The data files that the style sheet listed at `index` names, by index in the tree: those
    // its Rewrite found, else read now without a report.
    const std::vector<std::size_t>& UsesOf(std::size_t index);

    // The url(...) values of CSS in the text of the page at `pagePath` (a <style> block, a style
    // attribute's value), looked up from `folder`.
    WideText RewriteInlineStyle(const WideText& pagePath, const WideText& folder,
                                std::u16string_view css, StyleScanner& scanner, bool inAttribute);

private:
    struct SheetText;
    SheetText ReadStyleSheet(const WideText& path) const;
    struct RewrittenSheet;
    RewrittenSheet RewriteSheet(std::size_t index, bool report);
    std::optional<std::size_t> StyleTarget(const WideText& from, const WideText& folder,
                                           const WideText& value, bool report);

    SourceTree& m_tree;
    ReferenceTargets& m_targets;
    RunReporter& m_reporter;
    platform::CodePage m_pageCodePage;
    // What each style sheet that a page uses names in turn, by index in the tree.
    std::unordered_map<std::size_t, std::vector<std::size_t>> m_sheetUses;
};

}  // namespace folion
