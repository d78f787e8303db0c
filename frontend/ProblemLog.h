// The problems of a run and of its dictionary's build, one line each in the user's words, for
// the windows, which show them once the work is over: those that lost some input apart from the
// warnings. Filled on the worker's thread, read after it has ended.
#pragma once

#include <cstddef>
#include <limits>
#include <vector>

#include "convert/ConversionListener.h"
#include "mdx/BuildProblem.h"
#include "text/WideText.h"

namespace folion {

class ProblemLog {
public:
    // Keeps the first `kept` lines of each list; the rest are only counted by the run.
    explicit ProblemLog(std::size_t kept = std::numeric_limits<std::size_t>::max())
        : m_kept(kept) {}

    void Add(const Problem& problem);
    void Add(const mdx::BuildProblem& problem);
    void Clear();

    const std::vector<WideText>& LostInput() const { return m_lostInput; }
    const std::vector<WideText>& Warnings() const { return m_warnings; }
    // Every line, those that lost input first, each with its prefix.
    std::vector<WideText> Lines(const WideText& errorPrefix, const WideText& warningPrefix) const;

private:
    void Keep(std::vector<WideText>& lines, WideText line);

    std::size_t m_kept;
    std::vector<WideText> m_lostInput;
    std::vector<WideText> m_warnings;
};

// How many problems a run met, of every kind.
std::int64_t CountProblems(const ProblemCounts& counts);

}  // namespace folion
