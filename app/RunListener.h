// Carries what a conversion run on the worker thread says to the dialog.
//
// Progress travels as posted messages, at most every so often so that a big tree does not flood
// the dialog's queue; the problems stay here until the run is over, when the dialog (after
// joining the worker) reads them. The stop request goes the other way.
#pragma once

#include <windows.h>

#include <atomic>
#include <vector>

#include "convert/ConversionListener.h"
#include "frontend/ProblemLog.h"
#include "frontend/ProgressThrottle.h"
#include "text/WideText.h"

namespace folion {

// The messages the worker posts to the dialog.
inline constexpr UINT kRunProgressMessage = WM_APP + 1;  // wParam: the files handled so far
inline constexpr UINT kRunFinishedMessage = WM_APP + 2;

class RunListener : public ConversionListener {
public:
    // A few problems are named in the message at the end; the rest are only counted.
    static constexpr std::size_t kProblemsNamed = 10;

    // Before each run, on the dialog's thread.
    void Start(HWND dialog);
    void RequestStop() { m_stopRequested = true; }

    // On the worker thread.
    void OnProgress(const ConversionProgress& progress) override;
    void OnProblem(const Problem& problem) override;
    bool StopRequested() override { return m_stopRequested; }
    void Finish();

    // After the worker has ended: the first few problems that lost some input, then the first
    // few of the others.
    const std::vector<WideText>& LostInput() const { return m_problems.LostInput(); }
    const std::vector<WideText>& Warnings() const { return m_problems.Warnings(); }

private:
    HWND m_dialog = nullptr;
    std::atomic<bool> m_stopRequested{false};
    ProgressThrottle m_progress;
    ProblemLog m_problems{kProblemsNamed};
};

}  // namespace folion
