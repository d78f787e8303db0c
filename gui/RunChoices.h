// What the check boxes under the path choose for a run, and the table that makes them: each
// check box is one line of kOptionBoxes, with its label, the key under which the window
// remembers it, and the choice it sets.
#pragma once

#include "convert/ConversionRun.h"
#include "frontend/Messages.h"

namespace folion::gui {

struct RunChoices {
    ConversionOptions conversion;
    // After a finished run, NAME.mdx and NAME.mdd as `folion --mdx` builds them.
    bool buildDictionary = false;
    // The dictionary's keys are the page titles alone, as `folion --titles-only` builds it.
    bool titlesOnly = false;
};

struct OptionBox {
    Text label;
    const char* settingsKey;
    bool& (*choice)(RunChoices& choices);
};

inline constexpr OptionBox kOptionBoxes[] = {
    {texts::kUtf8OutputOption, "options/utf8Output",
     [](RunChoices& choices) -> bool& { return choices.conversion.utf8Output; }},
    {texts::kKeepStylesOption, "options/keepStyles",
     [](RunChoices& choices) -> bool& { return choices.conversion.keepStyles; }},
    {texts::kUsedFilesOnlyOption, "options/usedFilesOnly",
     [](RunChoices& choices) -> bool& { return choices.conversion.usedFilesOnly; }},
    {texts::kBuildDictionaryOption, "options/buildDictionary",
     [](RunChoices& choices) -> bool& { return choices.buildDictionary; }},
    {texts::kTitlesOnlyOption, "options/titlesOnly",
     [](RunChoices& choices) -> bool& { return choices.titlesOnly; }},
};

}  // namespace folion::gui
