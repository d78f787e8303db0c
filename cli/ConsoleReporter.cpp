/*
 * Prints what a run and a dictionary build report, all of it on standard error. OnProgress
 * rewrites one line in place and records its width in m_progressWidth, which ClearProgress uses to
 * blank that line before a run's problem or a removed leftover is printed. Errors appear whatever
 * the options say; verbose overrides quiet for warnings but does not bring the progress line back.
 */
#include "cli/ConsoleReporter.h"

#include "frontend/Messages.h"

namespace folion {

// Links, missing data files, renamed data files and colliding headwords can come by the thousand:
// only listed on request.
bool IsListedOnlyWhenVerbose(ProblemKind kind) {
    return kind == ProblemKind::MissingLink || kind == ProblemKind::OutsideLink ||
           kind == ProblemKind::MissingDataFile || kind == ProblemKind::DataFileRenamed ||
           kind == ProblemKind::HeadwordCollision;
}

void PrintError(Console& console, const WideText& text) {
    console.Write(platform::Stream::Err, Say(texts::kErrorLine, {text}) + u"\n");
}

void PrintWarning(Console& console, const WideText& text) {
    console.Write(platform::Stream::Err, Say(texts::kWarningLine, {text}) + u"\n");
}

// Progress needs a terminal, because its carriage returns would pile up as text in a redirected
// file.
ConsoleReporter::ConsoleReporter(Console& console, ReportOptions options)
    : m_console(console),
      m_options(options),
      m_showProgress(!options.quiet && console.IsTerminal(platform::Stream::Err)) {}

void ConsoleReporter::OnProgress(const ConversionProgress& progress) {
    if (!m_showProgress || !m_progress.Due()) return;
    WideText line =
        Say(texts::kProgress, {DecimalText(progress.files), DecimalText(progress.totalFiles),
                               DecimalText(progress.pages), DecimalText(progress.filesCopied),
                               DecimalText(progress.folders)});
    // Chinese characters take two columns: pad over what the last line showed.
    std::int32_t width = line.length() * 2;
    WideText padding;
    // After a line counted as 120 columns, one counted as 112 gets 8 spaces; without them the old
    // tail would stay visible.
    for (std::int32_t i = width; i < m_progressWidth; ++i)
        padding.append(u' ');
    m_progressWidth = width;
    m_console.Write(platform::Stream::Err, u"\r" + line + padding);
}

void ConsoleReporter::ClearProgress() {
    // Zero means that no progress line is showing, so repeated calls write nothing.
    if (m_progressWidth == 0) return;
    WideText blank = u"\r";
    for (std::int32_t i = 0; i < m_progressWidth; ++i)
        blank.append(u' ');
    m_console.Write(platform::Stream::Err, blank + u"\r");
    m_progressWidth = 0;
}

void ConsoleReporter::OnProblem(const mdx::BuildProblem& problem) {
    if (mdx::LosesData(problem.kind)) {
        PrintError(m_console, DescribeBuildProblem(problem));
    } else if (!m_options.quiet || m_options.verbose) {
        PrintWarning(m_console, DescribeBuildProblem(problem));
    }
}

void ConsoleReporter::OnLeftoverRemoved(const WideText& path) {
    if (!m_options.verbose) return;
    ClearProgress();
    PrintWarning(m_console, DescribeLeftoverRemoved(path));
}

void ConsoleReporter::OnProblem(const Problem& problem) {
    bool isError = LosesInput(problem.kind);
    if (!isError) {
        // A plain run drops a MissingLink but prints a CycleSkipped; -q drops both, and -q -v
        // prints both.
        if (IsListedOnlyWhenVerbose(problem.kind) ? !m_options.verbose
                                                  : m_options.quiet && !m_options.verbose)
            return;
    }
    // Clearing comes after the filter, so a dropped warning leaves the progress line alone.
    ClearProgress();
    if (isError) {
        PrintError(m_console, DescribeProblem(problem));
    } else {
        PrintWarning(m_console, DescribeProblem(problem));
    }
}

}  // namespace folion
