// One conversion run on a worker thread, for the window, and when chosen the dictionary built
// from it, as `folion --mdx` builds it.
//
// The worker hears the run and the build as their listener: progress goes to the window as a
// signal, at most every so often so that a big tree does not flood the window's queue; the
// problems of both stay here until the work is over, when the window (after Wait) reads them.
// The stop request goes the other way, and one request stops whichever is under way.
#pragma once

#include <QObject>
#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include "convert/ConversionRun.h"
#include "frontend/ProblemLog.h"
#include "frontend/ProgressThrottle.h"
#include "frontend/Session.h"
#include "gui/RunChoices.h"
#include "mdx/DictionaryBuild.h"

namespace folion::gui {

class RunWorker : public QObject, private SessionListener {
    Q_OBJECT

public:
    explicit RunWorker(QObject* parent = nullptr) : QObject(parent) {}
    // The run must not outlive the worker it reports to: a run under way is stopped first.
    ~RunWorker() override;

    // Starts a run of the folder as typed; false when the system cannot start a thread.
    bool Start(const WideText& typedPath, const RunChoices& choices);
    void RequestStop() { m_stopRequested = true; }
    // Called once Finished has arrived.
    void Wait();

    // After Wait: the outcome, and one line per problem, those that lost input first.
    const RunResult& Result() const { return m_result; }
    // The dictionary's build, when one was chosen and the run finished.
    const std::optional<mdx::DictionaryResult>& Dictionary() const { return m_dictionary; }
    std::vector<WideText> ProblemLines() const;

signals:
    // The files handled so far, and the files of the tree (0 while that is unknown).
    void Progress(qint64 done, qint64 total);
    // The run is over and the dictionary's build begins.
    void BuildingDictionary();
    void Finished();

private:
    void Run(WideText typedPath, RunChoices choices);
    void OnProgress(const ConversionProgress& progress) override;
    void OnProblem(const Problem& problem) override;
    void OnProblem(const mdx::BuildProblem& problem) override;
    void OnBuildingDictionary() override;
    // For the run and the build alike.
    bool StopRequested() override { return m_stopRequested; }

    std::thread m_thread;
    std::atomic<bool> m_stopRequested{false};
    ProgressThrottle m_progress{std::chrono::milliseconds(50)};
    RunResult m_result;
    std::optional<mdx::DictionaryResult> m_dictionary;
    ProblemLog m_problems;
};

}  // namespace folion::gui
