// The run: the output tree beside the source folder, under its lock; the temporary source text;
// the order in which the rooms do their work; and the outcome.
#include "convert/ConversionRun.h"

#include <cstdint>
#include <new>
#include <random>

#include "convert/CopiesAhead.h"
#include "convert/DataCopier.h"
#include "convert/LinkRewriter.h"
#include "convert/OutputLayout.h"
#include "convert/PageConverter.h"
#include "convert/PageOpener.h"
#include "convert/PageRooms.h"
#include "convert/PagesAhead.h"
#include "convert/ReferenceTargets.h"
#include "convert/References.h"
#include "convert/RunEffects.h"
#include "convert/RunReporter.h"
#include "convert/RunTemporaries.h"
#include "convert/SourceTree.h"
#include "convert/SourceWalk.h"
#include "convert/StyleRewriter.h"
#include "convert/TitleIndex.h"
#include "platform/FileSystem.h"
#include "text/Exceptions.h"

namespace folion {

// The rooms of one run, each with the others it works with; the page rooms of the run's own
// thread write the pages of their turn straight into the output.
struct CConversionRun::Rooms {
    Rooms(ConversionListener& listener, const ConversionOptions& options, CStdioFileEx& output,
          const WideText& source, const WideText& dataFolder, OutputTap* tap)
        : reporter(listener),
          targets(tree, source),
          titles(tree, reporter, options.pageCodePage),
          styles(tree, targets, reporter, options.pageCodePage),
          copier(tree, styles, reporter, options, dataFolder, tap),
          shared{tree, targets, titles, styles, copier, options},
          effects(reporter, titles, tree),
          entry(output),
          own(shared, entry, effects) {}

