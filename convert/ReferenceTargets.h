// Which listed file a local reference of a page or a style sheet names: the link rewriter, the
// source rewriter and the style rewriter look a reference up here alike, so that a value names
// the same file wherever it is written.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "convert/References.h"
#include "convert/SourceTree.h"
#include "text/WideText.h"

namespace folion {

class ReferenceTargets {
public:
    // `siteRoot`: the source folder, where a path that begins with "/" is looked up too.
    ReferenceTargets(SourceTree& tree, WideText siteRoot)
        : m_tree(tree), m_siteRoot(std::move(siteRoot)) {}

    // PlacesNamed from `folder`, with this run's site root.
    std::vector<WideText> PlacesNamed(const WideText& folder, const WideText& path) const {
        return folion::PlacesNamed(folder, path, m_siteRoot);
    }

    // What a local reference names among the listed files.
    struct NamedFile {
        std::optional<std::size_t> dataFile;  // the first file of the data folder it names
        bool isListed = false;                // it names some listed file: a data file, a page...
        WideText lookedFor;                   // the first place tried
    };
    NamedFile FindNamedFile(const WideText& folder, const LocalReference& reference);

private:
    SourceTree& m_tree;
    WideText m_siteRoot;
};

}  // namespace folion
