#include "frontend/Session.h"

#include "convert/OutputFolderLock.h"
#include "frontend/DictionaryTap.h"
#include "frontend/Leftovers.h"
#include "frontend/RunDictionary.h"

namespace folion {

SessionResult RunSession(const WideText& typedPath, const SessionChoices& choices,
                         SessionListener& listener) {
    SessionResult result;
    // Held from the run through the steps after it, which read and write the same folder:
    // another run would mix its output into theirs, and take their files for a dead one's.
    OutputFolderLock outputFolder;
    // The dictionary is read while the run writes it; the tap outlives the run that holds it.
    DictionaryTap dictionary(choices.extraKeys);
    {
        CConversionRun run(listener, choices.conversion);
        if (choices.buildDictionary) run.SetOutputTap(&dictionary);
        result.run = run.Run(typedPath, outputFolder);
    }
    if (result.run.outcome == RunOutcome::Done) RemoveLeftoversOfSteps(result.run, listener);
    listener.OnRunFinished(result.run);
    if (result.run.outcome != RunOutcome::Done) return result;
    if (choices.keysInText) {
        result.keysInText = WriteKeysIntoText(result.run.outputFile);
        listener.OnKeysWritten(*result.keysInText);
        if (!result.keysInText->written) return result;
    }
    if (!choices.buildDictionary) return result;
    listener.OnBuildingDictionary();
    RunDictionary made = DictionaryOfRun(result.run, choices.name, choices.title);
    mdx::DictionaryRequest request{made.sourceText,   made.dataFolder,
                                   made.outputFolder, made.name,
                                   made.title,        choices.description.value_or(WideText())};
    result.dictionary = dictionary.Build(request, listener);
    return result;
}

}  // namespace folion
