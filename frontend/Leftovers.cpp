/*
 * Sweeps two folders by name. For D:\out\txt\a.txt it looks in D:\out\txt for a.txt.keys.part,
 * then in D:\out for the names that mdx::IsBuildTemporaryName accepts.
 */
#include "frontend/Leftovers.h"

#include <string_view>

#include "convert/RunTemporaries.h"
#include "frontend/KeysInText.h"
#include "mdx/DictionaryBuild.h"

namespace folion {

namespace {

WideText FolderOf(const WideText& path) { return path.leftOf(path.lastIndexOf(u'\\')); }

}  // namespace

void RemoveLeftoversOfSteps(const RunResult& run, ConversionListener& listener) {
    WideText textFolder = FolderOf(run.outputFile);
    // The whole name must match, so the temporary file of another text in the folder stays.
    WideText textWithKeys =
        run.outputFile.midOf(run.outputFile.lastIndexOf(u'\\') + 1) + kTextWithKeysEnding;
    RemoveLeftoverFiles(
        textFolder,
        [&textWithKeys](std::u16string_view name) { return name == textWithKeys.view(); },
        listener);
    // The dictionary lies beside the txt and data folders.
    RemoveLeftoverFiles(FolderOf(textFolder), mdx::IsBuildTemporaryName, listener);
}

}  // namespace folion
