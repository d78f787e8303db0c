// The dictionary options of `folion`: --mdx builds NAME.mdx and NAME.mdd after the run, and
// --pack builds them from an existing mdxData folder without a run.
#pragma once

#include <optional>
#include <vector>

#include "cli/Console.h"
#include "cli/ConsoleReporter.h"
#include "convert/ConversionRun.h"
#include "convert/RunDictionary.h"
#include "frontend/DictionaryAlongside.h"

namespace folion {

struct DictionaryOptions {
    bool afterRun = false;                // --mdx
    std::optional<WideText> pack;         // --pack MDXDATA_DIR
    std::optional<WideText> name;         // --name
    std::optional<WideText> title;        // --title
    std::optional<WideText> description;  // --description
    bool titlesOnly = false;              // --titles-only: no keys beside the headwords
};

// Takes arguments[i] when it is a dictionary option, moving i past its value; a value that is
// missing or wrong sets `error`. False when arguments[i] is not a dictionary option.
bool ParseDictionaryOption(const std::vector<WideText>& arguments, std::size_t& i,
                           DictionaryOptions& options, WideText& error);
// A usage error in how the dictionary options go together; empty when there is none.
WideText CheckDictionaryOptions(const DictionaryOptions& options, bool hasSource);

// Builds the dictionary of a run with --mdx once the run has completed, from what `alongside`
// read of it; gives the exit status the build adds: 0, or the worse status of a build that lost
// input, failed or was stopped.
int FinishDictionary(Console& console, DictionaryAlongside& alongside,
                     const RunDictionary& dictionary, const DictionaryOptions& options,
                     ReportOptions report);
// `folion --keys-in-text`: the extra keys written into the finished run's source text; gives 0,
// or the exit status of a text that could not be written.
int WriteKeysIntoSourceText(Console& console, const WideText& sourceText, ReportOptions report);
// `folion --pack`: gives the exit status.
int PackDictionary(Console& console, const DictionaryOptions& options, ReportOptions report);

}  // namespace folion
