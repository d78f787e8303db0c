// One conversion run on a worker thread, for the window.
//
// The worker hears the run as its listener: progress goes to the window as a signal, at most
// every so often so that a big tree does not flood the window's queue; the problems stay here
// until the run is over, when the window (after Wait) reads them. The stop request goes the
// other way.
#pragma once

#include <QObject>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "convert/ConversionRun.h"
#include "gui/RunChoices.h"

class CRunWorker : public QObject, private folion::ConversionListener {
    Q_OBJECT

public:
    explicit CRunWorker(QObject* parent = nullptr) : QObject(parent) {}
    // The run must not outlive the worker it reports to: a run under way is stopped first.
    ~CRunWorker() override;

    // Starts a run of the folder as typed; false when the system cannot start a thread.
    bool Start(const folion::WideText& typedPath, const RunChoices& choices);
    void RequestStop() { m_stopRequested = true; }
    // Called once Finished has arrived.
    void Wait();

    // After Wait: the outcome, and one line per problem, those that lost input first.
    const folion::RunResult& Result() const { return m_result; }
    std::vector<folion::WideText> ProblemLines() const;

signals:
    // The files handled so far, and the files of the tree (0 while that is unknown).
    void Progress(qint64 done, qint64 total);
    void Finished();

private:
    void Run(folion::WideText typedPath, RunChoices choices);
    void OnProgress(const folion::ConversionProgress& progress) override;
    void OnProblem(const folion::Problem& problem) override;
    bool StopRequested() override { return m_stopRequested; }

    std::thread m_thread;
    std::atomic<bool> m_stopRequested{false};
    std::chrono::steady_clock::time_point m_lastProgress;
    bool m_progressShown = false;
    folion::RunResult m_result;
    std::vector<folion::WideText> m_lostInput;
    std::vector<folion::WideText> m_warnings;
};
