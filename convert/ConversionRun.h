// One conversion run: from a typed source folder path to the dictionary source text
// (mdxData\txt\coverted.txt) and the flat data folder (mdxData\data\) beside the source folder.
//
// The run lists the tree depth-first, gives every file that is not a page its name in the data
// folder, then turns every page into one entry and copies every other file into the data folder
// (with usedFilesOnly, once the pages are converted, only the files they use; with keepStyles,
// the style sheets rewritten to name their files by their data names). It prints and shows
// nothing: progress and problems go to the listener, and the outcome comes back from Run.
#pragma once

#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "convert/ConversionListener.h"
#include "convert/DataNames.h"
#include "convert/PageEncoding.h"
#include "convert/References.h"
#include "convert/SourceTree.h"
#include "convert/StyleSheets.h"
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
    // The head's style sheets come along into each entry, so that it looks like the site; the
    // style sheets copied into the data folder then name the files they use by their data names.
    bool keepStyles = false;
    // Only the files that some page uses are copied: those its src values, links and kept style
    // sheets name, and those that such a style sheet names in turn.
    bool usedFilesOnly = false;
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
    // The files of the data folder that no page uses, and whether they were left out of it
    // (usedFilesOnly) or copied all the same.
    std::int64_t unusedFiles = 0;
    bool unusedLeftOut = false;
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
    // The files the run is about to copy into `dataFolder`: before it converts anything, or,
    // when it copies only the files that pages use, once it has converted every page. Each copy
    // is made under `passingName` in that folder, then renamed. A style sheet that the run
    // rewrites is in the data folder already, and planned from there.
    virtual void OnDataPlanned(const WideText& /*dataFolder*/, const WideText& /*passingName*/,
                               std::vector<PlannedCopy> /*copies*/) {}
    // A planned file's copy is not what the plan said: it could not be copied, or it was
    // rewritten after the plan (a file that a page's style sheet link showed to be a style sheet).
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
    // The first headword of the entry of the page at `path`; "None" when it cannot be opened.
    WideText LookupTitle(const WideText& path);

private:
    RunResult Convert(const WideText& source);
    RunResult ConvertLocked(const WideText& root, RunResult result);
    bool OpenTemporaryOutput(WideText& temporary);
    void WalkSubfolder(const WideText& folder, bool isLink);
    bool LiesInSource(const WideText& folder) const;
    void GiveDataNames();
    bool IsCopiedToData(const SourceTree::File& file) const;
    std::vector<PlannedCopy> PlannedCopies() const;
    void ConvertListedFiles();
    void HandleListedFile(std::size_t index);
    void StartDataCopies();
    void FollowUses();
    void RemoveUnusedCopies();
    void CopyToData(const WideText& path);
    platform::OsError WriteDataFile(const WideText& dataName, const std::string& bytes);
    struct PageState;
    void ConvertPage(const WideText& path);
    bool OpenPage(PageReader& reader, const WideText& path);
    bool ConvertHeadLine(PageState& page, PageReader& reader, WideText line);
    void KeepStyleLine(PageState& page, const WideText& line);
    void StartBody(PageState& page);
    bool ConvertBodyLine(PageState& page, WideText line);
    void WriteBodyText(const WideText& pagePath, const WideText& text);
    void RewriteValues(const WideText& pagePath, const WideText& line, std::int32_t start,
                       QuotedValueKinds kinds);
    WideText RewriteStyleSheetLink(const WideText& line);
    void WriteEntryLine(WideText& line);
    WideText RewriteLinkValue(const WideText& pageFolder, const WideText& pagePath,
                              const WideText& value);
    WideText RewriteFolderLink(const WideText& pageFolder, const WideText& pagePath,
                               const WideText& value);
    WideText RewriteSourceValue(const WideText& pagePath, const WideText& pageFolder,
                                const WideText& value, bool namesStyleSheet = false);
    std::vector<WideText> PlacesNamed(const WideText& pageFolder, const WideText& path) const;
    // What a local reference names among the listed files.
    struct NamedFile {
        std::optional<std::size_t> dataFile;  // the first file of the data folder it names
        bool isListed = false;                // it names some listed file: a data file, a page...
        WideText lookedFor;                   // the first place tried
    };
    NamedFile FindNamedFile(const WideText& folder, const LocalReference& reference);
    void CheckInDictionary(const WideText& pagePath, const WideText& value, const WideText& target);
    WideText NameText(const WideText& name) const;
    const WideText* FindTitle(const WideText& path);
    std::optional<const WideText*>& ListedTitle(std::size_t index);
    void WriteLine(const WideText& text);
    void WriteHeadword(const WideText& headword, const WideText& pagePath);
    void Report(Problem problem);
    void CheckForStop();

    // Style sheets (StyleRewriter.cpp).
    struct SheetText;
    SheetText ReadStyleSheet(const WideText& path) const;
    std::vector<WideText> StyleTargets(const WideText& path);
    std::optional<std::size_t> StyleTarget(const WideText& from, const WideText& folder,
                                           const WideText& value, bool report);
    struct RewrittenSheet;
    RewrittenSheet RewriteStyleSheet(std::size_t index, bool report);
    bool WriteStyleSheet(std::size_t index);
    const std::vector<std::size_t>& StyleSheetUses(std::size_t index);
    void TakeAsStyleSheet(std::size_t index);
    WideText RewriteStyleBlocks(PageState& page, const WideText& line);
    WideText RewriteInlineStyle(const WideText& folder, std::u16string_view css,
                                StyleScanner& scanner, bool inAttribute);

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
    // What each style sheet that a page uses names in turn, by index in the tree.
    std::unordered_map<std::size_t, std::vector<std::size_t>> m_sheetUses;
    // The data names of the copies that some page uses, once every page is converted.
    std::unordered_set<WideText, WideTextHash> m_usedNames;
    std::int64_t m_unusedFiles = 0;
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
