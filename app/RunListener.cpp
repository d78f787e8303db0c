#include "app/RunListener.h"

#include "frontend/Messages.h"

namespace {

// Often enough to look alive, seldom enough to cost nothing.
constexpr auto kProgressInterval = std::chrono::milliseconds(100);

}  // namespace

void CRunListener::Start(HWND dialog) {
    m_dialog = dialog;
    m_stopRequested = false;
    m_progressShown = false;
    m_lostInput.clear();
    m_warnings.clear();
}

void CRunListener::OnProgress(const folion::ConversionProgress& progress) {
    auto now = std::chrono::steady_clock::now();
    // The first file shows at once, so that even a short run says it is under way.
    if (m_progressShown && now - m_lastProgress < kProgressInterval) return;
    m_progressShown = true;
    m_lastProgress = now;
    PostMessageW(m_dialog, kRunProgressMessage, static_cast<WPARAM>(progress.files), 0);
}

void CRunListener::OnProblem(const folion::Problem& problem) {
    std::vector<folion::WideText>& named =
        folion::LosesInput(problem.kind) ? m_lostInput : m_warnings;
    if (named.size() < kProblemsNamed) named.push_back(folion::DescribeProblem(problem));
}

// The dialog waits for this one message to give the OK button back, so it must arrive: a full
// queue (ten thousand messages) empties as the dialog runs.
void CRunListener::Finish() {
    while (!PostMessageW(m_dialog, kRunFinishedMessage, 0, 0) && IsWindow(m_dialog))
        Sleep(10);
}
