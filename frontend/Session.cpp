#include "frontend/Session.h"

#include "frontend/DictionaryAlongside.h"
#include "frontend/RunDictionary.h"

namespace folion {

SessionResult RunSession(const WideText& typedPath, const SessionChoices& choices,
                         SessionListener& listener) {
    SessionResult result;
    // The dictionary is read while the run writes it; the tap outlives the run that holds it.
    DictionaryAlongside alongside(choices.extraKeys);
    {
        CConversionRun run(listener, choices.conversion);
        if (choices.buildDictionary) run.SetOutputTap(&alongside);
        result.run = run.Run(typedPath);
    }  // The run's lists and caches grow with the tree: what follows does without them.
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
    result.dictionary = alongside.Build(request, listener);
    return result;
}

}  // namespace folion
