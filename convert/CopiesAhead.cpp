/*
 * One thread fills a slot per file under the mutex; TakeTurn waits for its slot, then passes the
 * outcome to the copier on the caller's thread.
 */
#include "convert/CopiesAhead.h"

namespace folion {

// m_failedAt starts at the number of files, past every turn: no failure yet. The thread is
// declared last, so it starts once the other members are built.
CopiesAhead::CopiesAhead(DataCopier& copier, std::vector<std::size_t> files)
    : m_copier(copier),
      m_files(std::move(files)),
      m_outcomes(m_files.size()),
      m_failedAt(m_files.size()),
      m_thread([this] { CopyAll(); }) {}

CopiesAhead::~CopiesAhead() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_thread.join();
}

void CopiesAhead::TakeTurn(std::size_t turn) {
    std::unique_lock lock(m_mutex);
    // After a failure at turn 3, turns 0 to 2 still find their outcomes; turn 3 and later ones
    // wake and rethrow.
    m_copied.wait(lock, [this, turn] { return m_outcomes[turn] || turn >= m_failedAt; });
    // A failure of the thread itself (out of memory, say) is the run's, in its file's turn.
    if (!m_outcomes[turn]) std::rethrow_exception(m_failure);
    DataCopier::CopyOutcome outcome = *m_outcomes[turn];
    lock.unlock();
    m_copier.TakeOutcome(m_files[turn], outcome);
}

void CopiesAhead::CopyAll() {
    for (std::size_t turn = 0; turn < m_files.size(); ++turn) {
        try {
            {
                std::lock_guard lock(m_mutex);
                if (m_stop) return;
            }
            DataCopier::CopyOutcome outcome = m_copier.Copy(m_files[turn]);
            std::lock_guard lock(m_mutex);
            m_outcomes[turn] = outcome;
        } catch (...) {
            std::lock_guard lock(m_mutex);
            m_failure = std::current_exception();
            m_failedAt = turn;
            m_copied.notify_all();
            return;
        }
        m_copied.notify_all();
    }
}

}  // namespace folion
