#include "cli/DictionaryCommand.h"

#include "convert/OutputLayout.h"
#include "frontend/DictionaryKeys.h"
#include "frontend/KeysInText.h"
#include "frontend/Messages.h"
#include "frontend/RunDictionary.h"
#include "mdx/DictionaryBuild.h"
#include "platform/FileSystem.h"

namespace folion {

namespace {

enum BuildStatus { kBuilt = 0, kDataLost = 1, kNotBuilt = 2, kStopped = 130 };

bool TakeValue(const std::vector<WideText>& arguments, std::size_t& i, const char16_t* option,
               std::optional<WideText>& value, WideText& error) {
    WideText prefix = WideText(option) + u"=";
    if (arguments[i].startsWith(prefix.view())) {
        value = arguments[i].midOf(prefix.length());
        return true;
    }
    if (arguments[i] != option) return false;
    if (i + 1 < arguments.size()) {
        value = arguments[++i];
    } else {
        error = Say(texts::kOptionValueMissing, {WideText(option)});
    }
    return true;
}

}  // namespace

int ReportDictionary(Console& console, const mdx::DictionaryResult& result, ReportOptions report) {
    if (result.interrupted) {
        PrintError(console, Say(texts::kDictionaryInterrupted));
        return kStopped;
    }
    if (!result.built) {
        PrintError(console,
                   Say(texts::kDictionaryNotBuilt, {DescribeBuildProblem(result.failure)}));
        return kNotBuilt;
    }
    if (!report.quiet)
        console.Write(platform::Stream::Out,
                      DescribeDictionary(result.mdxPath, result.entries, result.aliases,
                                         result.extraKeys, result.mddPath, result.dataFiles));
    return result.lostData ? kDataLost : kBuilt;
}

bool ParseDictionaryOption(const std::vector<WideText>& arguments, std::size_t& i,
                           DictionaryOptions& options, WideText& error) {
    if (arguments[i] == u"--mdx") {
        options.afterRun = true;
        return true;
    }
    if (arguments[i] == u"--titles-only") {
        options.titlesOnly = true;
        return true;
    }
    if (TakeValue(arguments, i, u"--pack", options.pack, error) ||
        TakeValue(arguments, i, u"--title", options.title, error) ||
        TakeValue(arguments, i, u"--description", options.description, error))
        return true;
    if (!TakeValue(arguments, i, u"--name", options.name, error)) return false;
    if (error.isEmpty() && !IsDictionaryName(*options.name))
        error = Say(texts::kBadDictionaryName, {*options.name});
    return true;
}

WideText CheckDictionaryOptions(const DictionaryOptions& options, bool hasSource) {
    if (options.pack && (hasSource || options.afterRun)) return Say(texts::kPackAlone);
    if (!options.pack && !options.afterRun &&
        (options.name || options.title || options.description || options.titlesOnly))
        return Say(texts::kDictionaryOptionsAlone);
    return {};
}

int ReportKeysInText(Console& console, const KeysInTextResult& written, ReportOptions report) {
    if (!written.written) {
        PrintError(console,
                   Say(texts::kKeysNotWrittenIntoText, {DescribeBuildProblem(written.failure)}));
        return kNotBuilt;
    }
    if (!report.quiet)
        console.Write(platform::Stream::Out,
                      Say(texts::kKeysWrittenIntoText, {DecimalText(written.keys)}) + u"\n");
    return kBuilt;
}

int PackDictionary(Console& console, const DictionaryOptions& options, ReportOptions report) {
    WideText folder = PrepareTypedPath(*options.pack);
    platform::FileInfo info;
    if (options.pack->isEmpty() || platform::fileSystem().fileInfo(folder.view(), info) != 0 ||
        info.kind != platform::FileKind::Folder) {
        PrintError(console, Say(texts::kPackFolderNotFound, {*options.pack}));
        return kNotBuilt;
    }
    mdx::DictionaryRequest request;
    request.sourceText = folder + u"\\" + layout::kTextFolder + u"\\" + layout::kSourceTextName;
    request.dataFolder = folder + u"\\" + layout::kDataFolder;
    request.outputFolder = folder;
    request.name = options.name.value_or(WideText(kDefaultDictionaryName));
    request.title = options.title.value_or(request.name);
    request.description = options.description.value_or(WideText());
    DictionaryKeys keys;
    if (!options.titlesOnly) request.extraKeys = &keys;
    ConsoleReporter reporter(console, report);
    return ReportDictionary(console, mdx::BuildDictionary(request, reporter), report);
}

}  // namespace folion
