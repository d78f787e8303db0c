// The run and the walk: the output tree beside the source folder, the depth-first walk of the
// source tree, and the copying of every file that is not a page.
#include "convert/ConversionRun.h"

#include <cstdint>
#include <new>
#include <random>

#include "convert/DataNames.h"
#include "convert/References.h"
#include "platform/FileSystem.h"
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
    platform::fileSystem().fileInfo(path.view(), info);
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
    struct UnderWay {
        explicit UnderWay(bool& flag) : m_flag(flag) { m_flag = true; }
        ~UnderWay() { m_flag = false; }
        bool& m_flag;
    } underWay(m_underWay);
    m_progress = {};
    m_problems = {};
    m_listedTitles.clear();
    m_otherTitles.clear();
    m_headwords.clear();
    m_lackedEncodings.clear();
    m_tree.Clear();
    m_dataNames.Clear();
    m_sheetUses.clear();
    m_usedNames.clear();
    m_unusedFiles = 0;
    m_walkedFolders.clear();

    RunResult result;
    if (typedPath.isEmpty()) {
        result.outcome = RunOutcome::EmptyPath;
        return result;
    }
    WideText source = PrepareTypedPath(typedPath);
    result.sourceFolder = source;
    platform::FileInfo info;
    if (platform::OsError error = platform::fileSystem().fileInfo(source.view(), info)) {
        platform::ErrorKind kind = platform::classifyError(error);
        bool missing =
            kind == platform::ErrorKind::NotFound || kind == platform::ErrorKind::NotAFolder;
        result.outcome = missing ? RunOutcome::SourceMissing : RunOutcome::SourceUnreachable;
        result.errorPath = source;
        result.osError = error;
        return result;
    }
    if (info.kind != platform::FileKind::Folder) {
        result.outcome = RunOutcome::SourceNotAFolder;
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
    result.unusedFiles = m_unusedFiles;
    result.unusedLeftOut = m_options.usedFilesOnly;
    return result;
}

namespace {

// Held for a whole run: a second run that would write into the same output folder (the same
// source twice, or two sibling sources) is refused at once instead of mixing its output in.
class OutputLock {
public:
    OutputLock() = default;
    OutputLock(const OutputLock&) = delete;
    OutputLock& operator=(const OutputLock&) = delete;
    ~OutputLock() { platform::fileSystem().unlockFolder(m_lock); }

    platform::OsError Take(const WideText& folder) {
        return platform::fileSystem().lockFolder(folder.view(), m_lock);
    }

private:
    platform::FolderLock m_lock = platform::kNoLock;
};

// A folder that exists already is as good as a new one; whether it really is a folder shows when
// it is used.
platform::OsError CreateFolder(const WideText& path) {
    platform::OsError error = platform::fileSystem().createFolder(path.view());
    return platform::classifyError(error) == platform::ErrorKind::AlreadyExists ? 0 : error;
}

// "coverted.txt." and eight hex digits, then ".part".
WideText TemporaryName() {
    static std::random_device random;
    static constexpr char16_t kHex[] = u"0123456789abcdef";
    WideText name = u"coverted.txt.";
    std::uint32_t number = random();
    for (int shift = 28; shift >= 0; shift -= 4)
        name.append(kHex[(number >> shift) & 0xF]);
    return name + u".part";
}

}  // namespace

// Creates the output tree beside `source` and takes its lock; the rest of the run happens under
// the lock.
RunResult CConversionRun::Convert(const WideText& source) {
    RunResult result;
    result.sourceFolder = source;
    WideText root = source.leftOf(source.lastIndexOf(u'\\')) + u"\\mdxData";
    result.outputFile = root + u"\\txt\\coverted.txt";
    result.dataFolder = root + u"\\data\\";
    result.errorPath = root;
    if ((result.osError = CreateFolder(root)) != 0) {
        result.outcome = RunOutcome::OutputFolderNotCreated;
        return result;
    }
    OutputLock lock;
    if ((result.osError = lock.Take(root)) != 0) {
        bool busy = platform::classifyError(result.osError) == platform::ErrorKind::Busy;
        result.outcome = busy ? RunOutcome::OutputBusy : RunOutcome::OutputFolderNotCreated;
        return result;
    }
    result.errorPath = {};
    result.osError = 0;
    return ConvertLocked(root, std::move(result));
}

