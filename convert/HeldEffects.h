// The effects of a page converted ahead of its turn, on the run's second thread: held, and
// taken effect once every page before it has.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "convert/PageEffects.h"
#include "convert/TitleIndex.h"

namespace folion {

// What one page held.
class HeldPageEffects {
public:
    // What was held takes effect, in the order it came.
    void TakeEffect(PageEffects& run);

private:
    friend class HeldEffects;
    // A problem, or a headword the page gave: the two meet the run in the order they came,
    // since a headword may be reported as a collision.
    struct Event {
        std::optional<Problem> problem;
        WideText headword;
        WideText pagePath;
        std::size_t page;
    };
    std::vector<Event> m_events;
    std::int64_t m_problems = 0;
    ConversionProgress m_progress;
    std::vector<std::size_t> m_usedFiles;
};

class HeldEffects : public PageEffects {
public:
    // `checkForStop` throws RunStopped when the run stops, or no longer wants what is converted
    // ahead. A headword goes to `titles` at once as its page's title, which links from pages
    // converted at the same time lead to; in the page's turn it is given to the run.
    HeldEffects(std::function<void()> checkForStop, TitleIndex& titles)
        : m_checkForStop(std::move(checkForStop)), m_titles(titles) {}

    void Report(Problem problem) override {
        ++m_held.m_problems;
        m_held.m_events.push_back({std::move(problem), {}, {}, 0});
    }
    std::int64_t Reported() const override { return m_held.m_problems; }
    void CheckForStop() override { m_checkForStop(); }
    ConversionProgress& Progress() override { return m_held.m_progress; }
    void GaveHeadword(const WideText& headword, std::size_t page,
                      const WideText& pagePath) override {
        m_titles.NoteTitle(headword, page);
        m_held.m_events.push_back({std::nullopt, headword, pagePath, page});
    }
    void UsedDataFile(std::size_t file) override { m_held.m_usedFiles.push_back(file); }

    // What the page converted last held; from now on, none.
    HeldPageEffects Take() { return std::exchange(m_held, {}); }

private:
    std::function<void()> m_checkForStop;
    TitleIndex& m_titles;
    HeldPageEffects m_held;
};

}  // namespace folion
