#include "app/RunListener.h"

#include "frontend/Messages.h"

namespace folion {

void RunListener::Start(HWND dialog) {
    m_dialog = dialog;
    m_stopRequested = false;
    m_progress.Reset();
    m_problems.Clear();
}

void RunListener::OnProgress(const ConversionProgress& progress) {
    if (!m_progress.Due()) return;
    PostMessageW(m_dialog, kRunProgressMessage, static_cast<WPARAM>(progress.files), 0);
}

void RunListener::OnProblem(const Problem& problem) { m_problems.Add(problem); }

// The dialog waits for this one message to give the OK button back, so it must arrive: a full
// queue (ten thousand messages) empties as the dialog runs.
void RunListener::Finish() {
    while (!PostMessageW(m_dialog, kRunFinishedMessage, 0, 0) && IsWindow(m_dialog))
        Sleep(10);
}

}  // namespace folion
