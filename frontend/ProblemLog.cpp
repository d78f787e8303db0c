/*
 * Each problem becomes text as it arrives, in the language set at that moment, and joins one of
 * two lists by whether its kind loses input.
 */
#include "frontend/ProblemLog.h"

#include "frontend/Messages.h"

namespace folion {

void ProblemLog::Add(const Problem& problem) {
    Keep(LosesInput(problem.kind) ? m_lostInput : m_warnings, DescribeProblem(problem));
}

void ProblemLog::Add(const mdx::BuildProblem& problem) {
    Keep(mdx::LosesData(problem.kind) ? m_lostInput : m_warnings, DescribeBuildProblem(problem));
}

// The cap holds for each list apart: with a cap of 2, a third warning is dropped, yet a first lost
// input still gets in.
void ProblemLog::Keep(std::vector<WideText>& lines, WideText line) {
    if (lines.size() < m_kept) lines.push_back(std::move(line));
}

void ProblemLog::Clear() {
    m_lostInput.clear();
    m_warnings.clear();
}

std::vector<WideText> ProblemLog::Lines(const WideText& errorPrefix,
                                        const WideText& warningPrefix) const {
    std::vector<WideText> lines;
    lines.reserve(m_lostInput.size() + m_warnings.size());
    for (const WideText& line : m_lostInput)
        lines.push_back(errorPrefix + line);
    for (const WideText& line : m_warnings)
        lines.push_back(warningPrefix + line);
    return lines;
}

// Sums the run's own counts, so problems whose lines a full log dropped are included.
std::int64_t CountProblems(const ProblemCounts& counts) {
    std::int64_t count = 0;
    for (std::int64_t ofKind : counts)
        count += ofKind;
    return count;
}

}  // namespace folion
