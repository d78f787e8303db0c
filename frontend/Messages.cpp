/*
 * Turns the results of a run and of a dictionary build into sentences in Chinese or English. The
 * kind of a result chooses a Text, which holds both wordings, and Say fills the blanks of the
 * current one with finished arguments: paths go through ShownPath, numbers through DecimalText,
 * system errors through DescribeOsError. Longer messages nest these calls, the inner sentence
 * becoming an argument of the outer one. The language is one shared value that each Say reads
 * anew, so it has to be set before the first message; a sentence made earlier keeps its language.
 */
#include "frontend/Messages.h"

#include <atomic>
#include <cstdlib>
#include <string>

#include "text/Exceptions.h"

namespace folion {

namespace {

// Chinese until SetLanguage is called; LanguageOfEnvironment only reports a language and does not
// set it. Atomic, so that one thread can set it while another makes a message.
std::atomic<Language> g_language{Language::Chinese};

// An empty variable counts as unset, as POSIX has it for the locale variables.
bool IsSet(const char* value) { return value != nullptr && value[0] != '\0'; }

// For texts whose blank {0} is the path and {1} the cause. Callers pass the path as stored, since
// ShownPath is applied here.
WideText WithCause(const Text& text, const WideText& path, platform::OsError error) {
    return Say(text, {ShownPath(path), DescribeOsError(error)});
}

}  // namespace

// The first variable that is set decides alone, in the POSIX order of precedence: LC_ALL=C with
// LANG=zh_CN.UTF-8 gives English, while an empty LC_ALL with the same LANG gives Chinese.
Language LanguageOfLocale(const char* lcAll, const char* lcMessages, const char* lang) {
    for (const char* value : {lcAll, lcMessages, lang}) {
        // Only the first two letters count: zh, zh_TW and zh_CN.GBK are all Chinese. In a value of
        // one letter value[1] is the closing null, so nothing behind the string is read.
        if (IsSet(value))
            return value[0] == 'z' && value[1] == 'h' ? Language::Chinese : Language::English;
    }
    return Language::English;
}

// getenv gives null for a variable that does not exist, which IsSet takes for unset.
Language LanguageOfEnvironment() {
    return LanguageOfLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

void SetLanguage(Language language) { g_language = language; }

Language CurrentLanguage() { return g_language; }

// Blanks are numbered so that the two wordings can order them differently: "{1}: {0}" with the
// arguments a and b gives "b: a".
WideText Say(const Text& text, std::initializer_list<WideText> arguments) {
    WideText pattern = g_language == Language::Chinese ? text.chinese : text.english;
    WideText said;
    std::int32_t i = 0;
    // One pass over the pattern. A brace that begins no complete blank is copied like other text,
    // so "{0" and "{10}" come out as written.
    while (i < pattern.length()) {
        // "{" digit "}" is a blank; anything else is the text itself.
        if (pattern[i] == u'{' && i + 2 < pattern.length() && pattern[i + 2] == u'}' &&
            pattern[i + 1] >= u'0' && pattern[i + 1] <= u'9') {
            std::size_t index = static_cast<std::size_t>(pattern[i + 1] - u'0');
            // A blank without an argument vanishes. An argument is not scanned again, so a path
            // that holds "{1}" stays whole.
            if (index < arguments.size()) said.append(arguments.begin()[index].view());
            i += 3;
            continue;
        }
        said.append(pattern[i++]);
    }
    return said;
}

WideText DecimalText(long long value) {
    std::string digits = std::to_string(value);
    // The digits and a minus sign are ASCII, so each char widens to the same character in UTF-16.
    return WideText(std::u16string(digits.begin(), digits.end()));
}

WideText ShownPath(const WideText& path) { return WideText(platform::displayPath(path.view())); }

// Gives the cause that WithCause and others put into their own sentence. There is no default case,
// so a compiler that checks enum switches can point out a kind without a text.
WideText DescribeOsError(platform::OsError error) {
    switch (platform::classifyError(error)) {
        // Still gets words, because the caller's sentence has a blank for the cause.
        case platform::ErrorKind::None:
            return Say(texts::kUnknownCause);
        case platform::ErrorKind::NotFound:
            return Say(texts::kNotFound);
        case platform::ErrorKind::AccessDenied:
            return Say(texts::kAccessDenied);
        case platform::ErrorKind::ReadOnly:
            return Say(texts::kReadOnly);
        case platform::ErrorKind::DiskFull:
            return Say(texts::kDiskFull);
        case platform::ErrorKind::NotAFolder:
            return Say(texts::kNotAFolder);
        case platform::ErrorKind::IsAFolder:
            return Say(texts::kIsAFolder);
        case platform::ErrorKind::NameTooLong:
            return Say(texts::kNameTooLong);
        case platform::ErrorKind::TooManyLinks:
            return Say(texts::kTooManyLinks);
        case platform::ErrorKind::AlreadyExists:
            return Say(texts::kAlreadyExists);
        case platform::ErrorKind::Busy:
            return Say(texts::kBusy);
        case platform::ErrorKind::Interrupted:
            return Say(texts::kOsInterrupted);
        case platform::ErrorKind::InputOutput:
            return Say(texts::kInputOutput);
        // Leaves the switch for the text that shows the error's number.
        case platform::ErrorKind::Other:
            break;
    }
    return Say(texts::kSystemError, {DecimalText(error)});
}

// What the fields of a problem mean depends on its kind, and so does the order in which they fill
// the blanks.
WideText DescribeProblem(const Problem& problem) {
    WideText path = ShownPath(problem.path);
    WideText other = ShownPath(problem.other);
    switch (problem.kind) {
        case ProblemKind::CopyFailed:
            // Takes problem.path, not the local path, which has been through ShownPath already.
            return WithCause(texts::kCopyFailed, problem.path, problem.error);
        case ProblemKind::ReadFailed:
            return WithCause(texts::kPageReadFailed, problem.path, problem.error);
        case ProblemKind::ListFailed:
            return WithCause(texts::kListFailed, problem.path, problem.error);
        case ProblemKind::SpecialFileSkipped:
            return Say(texts::kSpecialFileSkipped, {path});
        case ProblemKind::CycleSkipped:
            return Say(texts::kCycleSkipped, {path, other});
        case ProblemKind::DataFileRenamed:
            return Say(texts::kDataFileRenamed, {path, problem.detail});
        case ProblemKind::MissingLink:
            // Here other goes in as it stands, while detail is shown as a path; the next two kinds
            // do the same.
            return Say(texts::kMissingLink, {path, problem.other, ShownPath(problem.detail)});
        case ProblemKind::OutsideLink:
            return Say(texts::kOutsideLink, {path, problem.other, ShownPath(problem.detail)});
        case ProblemKind::MissingDataFile:
            return Say(texts::kMissingDataFile, {path, problem.other, ShownPath(problem.detail)});
        case ProblemKind::HeadwordCollision:
            // As TitleIndex::AddHeadword reports it, detail is the headword, path the page that
            // gave it now and other the page that gave it before.
            return Say(texts::kHeadwordCollision, {problem.detail, path, other});
        case ProblemKind::EncodingUnavailable:
            return Say(texts::kEncodingUnavailable, {problem.detail, problem.other, path});
        case ProblemKind::Count:  // no kind of its own; every kind above has its text
            break;
    }
    // A value without a text of its own still names the path concerned.
    return path;
}

WideText DescribeLeftoverRemoved(const WideText& path) {
    return Say(texts::kLeftoverRemoved, {ShownPath(path)});
}

WideText DescribeProblemKind(ProblemKind kind) {
    switch (kind) {
        case ProblemKind::CopyFailed:
            return Say(texts::kCopyFailedKind);
        case ProblemKind::ReadFailed:
            return Say(texts::kReadFailedKind);
        case ProblemKind::ListFailed:
            return Say(texts::kListFailedKind);
        case ProblemKind::SpecialFileSkipped:
            return Say(texts::kSpecialFileKind);
        case ProblemKind::CycleSkipped:
            return Say(texts::kCycleKind);
        case ProblemKind::DataFileRenamed:
            return Say(texts::kDataFileRenamedKind);
        case ProblemKind::MissingLink:
            return Say(texts::kMissingLinkKind);
        case ProblemKind::OutsideLink:
            return Say(texts::kOutsideLinkKind);
        case ProblemKind::MissingDataFile:
            return Say(texts::kMissingDataFileKind);
        case ProblemKind::HeadwordCollision:
            return Say(texts::kHeadwordCollisionKind);
        case ProblemKind::EncodingUnavailable:
            return Say(texts::kEncodingUnavailableKind);
        case ProblemKind::Count:  // no kind of its own; every kind above has its name
            break;
    }
    return u"";
}

// The position in problems is the number of the ProblemKind. Counts of 2, 0 and 1 give two parts
// with one separator between them; no problems give an empty text, which DescribeRunSummary tests
// for.
WideText DescribeProblemCounts(const ProblemCounts& problems) {
    WideText counts;
    for (std::size_t kind = 0; kind < kProblemKinds; ++kind) {
        if (problems[kind] == 0) continue;
        if (!counts.isEmpty()) counts.append(Say(texts::kListSeparator).view());
        counts.append(
            Say(texts::kProblemCount,
                {DescribeProblemKind(static_cast<ProblemKind>(kind)), DecimalText(problems[kind])})
                .view());
    }
    return counts;
}

WideText DescribeDone(const RunResult& result, bool optionHint) {
    const ConversionProgress& done = result.progress;
    WideText said = Say(texts::kDone, {DecimalText(done.pages), DecimalText(done.entries),
                                       DecimalText(done.filesCopied)});
    if (result.unusedFiles == 0) return said;
    // Files that were left out are reported as such whatever optionHint says; the hint is for
    // unused files that were not left out.
    const Text& unused = result.unusedLeftOut ? texts::kUnusedFilesLeftOut
                         : optionHint         ? texts::kUnusedFilesHint
                                              : texts::kUnusedFiles;
    said.append(Say(unused, {DecimalText(result.unusedFiles)}).view());
    return said;
}

namespace {

// Why a run that had begun writing stopped.
WideText DescribeError(const RunResult& result) {
    // The order matters: lack of memory is told before the other fields are looked at, and
    // genericException, which stands here for a failed read, before the test for an empty path.
    // What remains with a path is a failed write.
    if (result.outOfMemory) return Say(texts::kOutOfMemory);
    if (result.errorCause == CFileException::genericException)
        return WithCause(texts::kReadFailed, result.errorPath, result.osError);
    if (result.errorPath.isEmpty()) return Say(texts::kInvalidArgument);
    return WithCause(texts::kWriteFailed, result.errorPath, result.osError);
}

// A sentence's own full stop is not doubled by the one that follows it.
WideText WithoutFullStop(const WideText& sentence) {
    // Both marks are tested, as the sentence may be in either language. A match means at least one
    // character, so the shortened length cannot fall below zero.
    return sentence.endsWith(u"。") || sentence.endsWith(u".")
               ? sentence.leftOf(sentence.length() - 1)
               : sentence;
}

}  // namespace

// Source folder problems mostly show the path as the user typed it; later ones show the errorPath
// of the run. Done gives an empty text, so callers that want a summary go through
// DescribeRunOutcome.
WideText DescribeFailure(const RunResult& result, const WideText& typedPath) {
    switch (result.outcome) {
        case RunOutcome::Done:
            return u"";
        case RunOutcome::EmptyPath:
            return Say(texts::kEnterSourcePath);
        case RunOutcome::SourceMissing:
            return Say(texts::kSourceNotFound, {typedPath});
        case RunOutcome::SourceNotAFolder:
            return Say(texts::kSourceNotAFolder, {typedPath});
        case RunOutcome::SourceUnreachable:
            return Say(texts::kSourceUnreachable, {typedPath, DescribeOsError(result.osError)});
        case RunOutcome::SourceNotListed:
            return Say(texts::kSourceNotListed,
                       {ShownPath(result.errorPath), DescribeOsError(result.osError)});
        case RunOutcome::OutputFolderNotCreated:
            return WithCause(texts::kCannotCreateOutputFolder, result.errorPath, result.osError);
        case RunOutcome::OutputBusy:
            return Say(texts::kOutputBusy, {ShownPath(result.errorPath)});
        case RunOutcome::OutputNotCreated:
            return WithCause(texts::kCannotCreateOutputFile, result.errorPath, result.osError);
        case RunOutcome::Failed:
            // The cause is a whole sentence placed inside another, hence the full stop taken off
            // it.
            return Say(texts::kUnfinished, {WithoutFullStop(DescribeError(result))});
        case RunOutcome::Interrupted:
            return Say(texts::kInterrupted);
    }
    return u"";
}

WideText DescribeFilesDone(long long done, long long total) {
    // A total of zero or less counts as unknown, and the number done stands alone.
    if (total <= 0) return Say(texts::kFilesDone, {DecimalText(done)});
    return Say(texts::kFilesDoneOfTotal, {DecimalText(done), DecimalText(total)});
}

WideText DescribeRunSummary(const RunResult& result) {
    WideText summary = DescribeDone(result);
    WideText problems = DescribeProblemCounts(result.problems);
    if (problems.isEmpty()) return summary;
    // The problem list is first wrapped in its own sentence, then joined to the summary by a text,
    // since the joint may differ between languages.
    return Say(texts::kSentences, {summary, Say(texts::kProblems, {problems})});
}

WideText DescribeProblemListHeading(long long count) {
    return Say(texts::kProblemList, {DecimalText(count)});
}

// typedPath matters only when the run did not complete.
WideText DescribeRunOutcome(const RunResult& result, const WideText& typedPath) {
    if (result.outcome == RunOutcome::Done) return DescribeRunSummary(result);
    return DescribeFailure(result, typedPath);
}

// Words each kind of mdx::BuildProblem, which is also the type of the failure that
// WriteKeysIntoText returns.
WideText DescribeBuildProblem(const mdx::BuildProblem& problem) {
    using Kind = mdx::BuildProblemKind;
    WideText path = ShownPath(problem.path);
    // Puts a finished sentence behind the path and line number, so the texts passed to it need no
    // blanks for either.
    auto atLine = [&](const WideText& what) {
        return Say(texts::kAtLine, {path, DecimalText(problem.line), what});
    };
    switch (problem.kind) {
        case Kind::NoEntry:
            return Say(texts::kNoEntry, {path});
        case Kind::UnterminatedEntry:
            return atLine(Say(texts::kUnterminatedEntry));
        case Kind::EmptyHeadword:
            return atLine(Say(texts::kEmptyHeadword));
        case Kind::Utf16WithoutMark:
            return Say(texts::kUtf16WithoutMark, {path});
        case Kind::NulInText:
            return atLine(Say(texts::kNulInText));
        case Kind::HeadwordTooLong:
            return atLine(Say(texts::kHeadwordTooLong, {DecimalText(problem.count)}));
        case Kind::LongHeadword:
            return atLine(Say(texts::kLongHeadword, {DecimalText(problem.count)}));
        case Kind::EmptyDataFileSkipped:
            return Say(texts::kEmptyDataFileSkipped, {path});
        case Kind::SpecialFileSkipped:
            // Shares its wording with the run's problem of the same name, as DataFolderUnlisted
            // does with ListFailed.
            return Say(texts::kSpecialFileSkipped, {path});
        case Kind::DataCycleSkipped:
            return Say(texts::kDataCycleSkipped, {path});
        case Kind::DataFileUnreadable:
            return WithCause(texts::kDataFileUnreadable, problem.path, problem.error);
        case Kind::DataFolderUnlisted:
            return WithCause(texts::kListFailed, problem.path, problem.error);
        case Kind::SourceUnreadable:
            return WithCause(texts::kReadFailed, problem.path, problem.error);
        case Kind::WriteFailed:
            return WithCause(texts::kWriteFailed, problem.path, problem.error);
        case Kind::DataFileChanged:
            return Say(texts::kDataFileChanged, {path});
        case Kind::OutOfMemory:
            return Say(texts::kOutOfMemoryShort);
    }
    return path;
}

WideText DescribeDictionary(const WideText& mdxPath, long long entries, long long aliases,
                            long long extraKeys, const WideText& mddPath, long long dataFiles) {
    // A count of zero extra keys chooses the text without a blank for them. The line end belongs
    // to each part, so the result is one or two whole lines.
    WideText text =
        (extraKeys > 0
             ? Say(texts::kDictionaryMadeWithKeys, {ShownPath(mdxPath), DecimalText(entries),
                                                    DecimalText(aliases), DecimalText(extraKeys)})
             : Say(texts::kDictionaryMade,
                   {ShownPath(mdxPath), DecimalText(entries), DecimalText(aliases)})) +
        u"\n";
    // An empty mddPath means that there is no data file to tell of, and dataFiles is then not
    // used.
    if (!mddPath.isEmpty())
        text.append(
            (Say(texts::kResourcesMade, {ShownPath(mddPath), DecimalText(dataFiles)}) + u"\n")
                .view());
    return text;
}

}  // namespace folion
