/*
 * Passes problems on to the listener, dropping a repeated missing encoding before it is counted,
 * and ends a run by throwing from CheckForStop.
 */
#include "convert/RunReporter.h"

namespace folion {

void RunReporter::Report(Problem problem) {
    if (problem.kind == ProblemKind::EncodingUnavailable &&
        !m_lackedEncodings.insert(problem.detail).second)
        return;
    ++m_problems[static_cast<std::size_t>(problem.kind)];
    m_listener.OnProblem(problem);
}

void RunReporter::CheckForStop() {
    if (m_underWay && m_listener.StopRequested()) throw RunStopped{};
}

}  // namespace folion
