#include "gui/RunWorker.h"

#include <exception>
#include <memory>
#include <new>
#include <system_error>

#include "frontend/Messages.h"
#include "frontend/Session.h"

namespace {

// The files of the whole tree, 0 while the run has not counted them.
qint64 TotalFiles(const folion::ConversionProgress& progress) { return progress.totalFiles; }

}  // namespace

CRunWorker::~CRunWorker() {
    RequestStop();
    if (m_thread.joinable()) m_thread.join();
}

bool CRunWorker::Start(const folion::WideText& typedPath, const RunChoices& choices) {
    Wait();  // a thread object still joinable cannot take a new thread
    m_stopRequested = false;
    m_progress.Reset();
    m_result = {};
    m_dictionary.reset();
    m_problems.Clear();
    try {
        m_thread = std::thread(&CRunWorker::Run, this, typedPath, choices);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void CRunWorker::Wait() {
    if (m_thread.joinable()) m_thread.join();
}

std::vector<folion::WideText> CRunWorker::ProblemLines() const {
    return m_problems.Lines(folion::kErrorLinePrefix, folion::kWarningLinePrefix);
}

void CRunWorker::Run(folion::WideText typedPath, RunChoices choices) {
    folion::SessionResult session;
    try {
        folion::SessionChoices sessionChoices;
        sessionChoices.conversion = choices.conversion;
        sessionChoices.buildDictionary = choices.buildDictionary;
        sessionChoices.extraKeys = !choices.titlesOnly;
        session = folion::RunSession(typedPath, sessionChoices, *this);
    } catch (const std::bad_alloc&) {
        session.run.outcome = folion::RunOutcome::Failed;
        session.run.outOfMemory = true;
    } catch (const std::exception&) {
        session.run.outcome = folion::RunOutcome::Failed;
    }
    m_result = std::move(session.run);
    m_dictionary = std::move(session.dictionary);
    emit Finished();
}

void CRunWorker::OnBuildingDictionary() { emit BuildingDictionary(); }

void CRunWorker::OnProgress(const folion::ConversionProgress& progress) {
    if (m_progress.Due()) emit Progress(progress.files, TotalFiles(progress));
}

void CRunWorker::OnProblem(const folion::Problem& problem) { m_problems.Add(problem); }

void CRunWorker::OnProblem(const folion::mdx::BuildProblem& problem) { m_problems.Add(problem); }
