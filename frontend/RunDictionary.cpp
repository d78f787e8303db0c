/*
 * Works out a dictionary's paths, name and title from a finished run's result. The caller's
 * choices come first; the fallback name must pass the file name check.
 */
#include "frontend/RunDictionary.h"

#include <string_view>

#include "platform/platform.h"

namespace folion {

namespace {

WideText FolderOf(const WideText& path) { return path.leftOf(path.lastIndexOf(u'\\')); }

WideText LastName(const WideText& path) { return path.midOf(path.lastIndexOf(u'\\') + 1); }

}  // namespace

bool IsDictionaryName(const WideText& name) {
    if (name.isEmpty() || name == u"." || name == u"..") return false;
    for (char16_t unit : name.view()) {
        if (unit < 0x20 ||
            std::u16string_view(u"\\/:*?\"<>|").find(unit) != std::u16string_view::npos)
            return false;
    }
    return true;
}

RunDictionary DictionaryOfRun(const RunResult& result, const std::optional<WideText>& name,
                              const std::optional<WideText>& title) {
    RunDictionary dictionary;
    dictionary.sourceText = result.outputFile;
    dictionary.dataFolder = result.dataFolder;
    // Two levels up: mdxData\txt\coverted.txt gives mdxData\txt, then mdxData.
    dictionary.outputFolder = FolderOf(FolderOf(result.outputFile));
    WideText folderName = LastName(result.sourceFolder);
    // Only the folder's name is checked here; a chosen name is taken as it is. A folder name such
    // as "C:" fails on its colon and gives the default.
    dictionary.name = name                           ? *name
                      : IsDictionaryName(folderName) ? folderName
                                                     : WideText(kDefaultDictionaryName);
    // Falls back on the name, so this must follow its assignment.
    dictionary.title = title ? *title : result.indexTitle.value_or(dictionary.name);
    return dictionary;
}

}  // namespace folion
