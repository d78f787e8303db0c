#include "gui/RunWorker.h"

#include <exception>
#include <memory>
#include <new>
#include <system_error>

#include "frontend/DictionaryAlongside.h"
#include "frontend/Messages.h"
#include "frontend/RunDictionary.h"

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
    folion::RunResult result;
    std::optional<folion::mdx::DictionaryResult> dictionary;
    try {
        // The dictionary is read while the run writes it, as `folion --mdx` reads it; the tap
        // outlives the run that holds it.
        folion::DictionaryAlongside alongside(!choices.titlesOnly);
        folion::ConversionListener& listener = *this;
        {
            folion::CConversionRun run(listener, choices.conversion);
            if (choices.buildDictionary) run.SetOutputTap(&alongside);
            result = run.Run(typedPath);
        }  // The run's lists and caches grow with the tree: the build does without them.
        if (choices.buildDictionary && result.outcome == folion::RunOutcome::Done) {
            emit BuildingDictionary();
            folion::RunDictionary made = folion::DictionaryOfRun(result);
            dictionary = alongside.Build(
                {made.sourceText, made.dataFolder, made.outputFolder, made.name, made.title, {}},
                *this);
        }
    } catch (const std::bad_alloc&) {
        result.outcome = folion::RunOutcome::Failed;
        result.outOfMemory = true;
    } catch (const std::exception&) {
        result.outcome = folion::RunOutcome::Failed;
    }
    m_result = std::move(result);
    m_dictionary = std::move(dictionary);
    emit Finished();
}

void CRunWorker::OnProgress(const folion::ConversionProgress& progress) {
    if (m_progress.Due()) emit Progress(progress.files, TotalFiles(progress));
}

void CRunWorker::OnProblem(const folion::Problem& problem) { m_problems.Add(problem); }

void CRunWorker::OnProblem(const folion::mdx::BuildProblem& problem) { m_problems.Add(problem); }
