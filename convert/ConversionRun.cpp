// The run and the walk: the output tree beside the source folder, the depth-first walk of the
// source tree, and the copying of every file that is not a page.
#include "convert/ConversionRun.h"

#include <cstdint>
#include <new>
#include <random>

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

bool SameFile(const WideText& a, const WideText& b) {
    platform::FileInfo infoA, infoB;
    return platform::fileSystem().fileInfo(a.view(), infoA) == 0 &&
           platform::fileSystem().fileInfo(b.view(), infoB) == 0 &&
           infoA.identity == infoB.identity;
}

platform::FileIdentity IdentityOf(const WideText& path) {
    platform::FileInfo info;
    platform::fileSystem().fileInfo(path.view(), info);
    return info.identity;
}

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
    m_titles.clear();
    m_dataNames.clear();
    m_headwords.clear();
    m_lackedEncodings.clear();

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
    m_walkPath = {{info.identity, source}};
    result = Convert(source);
    result.progress = m_progress;
    result.problems = m_problems;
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

// Walks the tree into a temporary file of this run's own, and puts that file in place of
// "coverted.txt" only when the walk has completed and no stop was asked for: a run that fails or
// is stopped keeps the last good output.
RunResult CConversionRun::ConvertLocked(const WideText& root, RunResult result) {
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
    // The output tree is never walked, even when it lies inside the source tree or is the
    // source itself.
    m_outputFolders = {IdentityOf(root), IdentityOf(root + u"\\txt"), IdentityOf(root + u"\\data")};

    try {
        WalkFolder(result.sourceFolder);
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
    platform::removeOnForcedExit(u"");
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
        if (m_output.Open(temporary, flags)) return true;
        if (platform::classifyError(m_output.OpenError()) != platform::ErrorKind::AlreadyExists)
            return false;
    }
    return false;
}

void CConversionRun::WalkFolder(const WideText& folder) {
    std::vector<platform::FolderEntry> entries;
    if (platform::OsError error = platform::fileSystem().listFolder(folder.view(), entries))
        Report({ProblemKind::ListFailed, folder, {}, {}, error});
    ++m_progress.folders;
    for (const platform::FolderEntry& entry : entries) {
        CheckForStop();
        WideText path = JoinPath(folder, WideText(entry.name));
        if (entry.isDirectory) {
            // "." and "..", and every folder whose name begins with a dot, are skipped.
            if (!entry.name.starts_with(u'.')) WalkSubfolder(path);
            continue;
        }
        ++m_progress.files;
        if (entry.kind == platform::FileKind::Special) {
            Report({ProblemKind::SpecialFileSkipped, path});
        } else {
            ConvertFile(path);
        }
        m_listener.OnProgress(m_progress);
    }
}

void CConversionRun::WalkSubfolder(const WideText& folder) {
    platform::FileInfo info;
    if (platform::OsError error = platform::fileSystem().fileInfo(folder.view(), info)) {
        Report({ProblemKind::ListFailed, folder, {}, {}, error});
        return;
    }
    for (const platform::FileIdentity& output : m_outputFolders) {
        if (info.identity == output) return;
    }
    for (const WalkStep& step : m_walkPath) {
        if (step.identity == info.identity) {
            Report({ProblemKind::CycleSkipped, folder, step.folder});
            return;
        }
    }
    m_walkPath.push_back({info.identity, folder});
    WalkFolder(folder);
    m_walkPath.pop_back();
}

void CConversionRun::ConvertFile(const WideText& path) {
    if (NamesPage(path)) {
        ConvertPage(path);
    } else {
        CopyToData(path);
    }
}

// The data folder is flat: a file lands under its bare name, and a later file of the same name
// replaces an earlier one. Names that differ only in letter case collide too, in the
// dictionary's resource store if not on this disk, so both are reported.
void CConversionRun::CopyToData(const WideText& path) {
    WideText name = path.midOf(path.lastIndexOf(u'\\') + 1);
    if (platform::OsError error =
            platform::fileSystem().copyFile(path.view(), (m_dataDir + name).view())) {
        Report({ProblemKind::CopyFailed, path, {}, {}, error});
        return;
    }
    ++m_progress.filesCopied;
    auto [earlier, isNew] = m_dataNames.try_emplace(loweredAscii(name), path);
    if (isNew) return;
    if (!SameFile(earlier->second, path))
        Report({ProblemKind::NameCollision, path, earlier->second});
    earlier->second = path;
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
