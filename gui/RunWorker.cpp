/*
 * Runs one session on its own thread and hands the results back by signals and members. Start
 * resets the last run's state and launches Run, which gives RunSession this object as listener and
 * stores the outcome. The result and the dictionary have no lock, so they are read only after Wait
 * has joined the thread.
 */
#include "gui/RunWorker.h"

#include <exception>
#include <memory>
#include <new>
#include <system_error>

#include "frontend/Messages.h"
#include "frontend/Session.h"

namespace folion::gui {

namespace {

// The files of the whole tree, 0 while the run has not counted them.
qint64 TotalFiles(const ConversionProgress& progress) { return progress.totalFiles; }

}  // namespace

RunWorker::~RunWorker() {
    // Asking before the join keeps it short; destroying a thread still joinable would end the
    // program.
    RequestStop();
    if (m_thread.joinable()) m_thread.join();
}

bool RunWorker::Start(const WideText& typedPath, const RunChoices& choices) {
    Wait();  // a thread object still joinable cannot take a new thread
    // Cleared only after Wait, or a stop meant for the old run could be lost and Wait would last
    // until that run's natural end.
    m_stopRequested = false;
    m_progress.Reset();
    m_result = {};
    m_dictionary.reset();
    m_problems.Clear();
    try {
        m_thread = std::thread(&RunWorker::Run, this, typedPath, choices);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void RunWorker::Wait() {
    if (m_thread.joinable()) m_thread.join();
}

std::vector<WideText> RunWorker::ProblemLines() const {
    return m_problems.Lines(Say(texts::kErrorLinePrefix), Say(texts::kWarningLinePrefix));
}

void RunWorker::Run(WideText typedPath, RunChoices choices) {
    SessionResult session;
    // An exception that left the thread's function would end the program. bad_alloc is itself a
    // std::exception, so it has to be caught first.
    try {
        SessionChoices sessionChoices;
        sessionChoices.conversion = choices.conversion;
        sessionChoices.buildDictionary = choices.buildDictionary;
        sessionChoices.extraKeys = !choices.titlesOnly;
        session = RunSession(typedPath, sessionChoices, *this);
    } catch (const std::bad_alloc&) {
        session.run.outcome = RunOutcome::Failed;
        session.run.outOfMemory = true;
    } catch (const std::exception&) {
        session.run.outcome = RunOutcome::Failed;
    }
    m_result = std::move(session.run);
    m_dictionary = std::move(session.dictionary);
    // Comes last, since the window reads the members set above once it hears this.
    emit Finished();
}

void RunWorker::OnBuildingDictionary() { emit BuildingDictionary(); }

void RunWorker::OnProgress(const ConversionProgress& progress) {
    // A report that comes too soon is dropped, not delayed, so the last count shown may fall short
    // of the total.
    if (m_progress.Due()) emit Progress(progress.files, TotalFiles(progress));
}

void RunWorker::OnProblem(const Problem& problem) { m_problems.Add(problem); }

void RunWorker::OnProblem(const mdx::BuildProblem& problem) { m_problems.Add(problem); }

}  // namespace folion::gui
