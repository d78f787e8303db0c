// One conversion run: from a typed source folder path to the dictionary source text
// (mdxData\txt\coverted.txt) and the flat data folder (mdxData\data\) beside the source folder.
//
// The run lists the tree depth-first, gives every file that is not a page its name in the data
// folder, then turns every page into one entry and copies every other file into the data folder. It
// prints and shows nothing: progress and problems go to the listener, and the outcome comes back
// from Run.
#pragma once

#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "convert/ConversionListener.h"
#include "convert/DataNames.h"
#include "convert/PageEncoding.h"
#include "convert/SourceTree.h"
#include "platform/platform.h"
#include "text/StdioFileEx.h"
#include "text/WideText.h"

namespace folion {

struct ConversionOptions {
    // The code page of pages that have no byte-order mark and declare no encoding.
    platform::CodePage pageCodePage = platform::ansiCodePage();
    // UTF-8 without a mark instead of UTF-16LE, for the dictionary builders that cannot read
    // UTF-16. The lines are the same.
    bool utf8Output = false;
    // The head's style sheets come along into each entry, so that it looks like the site.
    bool keepStyles = false;
};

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
    bool HasLostInput() const;
};

// The typed path made ready: "/" becomes "\", a relative path becomes absolute against the
// current folder, "." and ".." are resolved, and trailing "\" go unless the path is a root.
WideText PrepareTypedPath(const WideText& typed);

class PageReader;

// A file of the tree that goes into the data folder.
struct PlannedCopy {
    WideText source;
    WideText dataName;
};

// Sees the dictionary source text as a run writes it, for a front end that builds the
// dictionary alongside the run. Called on the run's thread.
class OutputTap {
public:
    virtual ~OutputTap() = default;
    // The run has created its temporary source text at `path`.
    virtual void OnOutputOpened(const WideText& path) = 0;
    // The next bytes of that file, in order from its first, once they are in it.
    virtual void OnOutputWritten(std::string_view bytes) = 0;
    // The files the run is about to copy into `dataFolder`, before it converts anything. Each
    // copy is made under `passingName` in that folder, then renamed.
    virtual void OnDataPlanned(const WideText& /*dataFolder*/, const WideText& /*passingName*/,
                               std::vector<PlannedCopy> /*copies*/) {}
    // A planned file could not be copied.
    virtual void OnDataNotCopied() {}
};

class CConversionRun {
public:
    explicit CConversionRun(ConversionListener& listener, ConversionOptions options = {});

    // Set before Run; null for none.
    void SetOutputTap(OutputTap* tap) { m_outputTap = tap; }
    RunResult Run(const WideText& typedPath);

    // Lists the folder and, depth-first, the folders below it into the run's list of files;
    // the error is the folder's own listing's.
    platform::OsError WalkFolder(const WideText& folder);
    void ConvertFile(const WideText& path);
    void RewriteLinks(const WideText& pagePath, const WideText& line, std::int32_t hrefIndex);
    // Rewrites the sources of a line of the page that ConvertFile is converting.
    void RewriteSources(const WideText& line, std::int32_t srcIndex);
    // The first headword of the entry of the page at `path`; "None" when it cannot be opened.
    WideText LookupTitle(const WideText& path);

private:
    RunResult Convert(const WideText& source);
    RunResult ConvertLocked(const WideText& root, RunResult result);
    bool OpenTemporaryOutput(WideText& temporary);
    void WalkSubfolder(const WideText& folder, bool isLink);
    bool LiesInSource(const WideText& folder) const;
    void GiveDataNames();
    static bool IsCopiedToData(const SourceTree::File& file);
    std::vector<PlannedCopy> PlannedCopies() const;
    void ConvertListedFiles();
    void CopyToData(const WideText& path);
    struct PageState;
    void ConvertPage(const WideText& path);
    bool OpenPage(PageReader& reader, const WideText& path);
    bool ConvertHeadLine(PageState& page, PageReader& reader, WideText line);
    void KeepStyleLine(PageState& page, const WideText& line);
    void StartBody(PageState& page);
    bool ConvertBodyLine(PageState& page, WideText line);
    void WriteBodyText(const WideText& pagePath, const WideText& text);
    WideText RewriteStyleSheetLink(const WideText& line);
    void WriteEntryLine(WideText& line);
    WideText RewriteLinkValue(const WideText& pageFolder, const WideText& pagePath,
                              const WideText& value);
    WideText RewriteFolderLink(const WideText& pageFolder, const WideText& pagePath,
                               const WideText& value);
    WideText RewriteSourceValue(const WideText& pageFolder, const WideText& value);
    std::vector<WideText> PlacesNamed(const WideText& pageFolder, const WideText& path) const;
    void CheckInDictionary(const WideText& pagePath, const WideText& value, const WideText& target);
    WideText NameText(const WideText& name) const;
    const WideText* FindTitle(const WideText& path);
    std::optional<const WideText*>& ListedTitle(std::size_t index);
    void WriteLine(const WideText& text);
    void WriteHeadword(const WideText& headword, const WideText& pagePath);
    void Report(Problem problem);
    void CheckForStop();

    ConversionListener& m_listener;
    ConversionOptions m_options;
    PageCodePages m_pageCodePages;
    std::set<PageEncoding> m_lackedEncodings;  // reported once per run

    WideText m_txtDir;
    WideText m_dataDir;
    CStdioFileEx m_output;
    OutputTap* m_outputTap = nullptr;

    std::vector<platform::FileIdentity> m_outputFolders;
    WideText m_source;
    WideText m_realSource;  // with every link resolved, to tell where a folder link leads
    // Every folder walked in this run, by identity: none is walked twice.
    std::unordered_map<platform::FileIdentity, WideText, FileIdentityHash> m_walkedFolders;
    SourceTree m_tree;
    DataNames m_dataNames;
    WideText m_copyName;            // the temporary name of a copy in the data folder
    WideText m_currentPage;         // the page being converted
    std::size_t m_currentFile = 0;  // its index in the tree
    // Every title and headword of the run, held once: a page's title is most often the
    // headword it gave too. With it, the index in the tree of the page that last gave it as a
    // headword, or kNotAHeadword.
    static constexpr std::size_t kNotAHeadword = static_cast<std::size_t>(-1);
    std::unordered_map<WideText, std::size_t, WideTextHash> m_headwords;
    // The first headwords of the pages that links name, in m_headwords; null for a page that
    // cannot be read, nothing for one not looked up yet. A listed page is known by its index in
    // the tree, which costs far less than its path in a large tree; any other by its path.
    std::vector<std::optional<const WideText*>> m_listedTitles;
    std::unordered_map<WideText, std::optional<WideText>, WideTextHash> m_otherTitles;
    ConversionProgress m_progress;
    ProblemCounts m_problems{};
    bool m_underWay = false;  // inside Run, where a stop request is heard
};

}  // namespace folion
