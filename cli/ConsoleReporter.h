// Tells the user on the console what a run and its dictionary's build are doing: a progress line
// rewritten in place on a terminal, and a line for each problem as it happens.
#pragma once

#include "cli/Console.h"
#include "convert/ConversionListener.h"
#include "frontend/ProgressThrottle.h"
#include "frontend/Session.h"

namespace folion {

struct ReportOptions {
    bool quiet = false;    // no progress
    bool verbose = false;  // every warning, the many-per-run kinds too
};

class ConsoleReporter : public SessionListener {
public:
    ConsoleReporter(Console& console, ReportOptions options);

    void OnProgress(const ConversionProgress& progress) override;
    void OnProblem(const Problem& problem) override;
    void OnProblem(const mdx::BuildProblem& problem) override;
    // Listed with -v, as the many-per-run warnings are.
    void OnLeftoverRemoved(const WideText& path) override;
    bool StopRequested() override { return m_console.Interrupted(); }
    // Removes the progress line, so that what follows starts on a clean line.
    void ClearProgress();

protected:
    Console& m_console;
    ReportOptions m_options;
    bool m_showProgress;
    std::int32_t m_progressWidth = 0;
    ProgressThrottle m_progress;
};

// Whether the kind is one that is listed only with -v.
bool IsListedOnlyWhenVerbose(ProblemKind kind);

// "folion: error: " + text (in the user's language), on a line of its own on standard error.
void PrintError(Console& console, const WideText& text);
void PrintWarning(Console& console, const WideText& text);

}  // namespace folion
