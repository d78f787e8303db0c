// One conversion as the front ends offer it: the run, then, when asked, its keys written into
// its source text and its dictionary, built while the run goes on. One stop request stops
// whichever is under way, and the output folder stays locked from the run to the last step. The
// command and the window each listen to it in their own way: what they show is theirs, the order
// of the steps is this.
#pragma once

#include <optional>

#include "convert/ConversionRun.h"
#include "frontend/KeysInText.h"
#include "mdx/DictionaryBuild.h"
#include "text/WideText.h"

namespace folion {

struct SessionChoices {
    ConversionOptions conversion;
    bool buildDictionary = false;  // NAME.mdx and NAME.mdd beside the output, after the run
    bool extraKeys = true;         // the keys people type; false: the titles alone
    bool keysInText = false;       // those keys written into coverted.txt too
    std::optional<WideText> name;  // the dictionary's; by default the source folder's
    std::optional<WideText> title;
    std::optional<WideText> description;
};

// Hears the run and the build alike, and the moments between them.
class SessionListener : public ConversionListener, public mdx::BuildListener {
public:
    // The run is over, whatever its outcome; the steps after it, if any, come next.
    virtual void OnRunFinished(const RunResult&) {}
    // The keys were written into the source text, or could not be.
    virtual void OnKeysWritten(const KeysInTextResult&) {}
    // The dictionary's build is under way: the run has handed it what was left to read.
    virtual void OnBuildingDictionary() {}
    // For the run and the build alike.
    bool StopRequested() override { return false; }
};

struct SessionResult {
    RunResult run;
    // Each step after the run, when it was asked for and the run was done. The dictionary is
    // not built when the keys could not be written into the text.
    std::optional<KeysInTextResult> keysInText;
    std::optional<mdx::DictionaryResult> dictionary;
};

SessionResult RunSession(const WideText& typedPath, const SessionChoices& choices,
                         SessionListener& listener);

}  // namespace folion
