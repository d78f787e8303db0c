// The dictionary a finished run makes: where its source text and data files are, where NAME.mdx
// and NAME.mdd go (mdxData, beside txt\ and data\), and the name and title it gets when the
// user chose none.
//
// The command (--mdx) and the window both build this dictionary and must agree on it.
#pragma once

#include <optional>

#include "convert/ConversionRun.h"
#include "text/WideText.h"

namespace folion {

// The file name of a dictionary when nothing better is known.
inline constexpr char16_t kDefaultDictionaryName[] = u"dictionary";

struct RunDictionary {
    WideText sourceText;    // mdxData\txt\coverted.txt
    WideText dataFolder;    // mdxData\data\ .
    WideText outputFolder;  // mdxData
    WideText name;          // NAME of NAME.mdx and NAME.mdd
    WideText title;
};

// A name that makes one file beside the others: no folder separators, nothing Windows refuses.
bool IsDictionaryName(const WideText& name);

// The dictionary of a run whose outcome is Done. Without a chosen name it is the source folder's
// own name (kDefaultDictionaryName when that cannot name a file, as for a root); without a chosen
// title, the headword of the source folder's index page, else the name.
RunDictionary DictionaryOfRun(const RunResult& result,
                              const std::optional<WideText>& name = std::nullopt,
                              const std::optional<WideText>& title = std::nullopt);

}  // namespace folion
