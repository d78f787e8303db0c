/*
 * Works out a dictionary's name, title and folders from a finished run's result. A name or title
 * given by the caller wins and is taken unchecked here; otherwise the name comes from the source
 * folder and the title from its index page.
 */
#include "convert/RunDictionary.h"

#include <string_view>

#include "platform/platform.h"

namespace folion {

namespace {

WideText FolderOf(const WideText& path) { return path.leftOf(path.lastIndexOf(u'\\')); }

WideText LastName(const WideText& path) { return path.midOf(path.lastIndexOf(u'\\') + 1); }

// The headword of the source folder's index page, when it has one.
std::optional<WideText> IndexTitle(CConversionRun& run, const WideText& source) {
    // The first of the two that is a regular file decides; "index.htm" is not looked at when
    // "index.html" is there.
    for (const char16_t* name : {u"index.html", u"index.htm"}) {
        WideText path = (source.endsWith(u"\\") ? source : source + u"\\") + name;
        platform::FileInfo info;
        if (platform::fileInfo(path.view(), info) == 0 && info.kind == platform::FileKind::Regular)
            return run.LookupTitle(path);
    }
    return std::nullopt;
}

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

RunDictionary DictionaryOfRun(CConversionRun& run, const RunResult& result,
                              const std::optional<WideText>& name,
                              const std::optional<WideText>& title) {
    RunDictionary dictionary;
    dictionary.sourceText = result.outputFile;
    dictionary.dataFolder = result.dataFolder;
    // Two levels up: "C:\out\txt\a.txt" gives "C:\out".
    dictionary.outputFolder = FolderOf(FolderOf(result.outputFile));
    WideText folderName = LastName(result.sourceFolder);
    // A source such as "D:\" has an empty last name, which IsDictionaryName refuses, so the
    // default is used.
    dictionary.name = name                           ? *name
                      : IsDictionaryName(folderName) ? folderName
                                                     : WideText(kDefaultDictionaryName);
    // The name must be set before this, as it is the last resort for the title.
    dictionary.title =
        title ? *title : IndexTitle(run, result.sourceFolder).value_or(dictionary.name);
    return dictionary;
}

}  // namespace folion
