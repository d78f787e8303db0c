// A dictionary build: a source text and a data folder in, NAME.mdx and (when the data folder
// holds any file) NAME.mdd out.
//
// Both files are written under temporary names and put in place only when both are complete,
// so a build that fails or is stopped leaves an earlier dictionary as it was. Memory holds the
// keys, never the bodies or the data files.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

#include "mdx/BuildProblem.h"
#include "mdx/ExtraKeys.h"
#include "mdx/Header.h"
#include "mdx/PrepackedData.h"
#include "mdx/SourceFeed.h"
#include "mdx/SourceText.h"
#include "text/WideText.h"

namespace folion::mdx {

struct DictionaryRequest {
    WideText sourceText;    // the dictionary source text
    WideText dataFolder;    // its data files; need not exist
    WideText outputFolder;  // where NAME.mdx and NAME.mdd go
    WideText name;
    WideText title;
    WideText description;
    // Keys beyond the headwords; null for the headwords alone. Used by BuildDictionary: a build
    // along a run is given its own when it starts.
    ExtraKeys* extraKeys = nullptr;
};

struct DictionaryResult {
    bool built = false;
    bool interrupted = false;
    BuildProblem failure{BuildProblemKind::NoEntry};  // why, when not built and not interrupted
    WideText mdxPath;
    WideText mddPath;  // empty when the data folder held no file
    std::int64_t entries = 0;
    std::int64_t aliases = 0;
    std::int64_t extraKeys = 0;
    std::int64_t dataFiles = 0;
    bool lostData = false;         // some data file or folder could not be read
    bool dataPackedAlong = false;  // the .mdd took the blocks written while the run went on
};

class BuildListener {
public:
    virtual ~BuildListener() = default;
    virtual void OnProblem(const BuildProblem&) {}
    // Asked before each record: true stops the build cleanly.
    virtual bool StopRequested() { return false; }
};

DictionaryResult BuildDictionary(const DictionaryRequest& request, BuildListener& listener);

// Whether `name` is one that a build gives a file of its own in its output folder: NAME.mdx and
// NAME.mdd under their temporary names, and its scratch files. What a build that died (killed,
// crashed, the power gone) leaves there.
bool IsBuildTemporaryName(std::u16string_view name);

// A build that reads its source text while the run that writes it is still going, on a thread
// of its own: on two cores the first pass over the text then costs the run no time, and only
// the second (the records in key order) and the data files are left when the text is complete.
// Gives the same files as BuildDictionary on the finished text.
class DictionaryAlongRun {
public:
    // Starts the reading thread. The records go through a scratch file at `recordsPath`,
    // removed when the build ends. `extraKeys` (null for none) reads each entry on that thread.
    explicit DictionaryAlongRun(WideText recordsPath, ExtraKeys* extraKeys = nullptr);
    DictionaryAlongRun(const DictionaryAlongRun&) = delete;
    DictionaryAlongRun& operator=(const DictionaryAlongRun&) = delete;
    // A build that was never finished (the run failed or was stopped) is dropped.
    ~DictionaryAlongRun();

    // The next bytes of the source text, in order, from its first.
    void Add(std::string_view bytes) { m_feed.Add(bytes); }
    // The data files the run is about to copy: their blocks are packed ahead, while it copies
    // them, from where they lie. Called once, before Finish.
    void PlanData(PlannedData plan);
    // The run did not copy a planned file: the data folder is packed after the run instead.
    void DropData();
    // The text is complete and lies at request.sourceText, which messages name: the files of
    // `request`, from what was read. Called once.
    DictionaryResult Finish(const DictionaryRequest& request, BuildListener& listener);

private:
    void ReadFirstPass();

    SourceFeed m_feed;
    WideText m_recordsPath;
    ExtraKeys* m_extraKeys;
    OwnFiles m_records;
    // Made by the reading thread, used after it has ended.
    std::unique_ptr<SourceText> m_text;
    SourceEntries m_entries;
    std::vector<BuildProblem> m_warnings;
    std::exception_ptr m_failure;
    std::thread m_reader;
    std::unique_ptr<PrepackedData> m_data;
};

}  // namespace folion::mdx
