/*
 * Reads the dictionary options, checks how they combine, and turns a build's outcome into messages
 * and an exit status. ParseDictionaryOption fills DictionaryOptions one argument at a time, and
 * CheckDictionaryOptions judges the set once it is complete. FinishDictionary and PackDictionary
 * each make a build request, listen through a BuildReporter while it runs, and leave the result to
 * Report.
 */
#include "cli/DictionaryCommand.h"

#include "convert/Messages.h"
#include "convert/RunDictionary.h"
#include "frontend/KeysInText.h"
#include "mdx/DictionaryBuild.h"

namespace folion {

namespace {

// These become exit statuses of the command, so they must keep the same numbers as ExitStatus in
// FolionCommand.cpp, which compares a build's status with its own kInputLost. 130 is the shell
// convention for Ctrl-C: 128 plus signal 2.
enum BuildStatus { kBuilt = 0, kDataLost = 1, kNotBuilt = 2, kStopped = 130 };

class BuildReporter : public mdx::BuildListener {
public:
    BuildReporter(Console& console, ReportOptions options)
        : m_console(console), m_options(options) {}

    void OnProblem(const mdx::BuildProblem& problem) override {
        if (mdx::LosesData(problem.kind)) {
            PrintError(m_console, DescribeBuildProblem(problem));
        } else if (!m_options.quiet || m_options.verbose) {
            PrintWarning(m_console, DescribeBuildProblem(problem));
        }
    }
    bool StopRequested() override { return m_console.Interrupted(); }

private:
    Console& m_console;
    ReportOptions m_options;
};

// Accepts "--name=X" and "--name X". In the second form i ends on the value, so the caller's loop
// steps past it; the value is taken even if it starts with a dash. True means that the option was
// recognised, also when its value is missing: then `error` is set and `value` stays as it was.
// "--title=" gives an empty value, which still counts as given.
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

int Report(Console& console, const mdx::DictionaryResult& result, ReportOptions report) {
    // Tested before `built`, so that a stopped build is reported as interrupted with 130 and not
    // as a failure with 2.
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
    // Quiet drops the description above but not this status: a dictionary that was built with
    // input lost still gives 1.
    return result.lostData ? kDataLost : kBuilt;
}

}  // namespace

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
    // The error test must come first: when --name was the last argument, options.name may hold
    // nothing to dereference.
    if (error.isEmpty() && !IsDictionaryName(*options.name))
        error = Say(texts::kBadDictionaryName, {*options.name});
    return true;
}

WideText CheckDictionaryOptions(const DictionaryOptions& options, bool hasSource) {
    // A pack works from an existing folder, so it excludes both a source and --mdx. The other
    // options only describe a build, so "--title X" without --mdx or --pack is an error.
    if (options.pack && (hasSource || options.afterRun)) return Say(texts::kPackAlone);
    if (!options.pack && !options.afterRun &&
        (options.name || options.title || options.description || options.titlesOnly))
        return Say(texts::kDictionaryOptionsAlone);
    return {};
}

int FinishDictionary(Console& console, DictionaryAlongside& alongside,
                     const RunDictionary& dictionary, const DictionaryOptions& options,
                     ReportOptions report) {
    // The values are matched by position, so their order must follow the fields of
    // DictionaryRequest. The description comes from the options, while the name and title were
    // settled with the run.
    mdx::DictionaryRequest request{
        dictionary.sourceText, dictionary.dataFolder, dictionary.outputFolder,
        dictionary.name,       dictionary.title,      options.description.value_or(WideText())};
    BuildReporter reporter(console, report);
    return Report(console, alongside.Build(request, reporter), report);
}

int WriteKeysIntoSourceText(Console& console, const WideText& sourceText, ReportOptions report) {
    KeysInTextResult written = WriteKeysIntoText(sourceText);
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
    // The emptiness test looks at the text as typed, not at the resolved folder. A path that leads
    // to a file is refused like one that does not exist.
    if (options.pack->isEmpty() || platform::fileInfo(folder.view(), info) != 0 ||
        info.kind != platform::FileKind::Folder) {
        PrintError(console, Say(texts::kPackFolderNotFound, {*options.pack}));
        return kNotBuilt;
    }
    mdx::DictionaryRequest request;
    // The spelling "coverted.txt" is that of the file a run leaves in txt; a corrected spelling
    // here would miss it.
    request.sourceText = folder + u"\\txt\\coverted.txt";
    request.dataFolder = folder + u"\\data";
    request.outputFolder = folder;
    request.name = options.name.value_or(WideText(kDefaultDictionaryName));
    // Falls back to the name just set, so without --name and --title both are the default name.
    request.title = options.title.value_or(request.name);
    request.description = options.description.value_or(WideText());
    // Declared outside the condition because the request keeps only a pointer to it, which must
    // stay valid until BuildDictionary returns.
    DictionaryKeys keys;
    if (!options.titlesOnly) request.extraKeys = &keys;
    BuildReporter reporter(console, report);
    return Report(console, mdx::BuildDictionary(request, reporter), report);
}

}  // namespace folion