    RunReporter reporter;
    SourceTree tree;
    ReferenceTargets targets;
    TitleIndex titles;
    StyleRewriter styles;
    DataCopier copier;
    SharedRooms shared;
    RunEffects effects;
    TextEntrySink entry;
    PageRooms own;
    // While the pages are converted on two threads, and the data files copied on a third.
    std::unique_ptr<PagesAhead> pagesAhead;
    std::unique_ptr<CopiesAhead> copiesAhead;
};

namespace {

bool IsRoot(const WideText& path) {
    return path == u"\\" || (path.length() == 3 && path[1] == u':' && path[2] == u'\\');
}

platform::FileIdentity IdentityOf(const WideText& path) {
    platform::FileInfo info;
    platform::fileSystem().fileInfo(path.view(), info);
    return info.identity;
}

// A folder that exists already is as good as a new one; whether it really is a folder shows when
// it is used.
platform::OsError CreateFolder(const WideText& path) {
    platform::OsError error = platform::fileSystem().createFolder(path.view());
    return platform::classifyError(error) == platform::ErrorKind::AlreadyExists ? 0 : error;
}

// A name no run has taken, as likely as not: the open that creates it tells.
WideText RandomTemporaryTextName() {
    static std::random_device random;
    return TemporaryTextName(static_cast<std::uint32_t>(random()));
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
    : m_listener(listener), m_options(std::move(options)) {}

CConversionRun::~CConversionRun() = default;

RunResult CConversionRun::Run(const WideText& typedPath) { return RunOn(typedPath, nullptr); }

RunResult CConversionRun::Run(const WideText& typedPath, OutputFolderLock& heldAfter) {
    return RunOn(typedPath, &heldAfter);
}

RunResult CConversionRun::RunOn(const WideText& typedPath, OutputFolderLock* heldAfter) {
    m_rooms.reset();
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
    result = Convert(source, info.identity, heldAfter);
    if (m_rooms) {
        m_rooms->reporter.RunIsOver();
        if (result.outcome == RunOutcome::Done) result.indexTitle = IndexPageTitle(source);
        result.progress = m_rooms->reporter.Progress();
        result.problems = m_rooms->reporter.Problems();
        result.unusedFiles = m_rooms->copier.UnusedFiles();
    }
    result.unusedLeftOut = m_options.usedFilesOnly;
    // The run's lists and caches grow with the tree: what follows does without them.
    m_rooms.reset();
    return result;
}

std::optional<WideText> CConversionRun::IndexPageTitle(const WideText& source) {
    for (const char16_t* name : {u"index.html", u"index.htm"}) {
        WideText path = (source.endsWith(u"\\") ? source : source + u"\\") + name;
        platform::FileInfo info;
        if (platform::fileSystem().fileInfo(path.view(), info) == 0 &&
            info.kind == platform::FileKind::Regular)
            return m_rooms->titles.LookupTitle(path, m_rooms->own.opener);
    }
    return std::nullopt;
}

// Creates the output tree beside `source` and takes its lock; the rest of the run happens under
// the lock, which ends with the run unless `heldAfter` takes it over.
RunResult CConversionRun::Convert(const WideText& source, platform::FileIdentity sourceIdentity,
                                  OutputFolderLock* heldAfter) {
    RunResult result;
    result.sourceFolder = source;
    WideText root = source.leftOf(source.lastIndexOf(u'\\')) + u"\\" + layout::kOutputFolder;
    WideText txt = root + u"\\" + layout::kTextFolder;
    result.outputFile = txt + u"\\" + layout::kSourceTextName;
    result.dataFolder = root + u"\\" + layout::kDataFolder + u"\\";
    result.errorPath = root;
    if ((result.osError = CreateFolder(root)) != 0) {
        result.outcome = RunOutcome::OutputFolderNotCreated;
        return result;
    }
    OutputFolderLock lock;
    if ((result.osError = lock.Take(root)) != 0) {
        bool busy = platform::classifyError(result.osError) == platform::ErrorKind::Busy;
        result.outcome = busy ? RunOutcome::OutputBusy : RunOutcome::OutputFolderNotCreated;
        return result;
    }
    result.errorPath = {};
    result.osError = 0;
    result = ConvertLocked(root, sourceIdentity, std::move(result));
    if (heldAfter != nullptr && result.outcome == RunOutcome::Done) *heldAfter = std::move(lock);
    return result;
}

// Lists the tree, converts the listed files into a temporary file of this run's own, and puts
// that file in place of "coverted.txt" only when all are done and no stop was asked for: a run
// that fails or is stopped keeps the last good output.
RunResult CConversionRun::ConvertLocked(const WideText& root, platform::FileIdentity sourceIdentity,
                                        RunResult result) {
    WideText txt = root + u"\\" + layout::kTextFolder;
    WideText data = root + u"\\" + layout::kDataFolder;
    m_rooms = std::make_unique<Rooms>(m_listener, m_options, m_output, result.sourceFolder,
                                      result.dataFolder, m_outputTap);
    // The output tree is never walked, even when it lies inside the source tree or is the
    // source itself.
    if (!ListSourceTree(sourceIdentity, {IdentityOf(root), IdentityOf(txt), IdentityOf(data)},
                        result))
        return result;
    m_txtDir = txt + u"\\";
    for (const WideText& folder : {txt, data}) {
        if (platform::OsError error = CreateFolder(folder)) {
            result.outcome = RunOutcome::OutputFolderNotCreated;
            result.errorPath = folder;
            result.osError = error;
            return result;
        }
    }
    RemoveWhatDeadRunsLeft();
    WideText temporary;
    if (!OpenTemporaryOutput(temporary)) {
        result.outcome = RunOutcome::OutputNotCreated;
        result.errorPath = temporary;
        result.osError = m_output.OpenError();
        return result;
    }
    // A second Ctrl-C ends the process at once: even then the temporary file must go.
    platform::removeOnForcedExit(temporary.view());
    WriteOutput(temporary, result);
    if (result.outcome != RunOutcome::Done) platform::fileSystem().removeFile(temporary.view());
    platform::keepOnForcedExit(temporary.view());
    return result;
}

// The walk, and every file's data name: false, with the outcome in `result`, when there is no
// run without them.
bool CConversionRun::ListSourceTree(platform::FileIdentity sourceIdentity,
                                    std::vector<platform::FileIdentity> outputFolders,
                                    RunResult& result) {
    Rooms& rooms = *m_rooms;
    SourceWalk walk(rooms.tree, rooms.reporter, result.sourceFolder, sourceIdentity,
                    std::move(outputFolders));
    try {
        if (platform::OsError error = walk.WalkFolder(result.sourceFolder)) {
            // Without its listing there is no run: an empty output must not replace a good one.
            result.outcome = RunOutcome::SourceNotListed;
            result.errorPath = result.sourceFolder;
            result.osError = error;
            return false;
        }
        rooms.reporter.Progress().totalFiles = static_cast<std::int64_t>(rooms.tree.Size());
        rooms.copier.GiveDataNames();
    } catch (const RunStopped&) {
        result.outcome = RunOutcome::Interrupted;
        return false;
    } catch (const std::bad_alloc&) {
        result.outcome = RunOutcome::Failed;
        result.outOfMemory = true;
        return false;
    }
    return true;
}

// Converts every listed file into the open temporary file and puts it in place of
// "coverted.txt"; the outcome goes to `result`, and the temporary file is closed either way.
void CConversionRun::WriteOutput(const WideText& temporary, RunResult& result) {
    try {
        ConvertListedFiles();
        m_output.Flush();
        m_output.Close();
        // A stop asked for during the last page still keeps the last good output.
        m_rooms->reporter.CheckForStop();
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
    if (result.outcome == RunOutcome::Done) return;
    try {
        m_output.Close();
    } catch (const CFileException&) {
        // The run has failed already; the temporary file goes either way.
    }
}

// A run that died left its temporary source text (and its tap's files beside it) in txt\, and
// perhaps a copy in the making in data\. Under the lock, no run that wrote them is alive.
void CConversionRun::RemoveWhatDeadRunsLeft() {
    Rooms& rooms = *m_rooms;
    RemoveLeftoverFiles(m_txtDir, IsTemporaryTextName, m_listener);
    RemoveLeftoverFiles(
        rooms.copier.DataFolder(),
        [&rooms](std::u16string_view name) { return rooms.copier.IsLeftoverCopy(name); },
        m_listener);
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
        temporary = m_txtDir + RandomTemporaryTextName();
        if (m_output.Open(temporary, flags)) {
            if (m_outputTap == nullptr) {
                m_output.SetWriteTap(nullptr);
                return true;
            }
            m_outputTap->OnTextOpened(temporary);
            m_output.SetWriteTap(
                [tap = m_outputTap](std::string_view bytes) { tap->OnTextWritten(bytes); });
            return true;
        }
        if (platform::classifyError(m_output.OpenError()) != platform::ErrorKind::AlreadyExists)
            return false;
    }
    return false;
}

// The pages and the other files in walk order. When only the files that pages use are copied,
// the pages go first: which files they use is known once the last one is converted. Without the
// pages' style sheets, whose copies the pages' heads decide, the pages are converted on two
// threads and the data files copied on a third.
void CConversionRun::ConvertListedFiles() {
    Rooms& rooms = *m_rooms;
    bool copiesAfterPages = m_options.usedFilesOnly;
    auto isDataFile = [](const SourceTree::File& file) {
        return !file.isPage && file.kind != platform::FileKind::Special;
    };
    // Ends the threads that work ahead, however the files they work on end.
    struct EndsWorkAhead {
        Rooms& rooms;
        ~EndsWorkAhead() {
            rooms.copiesAhead.reset();
            rooms.pagesAhead.reset();
        }
    };
    {
        EndsWorkAhead ends{rooms};
        StartPagesAhead();
        if (!copiesAfterPages) {
            rooms.copier.StartDataCopies();
            StartCopiesAhead();
        }
        for (std::size_t i = 0; i < rooms.tree.Size(); ++i) {
            if (!copiesAfterPages || !isDataFile(rooms.tree[i])) HandleListedFile(i);
        }
    }
    rooms.copier.FollowUses();
    if (!copiesAfterPages) return;
    rooms.copier.RemoveUnusedCopies();
    rooms.copier.StartDataCopies();
    EndsWorkAhead ends{rooms};
    StartCopiesAhead();
    for (std::size_t i = 0; i < rooms.tree.Size(); ++i) {
        if (isDataFile(rooms.tree[i])) HandleListedFile(i);
    }
}

// The files that a thread works on ahead of their turn, in the order they come: the pages, or
// the data files.
std::vector<std::size_t> CConversionRun::ListedFilesWhere(bool pages) const {
    std::vector<std::size_t> files;
    for (std::size_t i = 0; i < m_rooms->tree.Size(); ++i) {
        const SourceTree::File& file = m_rooms->tree[i];
        if (file.kind != platform::FileKind::Special && file.isPage == pages) files.push_back(i);
    }
    return files;
}

void CConversionRun::StartPagesAhead() {
    Rooms& rooms = *m_rooms;
    m_pageTurn = 0;
    if (m_options.keepStyles) return;
    std::vector<std::size_t> pages = ListedFilesWhere(true);
    if (pages.size() > 1)
        rooms.pagesAhead =
            std::make_unique<PagesAhead>(rooms.shared, std::move(pages), rooms.effects);
}

void CConversionRun::StartCopiesAhead() {
    Rooms& rooms = *m_rooms;
    m_copyTurn = 0;
    if (m_options.keepStyles) return;
    std::vector<std::size_t> files = ListedFilesWhere(false);
    if (!files.empty())
        rooms.copiesAhead = std::make_unique<CopiesAhead>(rooms.copier, std::move(files));
}

void CConversionRun::HandleListedFile(std::size_t index) {
    Rooms& rooms = *m_rooms;
    rooms.reporter.CheckForStop();
    const SourceTree::File& file = rooms.tree[index];
    WideText path = rooms.tree.PathOf(file);
    ++rooms.reporter.Progress().files;
    if (file.kind == platform::FileKind::Special) {
        rooms.reporter.Report({ProblemKind::SpecialFileSkipped, path});
    } else {
        ConvertFile(index, path);
    }
    rooms.reporter.ShowProgress();
}

// A page becomes an entry; any other file, a copy in the data folder.
void CConversionRun::ConvertFile(std::size_t index, const WideText& path) {
    Rooms& rooms = *m_rooms;
    if (!NamesPage(path)) {
        if (rooms.copiesAhead) {
            rooms.copiesAhead->TakeTurn(m_copyTurn++);
        } else {
            rooms.copier.CopyToData(index);
        }
    } else if (rooms.pagesAhead) {
        rooms.pagesAhead->TakeTurn(m_pageTurn++, rooms.own.pages, rooms.entry);
    } else {
        rooms.own.pages.ConvertPage(index, path);
    }
}

}  // namespace folion
