// What the rooms of a run tell its front end, all through one place: each problem, counted by
// kind and handed to the listener; the progress, which each room adds its counts to; and the
// front end's request to stop, which is heard only while the run is under way. An encoding that
// pages declare and the platform lacks is told once, with the first page that declares it: every
// other page that does is read the same way.
#pragma once

#include <set>

#include "convert/ConversionListener.h"
#include "text/WideText.h"

namespace folion {

// Unwinds a run when the front end asks it to stop.
struct RunStopped {};

class RunReporter {
public:
    explicit RunReporter(ConversionListener& listener) : m_listener(listener) {}

    void Report(Problem problem);
    ConversionProgress& Progress() { return m_progress; }
    void ShowProgress() { m_listener.OnProgress(m_progress); }
    const ProblemCounts& Problems() const { return m_problems; }

    // Throws RunStopped when the front end asks the run to stop, until RunIsOver.
    void CheckForStop();
    // What is read from now on (the title of the source folder's index page) is read whole:
    // nothing above the run could catch the stop.
    void RunIsOver() { m_underWay = false; }

private:
    ConversionListener& m_listener;
    ConversionProgress m_progress;
    ProblemCounts m_problems{};
    std::set<WideText> m_lackedEncodings;
    bool m_underWay = true;
};

}  // namespace folion
