#include "gui/RunWorker.h"

#include <exception>
#include <memory>
#include <new>
#include <system_error>

#include "convert/Messages.h"
#include "convert/RunDictionary.h"
#include "frontend/DictionaryAlongside.h"

namespace {

// Often enough to look alive, seldom enough to cost nothing.
constexpr auto kProgressInterval = std::chrono::milliseconds(50);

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
    m_progressShown = false;
    m_result = {};
    m_dictionary.reset();
    m_lostInput.clear();
    m_warnings.clear();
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
    std::vector<folion::WideText> lines;
    lines.reserve(m_lostInput.size() + m_warnings.size());
    for (const folion::WideText& line : m_lostInput)
        lines.push_back(folion::kErrorLinePrefix + line);
    for (const folion::WideText& line : m_warnings)
        lines.push_back(folion::kWarningLinePrefix + line);
    return lines;
}

void CRunWorker::Run(folion::WideText typedPath, RunChoices choices) {
    folion::RunResult result;
    std::optional<folion::mdx::DictionaryResult> dictionary;
    try {
        // The dictionary is read while the run writes it, as `folion --mdx` reads it; the tap
        // outlives the run that holds it.
        folion::DictionaryAlongside alongside(!choices.titlesOnly);
        folion::ConversionListener& listener = *this;
        auto run = std::make_unique<folion::CConversionRun>(listener, choices.conversion);
        if (choices.buildDictionary) run->SetOutputTap(&alongside);
        result = run->Run(typedPath);
        if (choices.buildDictionary && result.outcome == folion::RunOutcome::Done) {
            emit BuildingDictionary();
            folion::RunDictionary made = folion::DictionaryOfRun(*run, result);
            // The run's lists and caches grow with the tree: the build does without them.
            run.reset();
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
    auto now = std::chrono::steady_clock::now();
    // The first file shows at once, so that even a short run says it is under way.
    if (m_progressShown && now - m_lastProgress < kProgressInterval) return;
    m_progressShown = true;
    m_lastProgress = now;
    emit Progress(progress.files, TotalFiles(progress));
}

void CRunWorker::OnProblem(const folion::Problem& problem) {
    (folion::LosesInput(problem.kind) ? m_lostInput : m_warnings)
        .push_back(folion::DescribeProblem(problem));
}

void CRunWorker::OnProblem(const folion::mdx::BuildProblem& problem) {
    (folion::mdx::LosesData(problem.kind) ? m_lostInput : m_warnings)
        .push_back(folion::DescribeBuildProblem(problem));
}
