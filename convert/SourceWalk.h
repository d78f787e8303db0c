// The walk of the source tree: depth-first, each folder's entries in the order the platform
// lists them, into the run's list of files. Folders whose name begins with a dot are skipped,
// and so are the run's own output folders, even when they lie inside the source tree.
#pragma once

#include <unordered_map>
#include <vector>

#include "convert/RunReporter.h"
#include "convert/SourceTree.h"
#include "platform/platform.h"
#include "text/WideText.h"

namespace folion {

class SourceWalk {
public:
    // `source`, whose identity is `sourceIdentity`, is the folder the walk begins at;
    // `outputFolders` are never walked.
    SourceWalk(SourceTree& tree, RunReporter& reporter, const WideText& source,
               platform::FileIdentity sourceIdentity,
               std::vector<platform::FileIdentity> outputFolders);

    // Lists the folder and, depth-first, the folders below it into the tree; the error is the
    // folder's own listing's.
    platform::OsError WalkFolder(const WideText& folder);

private:
    void WalkSubfolder(const WideText& folder, bool isLink);
    bool LiesInSource(const WideText& folder) const;

    SourceTree& m_tree;
    RunReporter& m_reporter;
    WideText m_realSource;  // with every link resolved, to tell where a folder link leads
    std::vector<platform::FileIdentity> m_outputFolders;
    // Every folder walked in this run, by identity: none is walked twice.
    std::unordered_map<platform::FileIdentity, WideText, FileIdentityHash> m_walkedFolders;
};

}  // namespace folion
