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

bool SameFile(const WideText& a, const WideText& b) {
    platform::FileInfo infoA, infoB;
    return platform::fileInfo(a.view(), infoA) == 0 && platform::fileInfo(b.view(), infoB) == 0 &&
           infoA.identity == infoB.identity;
}

platform::FileIdentity IdentityOf(const WideText& path) {
    platform::FileInfo info;
    platform::fileInfo(path.view(), info);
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
    platform::FileInfo info;
    if (platform::fileInfo(source.view(), info) != 0 || info.kind != platform::FileKind::Folder) {
        result.outcome = RunOutcome::SourceMissing;
        result.sourceFolder = source;
        return result;
    }
    m_walkPath = {{info.identity, source}};
    result = Convert(source);
    result.progress = m_progress;
    result.problems = m_problems;
    return result;
}

// Creates the output tree beside `source`, walks the tree into a temporary file, and puts that
// file in place of "coverted.txt" only when the walk has completed: a run that fails keeps the
// last good output.
RunResult CConversionRun::Convert(const WideText& source) {
    RunResult result;
    result.sourceFolder = source;
    WideText root = source.leftOf(source.lastIndexOf(u'\\')) + u"\\mdxData";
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
    // The output tree is never walked, even when it lies inside the source tree or is the
    // source itself.
    m_outputFolders = {IdentityOf(root.leftOf(root.length() - 1)), IdentityOf(root + u"txt"),
                       IdentityOf(root + u"data")};

    try {
        WalkFolder(source);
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

void CConversionRun::WalkFolder(const WideText& folder) {
    std::vector<platform::FolderEntry> entries;
    if (platform::OsError error = platform::listFolder(folder.view(), entries))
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
    if (platform::OsError error = platform::fileInfo(folder.view(), info)) {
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
    if (platform::OsError error = platform::copyFile(path.view(), (m_dataDir + name).view())) {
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

void CConversionRun::CheckForStop() {
    if (m_listener.StopRequested()) throw RunStopped{};
}

}  // namespace folion
