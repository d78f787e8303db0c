// What the check boxes under the path choose for a run, and the table that makes them: each
// check box is one line of kOptionBoxes, with its label, the key under which the window
// remembers it, and the choice it sets.
#pragma once

#include "convert/ConversionRun.h"
#include "convert/Messages.h"

struct RunChoices {
    folion::ConversionOptions conversion;
    // After a finished run, NAME.mdx and NAME.mdd as `folion --mdx` builds them.
    bool buildDictionary = false;
    // The dictionary's keys are the page titles alone, as `folion --titles-only` builds it.
    bool titlesOnly = false;
};

struct OptionBox {
    const char16_t* label;
    const char* settingsKey;
    bool& (*choice)(RunChoices& choices);
};

inline constexpr OptionBox kOptionBoxes[] = {
    {folion::kUtf8OutputOption, "options/utf8Output",
     [](RunChoices& choices) -> bool& { return choices.conversion.utf8Output; }},
    {folion::kKeepStylesOption, "options/keepStyles",
     [](RunChoices& choices) -> bool& { return choices.conversion.keepStyles; }},
    {folion::kUsedFilesOnlyOption, "options/usedFilesOnly",
     [](RunChoices& choices) -> bool& { return choices.conversion.usedFilesOnly; }},
    {folion::kBuildDictionaryOption, "options/buildDictionary",
     [](RunChoices& choices) -> bool& { return choices.buildDictionary; }},
    {folion::kTitlesOnlyOption, "options/titlesOnly",
     [](RunChoices& choices) -> bool& { return choices.titlesOnly; }},
};
