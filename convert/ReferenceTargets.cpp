#include "convert/ReferenceTargets.h"

namespace folion {

// Tries the places PlacesNamed gives. Then, for a value with a query, the same with the query as
// part of the name: a mirroring tool that keeps a site's links as they are saves "logo.png?v=2"
// under that name.
ReferenceTargets::NamedFile ReferenceTargets::FindNamedFile(const WideText& folder,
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

}  // namespace folion
