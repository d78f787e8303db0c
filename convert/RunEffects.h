// The effects of a page converted in its turn: at once, on the run's own thread.
#pragma once

#include "convert/PageEffects.h"
#include "convert/RunReporter.h"
#include "convert/SourceTree.h"
#include "convert/TitleIndex.h"

namespace folion {

// Passes each effect of a page straight on to the run's shared reporter, title index and source
// tree, holding none back. It keeps references to these three, so they must outlive it; its own
// state is just the count of reported problems.
class RunEffects : public PageEffects {
public:
    RunEffects(RunReporter& reporter, TitleIndex& titles, SourceTree& tree)
        : m_reporter(reporter), m_titles(titles), m_tree(tree) {}

    void Report(Problem problem) override {
        // Counts every call, even a repeated missing encoding that RunReporter drops without
        // telling the listener.
        ++m_reported;
        m_reporter.Report(std::move(problem));
    }
    std::int64_t Reported() const override { return m_reported; }
    void CheckForStop() override { m_reporter.CheckForStop(); }
    ConversionProgress& Progress() override { return m_reporter.Progress(); }
    void GaveHeadword(const WideText& headword, std::size_t page,
                      const WideText& pagePath) override {
        m_titles.AddHeadword(headword, page, pagePath);
    }
    void UsedDataFile(std::size_t file) override { m_tree[file].isUsed = true; }

private:
    RunReporter& m_reporter;
    TitleIndex& m_titles;
    SourceTree& m_tree;
    std::int64_t m_reported = 0;
};

}  // namespace folion
