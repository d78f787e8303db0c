// What the steps after a run leave in its output folder when they die (killed, crashed, the
// power gone): the source text with its keys, not yet in the text's place (KeysInText.h), and a
// dictionary build's temporary and scratch files (mdx::IsBuildTemporaryName). The run itself
// removes what a run left.
#pragma once

#include "convert/ConversionListener.h"
#include "convert/ConversionRun.h"

namespace folion {

// Removes those of a run that is done, telling the listener of each one. Only while the output
// folder's lock is held since the run: then none of those steps is under way there.
void RemoveLeftoversOfSteps(const RunResult& run, ConversionListener& listener);

}  // namespace folion
