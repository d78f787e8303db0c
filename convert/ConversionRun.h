// One conversion run: from a typed source folder path to the dictionary source text
// (mdxData\txt\coverted.txt) and the flat data folder (mdxData\data\) beside the source folder.
//
// The run walks the tree depth-first, turns every page into one entry and copies every other
// file into the data folder. It prints and shows nothing: progress and problems go to the
// listener, and the outcome comes back from Run.
#pragma once

#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "convert/ConversionListener.h"
#include "convert/PageEncoding.h"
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
    // What went wrong, for SourceUnreachable, OutputFolderNotCreated, OutputBusy,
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

class CConversionRun {
public:
    explicit CConversionRun(ConversionListener& listener, ConversionOptions options = {});

    RunResult Run(const WideText& typedPath);

    void WalkFolder(const WideText& folder);
    void ConvertFile(const WideText& path);
    void RewriteLinks(const WideText& pagePath, const WideText& line, std::int32_t hrefIndex);
    void RewriteSources(const WideText& line, std::int32_t srcIndex);
    // The first headword of the entry of the page at `path`; "None" when it cannot be opened.
    WideText LookupTitle(const WideText& path);

private:
    RunResult Convert(const WideText& source);
    RunResult ConvertLocked(const WideText& root, RunResult result);
    bool OpenTemporaryOutput(WideText& temporary);
    void WalkSubfolder(const WideText& folder);
    void CopyToData(const WideText& path);
    struct PageState;
    void ConvertPage(const WideText& path);
    bool OpenPage(PageReader& reader, const WideText& path);
    bool ConvertHeadLine(PageState& page, PageReader& reader, const WideText& line);
    void KeepStyleLine(PageState& page, const WideText& line);
    void StartBody(PageState& page);
    bool ConvertBodyLine(PageState& page, WideText line);
    void WriteBodyText(const WideText& pagePath, const WideText& text, const WideText& lowered);
    WideText RewriteStyleSheetLink(const WideText& line);
    void WriteEntryLine(WideText& line);
    WideText RewriteLinkValue(const WideText& pageFolder, const WideText& pagePath,
                              const WideText& value);
    const WideText* FindTitle(const WideText& path);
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

    std::vector<platform::FileIdentity> m_outputFolders;
    // The folders from the source down to the one being walked.
    struct WalkStep {
        platform::FileIdentity identity;
        WideText folder;
    };
    std::vector<WalkStep> m_walkPath;
    std::unordered_map<WideText, std::optional<WideText>, WideTextHash> m_titles;  // by page path
    std::unordered_map<WideText, WideText, WideTextHash> m_dataNames;  // lowered name -> file
    std::unordered_map<WideText, WideText, WideTextHash> m_headwords;  // headword -> page
    ConversionProgress m_progress;
    ProblemCounts m_problems{};
    bool m_underWay = false;  // inside Run, where a stop request is heard
};

}  // namespace folion
