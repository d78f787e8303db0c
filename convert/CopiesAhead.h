// The data files copied ahead of their turn, on a thread of their own, while the run's threads
// convert the pages before them: a copy is the kernel's work and the disk's, which then overlap
// the conversion instead of following it. Each copy's outcome (counted, and told when it failed)
// waits for the file's turn, so that the run counts and tells what one thread would, in the
// same order. The files are copied one at a time, in their order.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "convert/DataCopier.h"

namespace folion {

class CopiesAhead {
public:
    // `files`: the index in the tree of each file the run copies, in the order it copies them.
    CopiesAhead(DataCopier& copier, std::vector<std::size_t> files);
    CopiesAhead(const CopiesAhead&) = delete;
    CopiesAhead& operator=(const CopiesAhead&) = delete;
    // Stops the thread once the copy under way is made.
    ~CopiesAhead();

    // The `turn`th file in its turn: its copy's outcome takes effect, once it is made.
    void TakeTurn(std::size_t turn);

private:
    void CopyAll();

    DataCopier& m_copier;
    std::vector<std::size_t> m_files;
    std::mutex m_mutex;
    std::condition_variable m_copied;
    // Under m_mutex.
    std::vector<std::optional<DataCopier::CopyOutcome>> m_outcomes;
    std::exception_ptr m_failure;
    std::size_t m_failedAt = 0;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace folion
