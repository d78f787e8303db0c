// The run and the walk: the output tree beside the source folder, the depth-first walk of the
// source tree, and the copying of every file that is not a page.
#include "convert/ConversionRun.h"

#include <new>

#include "convert/References.h"
#include "text/Exceptions.h"

namespace folion {

namespace {

// Unwinds the walk when the front end asks the run to stop.
struct RunStopped {};

bool IsRoot(const WideText& path) {
    return path == u"\\" || (path.length() == 3 && path[1] == u':' && path[2] == u'\\');
}

WideText JoinPath(const WideText& folder, const WideText& name) {
    return folder.endsWith(u"\\") ? folder + name : folder + u"\\" + name;
}

platform::FileIdentity IdentityOf(const WideText& path) {
    platform::FileInfo info;
    platform::fileInfo(path.view(), info);
    return info.identity;
}

// Data files are copied under a temporary name and then renamed over the old copy, so that a
// copy that fails never leaves a cut-off file under the real name.
constexpr char16_t kCopyName[] = u".folion-copy.tmp";

}  // namespace

bool RunResult::HasLostInput() const {
    for (std::size_t kind = 0; kind < kProblemKinds; ++kind) {
        if (problems[kind] > 0 && LosesInput(static_cast<ProblemKind>(kind))) return true;
    }
    return false;
}

WideText PrepareTypedPath(const WideText& typed) {
    WideText path = typed;
    path.slashesToBackslashes();
    WideText full(platform::fullPath(path.view()));
    while (full.endsWith(u"\\") && !IsRoot(full))
        full = full.leftOf(full.length() - 1);
    return full;
}

CConversionRun::CConversionRun(ConversionListener& listener, ConversionOptions options)
    : m_listener(listener),
      m_options(std::move(options)),
      m_pageCodePages(m_options.pageCodePage) {}

RunResult CConversionRun::Run(const WideText& typedPath) {
    m_progress = {};
    m_problems = {};
    m_titles.clear();
    m_headwords.clear();
    m_tree.Clear();
    m_dataNames.Clear();
    m_walkedFolders.clear();
    m_lackedEncodings.clear();

    RunResult result;
    if (typedPath.isEmpty()) {
        result.outcome = RunOutcome::EmptyPath;
        return result;
    }
    WideText source = PrepareTypedPath(typedPath);
    platform::FileInfo info;
    if (platform::fileInfo(source.view(), info) != 0 || info.kind != platform::FileKind::Folder) {
        result.outcome = RunOutcome::SourceMissing;
        result.sourceFolder = source;
        return result;
    }
    m_source = source;
    m_realSource.clear();
    std::u16string real;
    if (platform::realPath(source.view(), real) == 0) m_realSource = WideText(std::move(real));
    m_walkedFolders.emplace(info.identity, source);
    result = Convert(source);
    result.progress = m_progress;
    result.problems = m_problems;
    return result;
}

// Lists the tree, creates the output tree beside `source`, converts the listed files into a
// temporary file, and puts that file in place of "coverted.txt" only when all are done: a run
// that fails keeps the last good output.
RunResult CConversionRun::Convert(const WideText& source) {
    RunResult result;
    result.sourceFolder = source;
    WideText root = source.leftOf(source.lastIndexOf(u'\\')) + u"\\mdxData";
    // The output tree is never walked, even when it lies inside the source tree or is the
    // source itself.
    m_outputFolders = {IdentityOf(root), IdentityOf(root + u"\\txt"), IdentityOf(root + u"\\data")};
    try {
        if (platform::OsError error = WalkFolder(source)) {
            // Without its listing there is no run: an empty output must not replace a good one.
            result.outcome = RunOutcome::SourceNotListed;
            result.errorPath = source;
            result.osError = error;
            return result;
        }
        m_progress.totalFiles = static_cast<std::int64_t>(m_tree.Size());
        GiveDataNames();
    } catch (const RunStopped&) {
        result.outcome = RunOutcome::Interrupted;
        return result;
    } catch (const std::bad_alloc&) {
        result.outcome = RunOutcome::Failed;
        result.outOfMemory = true;
        return result;
    }

    platform::createFolder(root.view());
    root.append(u'\\');
    m_txtDir = root + u"txt\\";
    m_dataDir = root + u"data\\";
    platform::createFolder((root + u"txt").view());
    platform::createFolder((root + u"data").view());
    result.outputFile = m_txtDir + u"coverted.txt";
    result.dataFolder = m_dataDir;

    WideText temporary = m_txtDir + u"coverted.txt.part";
    unsigned flags = CFile::modeCreate | CFile::modeWrite;
    if (m_options.utf8Output) {
        m_output.SetCodePage(platform::utf8CodePage());
        flags |= CFile::typeBinary;
    } else {
        flags |= CStdioFileEx::typeWideText;
    }
    if (!m_output.Open(temporary, flags)) {
        result.outcome = RunOutcome::OutputNotCreated;
        result.errorPath = temporary;
        result.osError = m_output.OpenError();
        return result;
    }

    try {
        ConvertListedFiles();
        m_output.Flush();
        m_output.Close();
        if (platform::OsError error =
                platform::renameFile(temporary.view(), result.outputFile.view())) {
            result.outcome = RunOutcome::Failed;
            result.errorPath = result.outputFile;
            result.osError = error;
        }
    } catch (const RunStopped&) {
        result.outcome = RunOutcome::Interrupted;
    } catch (const CFileException& failure) {
        result.outcome = RunOutcome::Failed;
        result.errorPath = failure.m_strFileName;
        result.errorCause = failure.m_cause;
        result.osError = failure.m_lOsError;
    } catch (const std::bad_alloc&) {
        result.outcome = RunOutcome::Failed;
        result.outOfMemory = true;
    } catch (const CInvalidArgException&) {
        result.outcome = RunOutcome::Failed;
    }
    if (result.outcome != RunOutcome::Done) {
        try {
            m_output.Close();
        } catch (const CFileException&) {
            // The run has failed already; the temporary file goes either way.
        }
        platform::removeFile(temporary.view());
    }
    return result;
}

platform::OsError CConversionRun::WalkFolder(const WideText& folder) {
    CheckForStop();
    std::vector<platform::FolderEntry> entries;
    platform::OsError error = platform::listFolder(folder.view(), entries);
    ++m_progress.folders;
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
void CConversionRun::WalkSubfolder(const WideText& folder, bool isLink) {
    platform::FileInfo info;
    if (platform::OsError error = platform::fileInfo(folder.view(), info)) {
        Report({ProblemKind::ListFailed, folder, {}, {}, error});
        return;
    }
    for (const platform::FileIdentity& output : m_outputFolders) {
        if (info.identity == output) return;
    }
    if (isLink && LiesInSource(folder)) return;
    auto [walked, isNew] = m_walkedFolders.try_emplace(info.identity, folder);
    if (!isNew) {
        Report({ProblemKind::CycleSkipped, folder, walked->second});
        return;
    }
    if (platform::OsError error = WalkFolder(folder))
        Report({ProblemKind::ListFailed, folder, {}, {}, error});
}

// Whether the folder, with every link resolved, lies in the source tree.
bool CConversionRun::LiesInSource(const WideText& folder) const {
    std::u16string real;
    if (m_realSource.isEmpty() || platform::realPath(folder.view(), real) != 0) return false;
    std::u16string_view source = m_realSource.view();
    if (!std::u16string_view(real).starts_with(source)) return false;
    return real.size() == source.size() || source.ends_with(u'\\') || real[source.size()] == u'\\';
}

// Before anything is converted, every regular file that is not a page gets its name in the
// data folder, in walk order, so that a page can point at a file listed after it.
void CConversionRun::GiveDataNames() {
    for (std::size_t i = 0; i < m_tree.Size(); ++i) {
        SourceTree::File& file = m_tree[i];
        if (file.isPage || file.kind == platform::FileKind::Special) continue;
        DataNames::Assigned assigned = m_dataNames.Assign(m_tree.PathOf(file), file.name);
        file.dataName = assigned.name;
        file.sharesCopy = assigned.isShared;
        if (assigned.isRenamed)
            Report(
                {ProblemKind::DataFileRenamed, m_tree.PathOf(file), {}, NameText(assigned.name)});
    }
    m_copyName = m_dataNames.Unheld(kCopyName);
}

void CConversionRun::ConvertListedFiles() {
    for (std::size_t i = 0; i < m_tree.Size(); ++i) {
        CheckForStop();
        const SourceTree::File& file = m_tree[i];
        WideText path = m_tree.PathOf(file);
        ++m_progress.files;
        if (file.kind == platform::FileKind::Special) {
            Report({ProblemKind::SpecialFileSkipped, path});
        } else {
            ConvertFile(path);
        }
        m_listener.OnProgress(m_progress);
    }
}

void CConversionRun::ConvertFile(const WideText& path) {
    if (NamesPage(path)) {
        m_currentPage = path;
        ConvertPage(path);
    } else {
        CopyToData(path);
    }
}

// The data folder is flat: a file lands under its data name. A file that shares an earlier
// file's copy is not copied again.
void CConversionRun::CopyToData(const WideText& path) {
    const SourceTree::File* file = m_tree.Find(path);
    if (file == nullptr || file->dataName.isEmpty() || file->sharesCopy) return;
    WideText copy = m_dataDir + m_copyName;
    platform::OsError error = platform::copyFile(path.view(), copy.view());
    if (error == 0) error = platform::renameFile(copy.view(), (m_dataDir + file->dataName).view());
    if (error != 0) {
        platform::removeFile(copy.view());
        Report({ProblemKind::CopyFailed, path, {}, {}, error});
        return;
    }
    ++m_progress.filesCopied;
}

WideText CConversionRun::NameText(const WideText& name) const {
    return WideText(platform::nameAsText(name.view(), m_options.pageCodePage));
}

void CConversionRun::Report(Problem problem) {
    ++m_problems[static_cast<std::size_t>(problem.kind)];
    m_listener.OnProblem(problem);
}

void CConversionRun::CheckForStop() {
    if (m_listener.StopRequested()) throw RunStopped{};
}

}  // namespace folion
