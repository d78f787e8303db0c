// The run's second thread: it converts the pages ahead of their turn while the run's own thread
// writes, copies and converts the files before them, so that a run takes both cores. A page
// converted ahead holds its entry and its effects (HeldEffects) until its turn, when the run's
// thread writes the entry and lets the effects take place: the output, the problems and their
// order are exactly what one thread makes. The run's thread, while the page of its turn is being
// converted ahead, converts the next one ahead itself rather than wait.
//
// Only pages of up to kMostBytesAhead are converted ahead, and at most kMostHeldUnits of entries
// are held at once: a page saved on one long line is converted in its turn, straight into the
// output, as it is by one thread. A stop is noticed at the next line of either thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "convert/EntrySink.h"
#include "convert/HeldEffects.h"
#include "convert/PageConverter.h"
#include "convert/PageEffects.h"
#include "convert/PageRooms.h"

namespace folion {

class PagesAhead {
public:
    static constexpr std::uint64_t kMostBytesAhead = 1 << 20;
    static constexpr std::size_t kMostHeldUnits = 1 << 20;
    static constexpr std::size_t kMostPagesAhead = 64;

    // `pages`: the index in the tree of each page the run converts, in the order it converts
    // them. `run` takes the effects of each page in its turn and tells the thread to stop.
    PagesAhead(const SharedRooms& rooms, std::vector<std::size_t> pages, PageEffects& run);
    PagesAhead(const PagesAhead&) = delete;
    PagesAhead& operator=(const PagesAhead&) = delete;
    // Stops the thread; what it held is dropped.
    ~PagesAhead();

    // The `turn`th page in its turn: its entry goes to `entry` and its effects take place on the
    // run, from what was converted ahead, or converted now by `inTurn`.
    void TakeTurn(std::size_t turn, PageConverter& inTurn, EntrySink& entry);

private:
    enum State : std::uint8_t { kOpen, kAhead, kInTurn, kTooBig };
    struct Held {
        std::u16string entry;
        HeldPageEffects effects;
        std::exception_ptr failure;
    };
    // The rooms that convert a page ahead, into what is held.
    struct AheadRooms {
        AheadRooms(const SharedRooms& run, std::function<void()> checkForStop)
            : effects(std::move(checkForStop), run.titles), rooms(run, entry, effects) {}
        HeldEntry entry;
        HeldEffects effects;
        PageRooms rooms;
    };

    void ConvertAheadOnThread();
    void ConvertAhead(std::size_t turn, AheadRooms& rooms);
    bool Claim(std::size_t turn, State from, State to);
    bool HasRoomAhead(std::size_t turn) const;
    std::size_t NextOpenAhead(std::size_t after);

    const SharedRooms& m_rooms;
    std::vector<std::size_t> m_pages;
    PageEffects& m_run;
    std::unique_ptr<std::atomic<std::uint8_t>[]> m_states;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Under m_mutex: the page whose turn it is, what is held and how much, and whether to stop.
    std::size_t m_turn = 0;
    std::map<std::size_t, Held> m_held;
    std::size_t m_heldUnits = 0;
    std::atomic<bool> m_stop = false;

    AheadRooms m_ownAhead;  // the run's thread's, while it waits for its turn
    AheadRooms m_threadAhead;
    std::thread m_thread;
};

}  // namespace folion
