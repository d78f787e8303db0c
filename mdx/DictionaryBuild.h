// A dictionary build: a source text and a data folder in, NAME.mdx and (when the data folder
// holds any file) NAME.mdd out.
//
// Both files are written under temporary names and put in place only when both are complete,
// so a build that fails or is stopped leaves an earlier dictionary as it was. Memory holds the
// keys, never the bodies or the data files.
#pragma once

#include <cstdint>

#include "mdx/BuildProblem.h"
#include "mdx/Header.h"
#include "text/WideText.h"

namespace folion::mdx {

struct DictionaryRequest {
    WideText sourceText;    // the dictionary source text
    WideText dataFolder;    // its data files; need not exist
    WideText outputFolder;  // where NAME.mdx and NAME.mdd go
    WideText name;
    WideText title;
    WideText description;
};

struct DictionaryResult {
    bool built = false;
    bool interrupted = false;
    BuildProblem failure{BuildProblemKind::NoEntry};  // why, when not built and not interrupted
    WideText mdxPath;
    WideText mddPath;  // empty when the data folder held no file
    std::int64_t entries = 0;
    std::int64_t aliases = 0;
    std::int64_t dataFiles = 0;
    bool lostData = false;  // some data file or folder could not be read
};

class BuildListener {
public:
    virtual ~BuildListener() = default;
    virtual void OnProblem(const BuildProblem&) {}
    // Asked before each record: true stops the build cleanly.
    virtual bool StopRequested() { return false; }
};

DictionaryResult BuildDictionary(const DictionaryRequest& request, BuildListener& listener);

}  // namespace folion::mdx
