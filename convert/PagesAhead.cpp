#include "convert/PagesAhead.h"

#include <chrono>

namespace folion {

namespace {

// How long the run's thread waits for the page of its turn before it asks again whether the
// front end wants the run to stop.
constexpr auto kStopCheckEvery = std::chrono::milliseconds(20);

}  // namespace

PagesAhead::PagesAhead(const SharedRooms& rooms, std::vector<std::size_t> pages, PageEffects& run)
    : m_rooms(rooms),
      m_pages(std::move(pages)),
      m_run(run),
      m_states(std::make_unique<std::atomic<std::uint8_t>[]>(m_pages.size())),
      m_ownAhead(rooms, [&run] { run.CheckForStop(); }),
      m_threadAhead(rooms,
                    [this] {
                        if (m_stop.load(std::memory_order_relaxed)) throw RunStopped{};
                    }),
      m_thread([this] { ConvertAheadOnThread(); }) {}

PagesAhead::~PagesAhead() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void PagesAhead::TakeTurn(std::size_t turn, PageConverter& inTurn, EntrySink& entry) {
    std::size_t index = m_pages[turn];
    for (;;) {
        if (Claim(turn, kOpen, kInTurn) || Claim(turn, kTooBig, kInTurn)) {
            inTurn.ConvertPage(index, m_rooms.tree.PathOf(m_rooms.tree[index]));
            break;
        }
        std::unique_lock lock(m_mutex);
        if (auto found = m_held.find(turn); found != m_held.end()) {
            Held held = std::move(found->second);
            m_held.erase(found);
            m_heldUnits -= held.entry.size();
            lock.unlock();
            entry.Write(held.entry);
            held.effects.TakeEffect(m_run);
            if (held.failure) std::rethrow_exception(held.failure);
            break;
        }
        // The other thread converts the page of this turn: rather than wait, this one converts
        // the next page that neither has taken.
        std::size_t next = NextOpenAhead(turn);
        if (next < m_pages.size() && HasRoomAhead(next)) {
            lock.unlock();
            if (Claim(next, kOpen, kAhead)) ConvertAhead(next, m_ownAhead);
            continue;
        }
        m_changed.wait_for(lock, kStopCheckEvery);
        lock.unlock();
        m_run.CheckForStop();
    }
    {
        std::lock_guard lock(m_mutex);
        m_turn = turn + 1;
    }
    m_changed.notify_all();
}

void PagesAhead::ConvertAheadOnThread() {
    std::size_t claimed = m_pages.size();
    try {
        for (std::size_t turn = 1;; ++turn) {
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this, &turn] {
                    turn = std::max(turn, m_turn + 1);
                    return m_stop || turn >= m_pages.size() || HasRoomAhead(turn);
                });
                if (m_stop || turn >= m_pages.size()) return;
            }
            if (!Claim(turn, kOpen, kAhead)) continue;
            claimed = turn;
            ConvertAhead(turn, m_threadAhead);
            claimed = m_pages.size();
        }
    } catch (const RunStopped&) {
        // The run no longer wants what this thread converts.
    } catch (...) {
        // The thread itself failed (out of memory, say): the page it had taken is left for its
        // turn, and so is every page after it.
        if (claimed < m_pages.size()) {
            std::lock_guard lock(m_mutex);
            m_states[claimed].store(kTooBig);
        }
        m_changed.notify_all();
    }
}

// Converts the `turn`th page into what `ahead` holds, and hands it over for its turn; a page too
// big to hold is left for its turn, to be converted then straight into the output. A failure waits
// for the page's turn too, where one thread would have met it. A stop is not held: it ends the
// thread that meets it.
void PagesAhead::ConvertAhead(std::size_t turn, AheadRooms& ahead) {
    std::size_t index = m_pages[turn];
    Held held;
    bool converted = true;
    try {
        converted = ahead.rooms.pages.ConvertPage(index, m_rooms.tree.PathOf(m_rooms.tree[index]),
                                                  kMostBytesAhead);
    } catch (const RunStopped&) {
        ahead.entry.Take();
        ahead.effects.Take();
        throw;
    } catch (...) {
        held.failure = std::current_exception();
    }
    held.entry = ahead.entry.Take();
    held.effects = ahead.effects.Take();
    {
        std::lock_guard lock(m_mutex);
        if (converted) {
            m_heldUnits += held.entry.size();
            m_held.emplace(turn, std::move(held));
        } else {
            m_states[turn].store(kTooBig);
        }
    }
    m_changed.notify_all();
}

bool PagesAhead::Claim(std::size_t turn, State from, State to) {
    std::uint8_t expected = from;
    return m_states[turn].compare_exchange_strong(expected, to);
}

// Under m_mutex.
bool PagesAhead::HasRoomAhead(std::size_t turn) const {
    return turn < m_turn + kMostPagesAhead && m_heldUnits < kMostHeldUnits;
}

std::size_t PagesAhead::NextOpenAhead(std::size_t after) {
    std::size_t end = std::min(m_pages.size(), after + kMostPagesAhead);
    for (std::size_t turn = after + 1; turn < end; ++turn) {
        if (m_states[turn].load() == kOpen) return turn;
    }
    return m_pages.size();
}

}  // namespace folion
