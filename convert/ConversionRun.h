// One conversion run: from a typed source folder path to the dictionary source text
// (mdxData\txt\coverted.txt) and the flat data folder (mdxData\data\) beside the source folder.
//
// The run only orchestrates: it takes the output folder's lock, removes what runs that died left
// there, has the source walk list the tree and the data copier give every file that is not a
// page its data name, then hands every listed file in walk order to the page converter or the
// data copier (with usedFilesOnly, the pages first: only once they are converted is it known
// which files they use), all into a temporary source text of its own, which takes the place of
// coverted.txt when every file is done. It prints and shows nothing: progress and problems go to
// the listener, and the outcome comes back from Run.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "convert/ConversionListener.h"
#include "convert/ConversionOptions.h"
#include "convert/OutputFolderLock.h"
#include "convert/OutputTap.h"
#include "platform/platform.h"
#include "text/StdioFileEx.h"
#include "text/WideText.h"

namespace folion {

enum class RunOutcome {
    Done,
    EmptyPath,               // nothing typed; nothing created
    SourceMissing,           // no such folder; nothing created
    SourceNotAFolder,        // a file, or something else that is not a folder; nothing created
    SourceUnreachable,       // there, but cannot be looked at (osError says why); nothing created
    SourceNotListed,         // cannot be listed (errorPath, osError); the last good output is kept
    OutputFolderNotCreated,  // an output folder could not be created (errorPath, osError)
    OutputBusy,              // another run holds the output folder; nothing touched
    OutputNotCreated,        // the dictionary source text could not be created
    Failed,                  // a read or write error ended the run; the last good output is kept
    Interrupted,             // stopped on request; the last good output is kept
};

struct RunResult {
    RunOutcome outcome = RunOutcome::Done;
    ConversionProgress progress;
    ProblemCounts problems{};
    WideText sourceFolder;  // the typed path, prepared
    WideText outputFile;    // ...\mdxData\txt\coverted.txt
    WideText dataFolder;    // ...\mdxData\data\  (ends with a backslash)
    // What went wrong, for SourceUnreachable, SourceNotListed, OutputFolderNotCreated, OutputBusy,
    // OutputNotCreated and Failed.
    WideText errorPath;
    platform::OsError osError = 0;
    int errorCause = 0;  // the file exception's cause, 0 for other failures
    bool outOfMemory = false;
    // The files of the data folder that no page uses, and whether they were left out of it
    // (usedFilesOnly) or copied all the same.
    std::int64_t unusedFiles = 0;
    bool unusedLeftOut = false;
    // The first headword of the source folder's own index page (index.html, else index.htm),
    // when the run is done and the folder has one: what a dictionary of the run is titled.
    std::optional<WideText> indexTitle;
    bool HasLostInput() const;
};

// The typed path made ready: "/" becomes "\", a relative path becomes absolute against the
// current folder, "." and ".." are resolved, and trailing "\" go unless the path is a root.
WideText PrepareTypedPath(const WideText& typed);

class CConversionRun {
public:
    explicit CConversionRun(ConversionListener& listener, ConversionOptions options = {});
    ~CConversionRun();

    // Set before Run; null for none.
    void SetOutputTap(OutputTap* tap) { m_outputTap = tap; }
    RunResult Run(const WideText& typedPath);
    // The same, for a caller whose own steps follow the run in its output folder: after a run
    // that is done, the lock on that folder passes to `heldAfter` instead of ending with the run.
    RunResult Run(const WideText& typedPath, OutputFolderLock& heldAfter);

private:
    struct Rooms;
    RunResult RunOn(const WideText& typedPath, OutputFolderLock* heldAfter);
    RunResult Convert(const WideText& source, platform::FileIdentity sourceIdentity,
                      OutputFolderLock* heldAfter);
    RunResult ConvertLocked(const WideText& root, platform::FileIdentity sourceIdentity,
                            RunResult result);
    bool ListSourceTree(platform::FileIdentity sourceIdentity,
                        std::vector<platform::FileIdentity> outputFolders, RunResult& result);
    void RemoveWhatDeadRunsLeft();
    bool OpenTemporaryOutput(WideText& temporary);
    void WriteOutput(const WideText& temporary, RunResult& result);
    void ConvertListedFiles();
    std::vector<std::size_t> ListedFilesWhere(bool pages) const;
    void StartPagesAhead();
    void StartCopiesAhead();
    void HandleListedFile(std::size_t index);
    void ConvertFile(std::size_t index, const WideText& path);
    std::optional<WideText> IndexPageTitle(const WideText& source);

    ConversionListener& m_listener;
    ConversionOptions m_options;
    OutputTap* m_outputTap = nullptr;

    WideText m_txtDir;
    CStdioFileEx m_output;
    // What does the run's work: made for each run once its output folder is locked, and gone
    // with the run.
    std::unique_ptr<Rooms> m_rooms;
    // Of the pages in the order they are converted, and of the data files in the order they
    // are copied, the one whose turn is next.
    std::size_t m_pageTurn = 0;
    std::size_t m_copyTurn = 0;
};

}  // namespace folion