// Lists the tree, converts the listed files into a temporary file of this run's own, and puts
// that file in place of "coverted.txt" only when all are done and no stop was asked for: a run
// that fails or is stopped keeps the last good output.
RunResult CConversionRun::ConvertLocked(const WideText& root, RunResult result) {
    // The output tree is never walked, even when it lies inside the source tree or is the
    // source itself.
    m_outputFolders = {IdentityOf(root), IdentityOf(root + u"\\txt"), IdentityOf(root + u"\\data")};
    try {
        if (platform::OsError error = WalkFolder(result.sourceFolder)) {
            // Without its listing there is no run: an empty output must not replace a good one.
            result.outcome = RunOutcome::SourceNotListed;
            result.errorPath = result.sourceFolder;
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

    m_txtDir = root + u"\\txt\\";
    m_dataDir = result.dataFolder;
    for (const WideText& folder : {root + u"\\txt", root + u"\\data"}) {
        if (platform::OsError error = CreateFolder(folder)) {
            result.outcome = RunOutcome::OutputFolderNotCreated;
            result.errorPath = folder;
            result.osError = error;
            return result;
        }
    }
    WideText temporary;
    if (!OpenTemporaryOutput(temporary)) {
        result.outcome = RunOutcome::OutputNotCreated;
        result.errorPath = temporary;
        result.osError = m_output.OpenError();
        return result;
    }
    // A second Ctrl-C ends the process at once: even then the temporary file must go.
    platform::removeOnForcedExit(temporary.view());

    try {
        ConvertListedFiles();
        m_output.Flush();
        m_output.Close();
        // A stop asked for during the last page still keeps the last good output.
        CheckForStop();
        if (platform::OsError error =
                platform::fileSystem().renameFile(temporary.view(), result.outputFile.view())) {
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
        platform::fileSystem().removeFile(temporary.view());
    }
    platform::keepOnForcedExit(temporary.view());
    return result;
}

// Creates the dictionary source text under a name no one else uses: never a file that another
// run, or a run that was killed, left behind.
bool CConversionRun::OpenTemporaryOutput(WideText& temporary) {
    unsigned flags = CFile::modeCreateNew | CFile::modeWrite;
    if (m_options.utf8Output) {
        m_output.SetCodePage(platform::utf8CodePage());
        flags |= CFile::typeBinary;
    } else {
        flags |= CStdioFileEx::typeWideText;
    }
    constexpr int kAttempts = 16;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        temporary = m_txtDir + TemporaryName();
        if (m_output.Open(temporary, flags)) {
            if (m_outputTap == nullptr) {
                m_output.SetWriteTap(nullptr);
                return true;
            }
            m_outputTap->OnOutputOpened(temporary);
            m_output.SetWriteTap(
                [tap = m_outputTap](std::string_view bytes) { tap->OnOutputWritten(bytes); });
            return true;
        }
        if (platform::classifyError(m_output.OpenError()) != platform::ErrorKind::AlreadyExists)
            return false;
    }
    return false;
}

platform::OsError CConversionRun::WalkFolder(const WideText& folder) {
    CheckForStop();
    std::vector<platform::FolderEntry> entries;
    platform::OsError error = platform::fileSystem().listFolder(folder.view(), entries);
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
    if (platform::OsError error = platform::fileSystem().fileInfo(folder.view(), info)) {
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
    // Two style sheets with the same bytes make different copies when their references name
    // different files from where each of them lies.
    DataNames::ShareTest sameTargets = [this](const WideText& holder, const WideText& path) {
        return StyleTargets(holder) == StyleTargets(path);
    };
    for (std::size_t i = 0; i < m_tree.Size(); ++i) {
        SourceTree::File& file = m_tree[i];
        if (file.isPage || file.kind == platform::FileKind::Special) continue;
        file.isStyleSheet = m_options.keepStyles && loweredAscii(file.name.rightOf(4)) == u".css";
        DataNames::Assigned assigned =
            m_dataNames.Assign(m_tree.PathOf(file), file.name,
                               file.isStyleSheet ? sameTargets : DataNames::ShareTest());
        file.dataName = assigned.name;
        file.sharesCopy = assigned.isShared;
        if (assigned.isRenamed)
            Report(
                {ProblemKind::DataFileRenamed, m_tree.PathOf(file), {}, NameText(assigned.name)});
    }
    m_copyName = m_dataNames.Unheld(kCopyName);
}

// A file that is not a page lands under its data name, unless it shares an earlier file's copy,
// or no page uses it and only the used files are copied.
bool CConversionRun::IsCopiedToData(const SourceTree::File& file) const {
    return file.kind != platform::FileKind::Special && !file.dataName.isEmpty() &&
           !file.sharesCopy && (!m_options.usedFilesOnly || m_usedNames.contains(file.dataName));
}

// The files that CopyToData will copy, in the order it will; a style sheet from its copy, which
// is written already.
std::vector<PlannedCopy> CConversionRun::PlannedCopies() const {
    std::vector<PlannedCopy> copies;
    for (std::size_t i = 0; i < m_tree.Size(); ++i) {
        const SourceTree::File& file = m_tree[i];
        if (!IsCopiedToData(file)) continue;
        copies.push_back(
            {file.isWritten ? m_dataDir + file.dataName : m_tree.PathOf(file), file.dataName});
    }
    return copies;
}

// The pages and the other files in walk order. When only the files that pages use are copied,
// the pages go first: which files they use is known once the last one is converted.
void CConversionRun::ConvertListedFiles() {
    bool copiesAfterPages = m_options.usedFilesOnly;
    auto isDataFile = [](const SourceTree::File& file) {
        return !file.isPage && file.kind != platform::FileKind::Special;
    };
    if (!copiesAfterPages) StartDataCopies();
    for (std::size_t i = 0; i < m_tree.Size(); ++i) {
        if (!copiesAfterPages || !isDataFile(m_tree[i])) HandleListedFile(i);
    }
    FollowUses();
    if (!copiesAfterPages) return;
    RemoveUnusedCopies();
    StartDataCopies();
    for (std::size_t i = 0; i < m_tree.Size(); ++i) {
        if (isDataFile(m_tree[i])) HandleListedFile(i);
    }
}

void CConversionRun::HandleListedFile(std::size_t index) {
    CheckForStop();
    const SourceTree::File& file = m_tree[index];
    WideText path = m_tree.PathOf(file);
    m_currentFile = index;
    ++m_progress.files;
    if (file.kind == platform::FileKind::Special) {
        Report({ProblemKind::SpecialFileSkipped, path});
    } else {
        ConvertFile(path);
    }
    m_listener.OnProgress(m_progress);
}

void CConversionRun::ConvertFile(const WideText& path) {
    if (NamesPage(path)) {
        m_currentPage = path;
        ConvertPage(path);
    } else {
        CopyToData(path);
    }
}

// The style sheets are written before the plan goes to the dictionary, which packs their copies
// rather than the sheets of the tree.
void CConversionRun::StartDataCopies() {
    bool allWritten = true;
    for (std::size_t i = 0; i < m_tree.Size(); ++i) {
        if (!m_tree[i].isStyleSheet || !IsCopiedToData(m_tree[i])) continue;
        CheckForStop();
        allWritten = WriteStyleSheet(i) && allWritten;
    }
    if (m_outputTap == nullptr) return;
    m_outputTap->OnDataPlanned(m_dataDir, m_copyName, PlannedCopies());
    if (!allWritten) m_outputTap->OnDataNotCopied();
}

// Once every page is converted: the files that the used style sheets name are used too, and so on
// down every chain of @import; what is left, no page uses.
void CConversionRun::FollowUses() {
    std::vector<std::size_t> sheets;
    for (std::size_t i = 0; i < m_tree.Size(); ++i) {
        if (m_tree[i].isUsed && m_tree[i].isStyleSheet) sheets.push_back(i);
    }
    while (!sheets.empty()) {
        CheckForStop();
        std::size_t sheet = sheets.back();
        sheets.pop_back();
        for (std::size_t used : StyleSheetUses(sheet)) {
            SourceTree::File& file = m_tree[used];
            if (file.isUsed) continue;
            file.isUsed = true;
            if (file.isStyleSheet) sheets.push_back(used);
        }
    }
    for (std::size_t i = 0; i < m_tree.Size(); ++i) {
        if (m_tree[i].isUsed) m_usedNames.insert(m_tree[i].dataName);
    }
    // Counted among the copies made: a copy that failed is no file of the data folder.
    for (std::size_t i = 0; i < m_tree.Size(); ++i) {
        const SourceTree::File& file = m_tree[i];
        if (file.kind != platform::FileKind::Special && !file.dataName.isEmpty() &&
            !file.sharesCopy && !file.copyFailed && !m_usedNames.contains(file.dataName))
            ++m_unusedFiles;
    }
}

// A copy that an earlier run made of a file that no page uses now would still go into the
// dictionary, which packs whatever the data folder holds: it goes. Only the names the run gives
// files of the tree are touched, never another file of the folder.
void CConversionRun::RemoveUnusedCopies() {
    for (std::size_t i = 0; i < m_tree.Size(); ++i) {
        const SourceTree::File& file = m_tree[i];
        if (file.kind == platform::FileKind::Special || file.dataName.isEmpty() ||
            file.sharesCopy || IsCopiedToData(file))
            continue;
        platform::fileSystem().removeFile((m_dataDir + file.dataName).view());
    }
}

// The data folder is flat: a file lands under its data name.
//
// A run over the same tree again finds most copies in place: a copy that holds the file's bytes
// already stays. Reading both costs less than writing it again, and renaming a file over
// another makes ext4 start writing the new one out at once.
void CConversionRun::CopyToData(const WideText& path) {
    std::optional<std::size_t> index = m_tree.FindIndex(path);
    if (!index) return;
    SourceTree::File* file = &m_tree[*index];
    if (!IsCopiedToData(*file) || file->copyFailed) return;
    if (file->isWritten) {
        ++m_progress.filesCopied;
        return;
    }
    WideText target = m_dataDir + file->dataName;
    if (SameBytes(target, path)) {
        ++m_progress.filesCopied;
        return;
    }
    WideText copy = m_dataDir + m_copyName;
    platform::OsError error = platform::fileSystem().copyFile(path.view(), copy.view());
    if (error == 0) error = platform::fileSystem().renameFile(copy.view(), target.view());
    if (error != 0) {
        platform::fileSystem().removeFile(copy.view());
        if (m_outputTap != nullptr) m_outputTap->OnDataNotCopied();
        file->copyFailed = true;
        Report({ProblemKind::CopyFailed, path, {}, {}, error});
        return;
    }
    ++m_progress.filesCopied;
}

// A copy whose bytes the run makes itself (a rewritten style sheet), as copies are made: under
// the passing name, then renamed; and left as it is when it holds those bytes already.
platform::OsError CConversionRun::WriteDataFile(const WideText& dataName,
                                                const std::string& bytes) {
    WideText target = m_dataDir + dataName;
    if (HoldsBytes(target, bytes)) return 0;
    WideText copy = m_dataDir + m_copyName;
    platform::FileHandle file = platform::kNoFile;
    platform::OsError error =
        platform::fileSystem().openFile(copy.view(), platform::OpenMode::CreateWrite, file);
    if (error == 0) {
        error = platform::fileSystem().writeFile(file, bytes.data(), bytes.size());
        platform::OsError closeError = platform::fileSystem().closeFile(file);
        if (error == 0) error = closeError;
    }
    if (error == 0) error = platform::fileSystem().renameFile(copy.view(), target.view());
    if (error != 0) platform::fileSystem().removeFile(copy.view());
    return error;
}

WideText CConversionRun::NameText(const WideText& name) const {
    return WideText(platform::nameAsText(name.view(), m_options.pageCodePage));
}

void CConversionRun::Report(Problem problem) {
    ++m_problems[static_cast<std::size_t>(problem.kind)];
    m_listener.OnProblem(problem);
}

// Only Run hears a stop: a title looked up once the run is over (a dictionary's default title)
// is read whole, as nothing above the run could catch the stop.
void CConversionRun::CheckForStop() {
    if (m_underWay && m_listener.StopRequested()) throw RunStopped{};
}

}  // namespace folion
