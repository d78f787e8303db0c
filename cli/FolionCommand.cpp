// The `folion` command: one conversion run of the folder named on the command line.
#include <memory>
#include <optional>
#include <string>

#include "cli/Console.h"
#include "cli/ConsoleReporter.h"
#include "cli/DictionaryCommand.h"
#include "convert/ConversionRun.h"
#include "convert/Messages.h"
#include "folion/Version.h"

namespace folion {

namespace {

// A run that finished but lost input gives 1; a usage error or a failed run gives 2.
enum ExitStatus { kDone = 0, kInputLost = 1, kCannotRun = 2, kInterrupted = 130 };

constexpr char16_t kVersion[] = u"folion " FOLION_VERSION_TEXT "\n";

struct CommandLine {
    // Empty when no folder was named, which differs from an empty argument: that one is stored
    // here and the run itself answers it with EmptyPath.
    std::optional<WideText> source;
    std::optional<WideText> encoding;
    bool utf8Output = false;
    bool keepStyles = false;
    bool keysInText = false;
    bool usedFilesOnly = false;
    DictionaryOptions dictionary;
    ReportOptions report;
    bool help = false;
    bool version = false;
    WideText error;  // a usage error, when not empty
};

// Makes an ASCII name for the code page lookup. Other units become '?' because a bare cast could
// turn them into unrelated letters: U+0141 would be cut to 0x41, "A".
std::string Narrow(const WideText& text) {
    std::string narrow;
    for (char16_t unit : text.view())
        narrow += unit < 0x80 ? static_cast<char>(unit) : '?';
    return narrow;
}

// Stops at the first error, and each later check runs only while there is none, so the user sees
// the earliest one. A repeated option that takes a value keeps the last value.
CommandLine ParseCommandLine(const std::vector<WideText>& arguments) {
    CommandLine line;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size() && line.error.isEmpty(); ++i) {
        const WideText& argument = arguments[i];
        // A lone "-" counts as a source, and so does whatever follows "--": "folion -- -old"
        // converts the folder "-old".
        if (optionsEnded || !argument.startsWith(u"-") || argument == u"-") {
            if (line.source) {
                line.error = Say(texts::kExtraArgument, {argument});
            } else {
                line.source = argument;
            }
        } else if (argument == u"--") {
            optionsEnded = true;
        } else if (argument == u"--help" || argument == u"-h") {
            line.help = true;
        } else if (argument == u"--version") {
            line.version = true;
        } else if (argument == u"--utf8") {
            line.utf8Output = true;
        } else if (argument == u"--keep-styles") {
            line.keepStyles = true;
        } else if (argument == u"--keys-in-text") {
            line.keysInText = true;
        } else if (argument == u"--used-files-only") {
            line.usedFilesOnly = true;
        } else if (argument == u"-q" || argument == u"--quiet") {
            line.report.quiet = true;
        } else if (argument == u"-v" || argument == u"--verbose") {
            line.report.verbose = true;
        } else if (argument == u"--encoding") {
            if (i + 1 < arguments.size()) {
                line.encoding = arguments[++i];
            } else {
                line.error = Say(texts::kEncodingNameMissing);
            }
        } else if (argument.startsWith(u"--encoding=")) {
            // 11 is the length of "--encoding=", so "--encoding=gbk" gives "gbk".
            line.encoding = argument.midOf(11);
        } else if (ParseDictionaryOption(arguments, i, line.dictionary, line.error)) {
        } else {
            // Reached only when ParseDictionaryOption declined the argument too. Its empty branch
            // above means that it took the argument, and has already set any error.
            line.error = Say(texts::kUnknownOption, {argument});
        }
    }
    // Combinations are judged after the loop because order is free: "--title X --mdx" is valid
    // although the title comes first. They are judged with --help as well.
    if (line.error.isEmpty())
        line.error = CheckDictionaryOptions(line.dictionary, line.source.has_value());
    if (line.error.isEmpty() && line.keysInText && line.dictionary.pack)
        line.error = Say(texts::kKeysInTextNeedsRun);
    if (line.error.isEmpty() && line.keysInText && line.dictionary.titlesOnly)
        line.error = Say(texts::kKeysInTextWithTitlesOnly);
    // Once this passes, a command line without help, version or pack has a source, which is what
    // lets RunFolionCommand dereference it.
    if (line.error.isEmpty() && !line.source && !line.help && !line.version &&
        !line.dictionary.pack)
        line.error = Say(texts::kSourceMissingArgument);
    return line;
}

void PrintSummary(Console& console, const RunResult& result, bool verbose) {
    WideText summary = DescribeDone(result, true) + u"\n";
    WideText problems = DescribeProblemCounts(result.problems);
    if (!problems.isEmpty()) {
        summary.append(Say(texts::kProblems, {problems}).view());
        bool unlisted = false;
        for (std::size_t kind = 0; kind < kProblemKinds; ++kind) {
            // Looks for a counted problem of a kind that was held back. Three MissingLink problems
            // bring the hint about -v; a single CycleSkipped, already printed as a warning, does
            // not.
            unlisted = unlisted || (result.problems[kind] > 0 &&
                                    IsListedOnlyWhenVerbose(static_cast<ProblemKind>(kind)));
        }
        if (unlisted && !verbose) summary.append(Say(texts::kListedWithVerbose).view());
        summary.append(u"\n");
    }
    summary.append((Say(texts::kDictionaryFile, {ShownPath(result.outputFile)}) + u"\n").view());
    summary.append((Say(texts::kDataFolder, {ShownPath(result.dataFolder)}) + u"\n").view());
    console.Write(platform::Stream::Out, summary);
}

int ExitStatusOf(const RunResult& result) {
    switch (result.outcome) {
        case RunOutcome::Done:
            // Only lost input raises the status: a run with nothing worse than missing links still
            // exits with 0.
            return result.HasLostInput() ? kInputLost : kDone;
        case RunOutcome::Interrupted:
            return kInterrupted;
        default:
            // Any outcome not named above lands here, so a new RunOutcome counts as a failure
            // until it gets its own case.
            return kCannotRun;
    }
}

int ReportOutcome(Console& console, const WideText& typedPath, const RunResult& result,
                  const CommandLine& line) {
    if (result.outcome == RunOutcome::Done) {
        // Quiet silences the summary of a good run, while a failure is printed regardless.
        if (!line.report.quiet) PrintSummary(console, result, line.report.verbose);
    } else {
        PrintError(console, DescribeFailure(result, typedPath));
    }
    return ExitStatusOf(result);
}

}  // namespace

