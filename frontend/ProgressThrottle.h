// How often a front end shows a run's progress: often enough to look alive, seldom enough to
// cost nothing, and the first time at once, so that even a short run says it is under way.
#pragma once

#include <chrono>

namespace folion {

class ProgressThrottle {
public:
    // A window's bar moves smoothly at a shorter interval than a console line needs.
    explicit ProgressThrottle(std::chrono::milliseconds interval = std::chrono::milliseconds(100))
        : m_interval(interval) {}

    // True when the progress is to be shown now; it then counts as shown.
    bool Due() {
        auto now = std::chrono::steady_clock::now();
        if (m_shown && now - m_last < m_interval) return false;
        m_shown = true;
        m_last = now;
        return true;
    }
    // The next progress shows at once, as the first of a new run.
    void Reset() { m_shown = false; }

private:
    std::chrono::milliseconds m_interval;
    bool m_shown = false;
    std::chrono::steady_clock::time_point m_last;
};

}  // namespace folion
