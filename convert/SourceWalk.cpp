#include "convert/SourceWalk.h"

#include <string>
#include <string_view>

#include "platform/FileSystem.h"

namespace folion {

namespace {

WideText JoinPath(const WideText& folder, const WideText& name) {
    return folder.endsWith(u"\\") ? folder + name : folder + u"\\" + name;
}

}  // namespace

SourceWalk::SourceWalk(SourceTree& tree, RunReporter& reporter, const WideText& source,
                       platform::FileIdentity sourceIdentity,
                       std::vector<platform::FileIdentity> outputFolders)
    : m_tree(tree), m_reporter(reporter), m_outputFolders(std::move(outputFolders)) {
    std::u16string real;
    if (platform::realPath(source.view(), real) == 0) m_realSource = WideText(std::move(real));
    m_walkedFolders.emplace(sourceIdentity, source);
}

platform::OsError SourceWalk::WalkFolder(const WideText& folder) {
    m_reporter.CheckForStop();
    std::vector<platform::FolderEntry> entries;
    platform::OsError error = platform::fileSystem().listFolder(folder.view(), entries);
    ++m_reporter.Progress().folders;
    std::int32_t listed = m_tree.AddFolder(folder);
    for (const platform::FolderEntry& entry : entries) {
        WideText name(entry.name);
        if (!entry.isDirectory) {
            m_tree.AddFile(listed, name, entry.kind);
        } else if (!entry.name.starts_with(u'.')) {
            // "." and "..", and every folder whose name begins with a dot, are skipped.
            WalkSubfolder(JoinPath(folder, name), entry.isLink);
        }
    }
    return error;
}

// A folder of the source tree is walked where it lies, never through a link to it: its pages'
// relative links resolve from their real place, and none gives two entries. Any other folder is
// walked once per run, the first time it is met.
void SourceWalk::WalkSubfolder(const WideText& folder, bool isLink) {
    platform::FileInfo info;
    if (platform::OsError error = platform::fileSystem().fileInfo(folder.view(), info)) {
        m_reporter.Report({ProblemKind::ListFailed, folder, {}, {}, error});
        return;
    }
    for (const platform::FileIdentity& output : m_outputFolders) {
        if (info.identity == output) return;
    }
    if (isLink && LiesInSource(folder)) return;
    auto [walked, isNew] = m_walkedFolders.try_emplace(info.identity, folder);
    if (!isNew) {
        m_reporter.Report({ProblemKind::CycleSkipped, folder, walked->second});
        return;
    }
    if (platform::OsError error = WalkFolder(folder))
        m_reporter.Report({ProblemKind::ListFailed, folder, {}, {}, error});
}

// Whether the folder, with every link resolved, lies in the source tree.
bool SourceWalk::LiesInSource(const WideText& folder) const {
    std::u16string real;
    if (m_realSource.isEmpty() || platform::realPath(folder.view(), real) != 0) return false;
    std::u16string_view source = m_realSource.view();
    if (!std::u16string_view(real).starts_with(source)) return false;
    return real.size() == source.size() || source.ends_with(u'\\') || real[source.size()] == u'\\';
}

}  // namespace folion