int RunFolionCommand(const std::vector<WideText>& arguments, Console& console) {
    // Must come before parsing, which already words its errors with Say.
    SetLanguage(console.MessageLanguage());
    CommandLine line = ParseCommandLine(arguments);
    if (!line.error.isEmpty()) {
        PrintError(console, line.error + u"\n" + Say(texts::kSeeHelp));
        return kCannotRun;
    }
    if (line.help) {
        console.Write(platform::Stream::Out, Say(texts::kHelp));
        return kDone;
    }
    if (line.version) {
        console.Write(platform::Stream::Out, kVersion);
        return kDone;
    }
    // Leaves before the source is used, since a pack has none.
    if (line.dictionary.pack) return PackDictionary(console, line.dictionary, line.report);
    ConversionOptions options;
    options.utf8Output = line.utf8Output;
    options.keepStyles = line.keepStyles;
    options.usedFilesOnly = line.usedFilesOnly;
    // The lookup writes the code page straight into the options; without --encoding the default
    // set there stands.
    if (line.encoding && !platform::findCodePage(Narrow(*line.encoding), options.pageCodePage)) {
        PrintError(console, Say(texts::kUnknownEncoding, {*line.encoding}));
        return kCannotRun;
    }
    ConsoleReporter reporter(console, line.report);
    // Declared before the run, which keeps a pointer to it, and outside it, because
    // FinishDictionary still needs it after the run is destroyed.
    DictionaryAlongside dictionary(!line.dictionary.titlesOnly);
    auto run = std::make_unique<CConversionRun>(reporter, options);
    // Has to happen before Run, which connects the tap when it opens its temporary text.
    if (line.dictionary.afterRun) run->SetOutputTap(&dictionary);
    RunResult result = run->Run(*line.source);
    // Takes the progress line away first, so that the summary or failure does not start in the
    // middle of it.
    reporter.ClearProgress();
    int status = ReportOutcome(console, *line.source, result, line);
    if (line.keysInText && result.outcome == RunOutcome::Done) {
        int written = WriteKeysIntoSourceText(console, result.outputFile, line.report);
        // A failure here ends the command without building the dictionary, and its 2 replaces even
        // a 1 from the run.
        if (written != 0) return written;
    }
    if (line.dictionary.afterRun && result.outcome == RunOutcome::Done) {
        // Reads from the run, so it must come before the reset below.
        RunDictionary made =
            DictionaryOfRun(*run, result, line.dictionary.name, line.dictionary.title);
        // The run's lists and caches grow with the tree: the build does without them.
        run.reset();
        int built = FinishDictionary(console, dictionary, made, line.dictionary, line.report);
        // A build that failed (2) or was stopped (130) decides the status. One that lost input
        // raises 0 to 1, and a good one leaves the run's status alone: run 1 and build 0 give 1.
        if (built != 0 && built != kInputLost) return built;
        if (built == kInputLost) status = kInputLost;
    }
    return status;
}

}  // namespace folion
