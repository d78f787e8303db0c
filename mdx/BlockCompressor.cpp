/*
 * Every submitted block becomes a job at the back of m_blocks, which keeps the order and is used
 * without the lock, so one thread at a time must submit and take. With workers, Submit also shares
 * the job through m_waiting, guarded by m_mutex. Workers may finish out of order, but TakeOldest
 * waits for the front job alone.
 */
#include "mdx/BlockCompressor.h"

#include <algorithm>

#include "mdx/Block.h"
#include "platform/platform.h"

namespace folion::mdx {

namespace {

void Compress(CompressedRecords& block) { block.stored = CompressedBlock(block.plain); }

}  // namespace

BlockCompressor::BlockCompressor(unsigned threads, bool besideCaller) {
    // One a core the process may run on: more would only take turns on them.
    if (threads == 0) threads = platform::usableCores();
    // m_capacity stays 1, and the empty m_workers makes TakeOldest compress.
    if (threads == 1 && !besideCaller) return;
    // Two blocks for each worker: one being compressed, one waiting, so no worker idles while
    // the caller reads the next block's records.
    m_capacity = 2 * threads;
    for (unsigned i = 0; i < threads; ++i)
        m_workers.emplace_back([this] { Work(); });
}

BlockCompressor::~BlockCompressor() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    // Workers drop blocks still waiting, but finish one already begun before join returns.
    m_changed.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
}

void BlockCompressor::Submit(std::string plain) {
    auto job = std::make_shared<Job>();
    job->block.plain = std::move(plain);
    m_blocks.push_back(job);
    if (m_workers.empty()) return;
    {
        std::lock_guard lock(m_mutex);
        m_waiting.push_back(std::move(job));
    }
    m_changed.notify_all();
}

void BlockCompressor::SubmitCompressed(CompressedRecords block) {
    auto job = std::make_shared<Job>();
    job->block = std::move(block);
    // Needs no lock: this job never enters m_waiting, so no worker sees it.
    job->done = true;
    m_blocks.push_back(std::move(job));
}

CompressedRecords BlockCompressor::TakeOldest() {
    // At least one block must be in flight. The job leaves the queue before a failure is thrown,
    // so the next call moves on to the next block.
    std::shared_ptr<Job> job = std::move(m_blocks.front());
    m_blocks.pop_front();
    if (m_workers.empty()) {
        if (!job->done) Compress(job->block);
    } else {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&job] { return job->done; });
        if (job->failure) std::rethrow_exception(job->failure);
    }
    return std::move(job->block);
}

void BlockCompressor::Work() {
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
            if (m_stopping) return;
            job = std::move(m_waiting.front());
            m_waiting.pop_front();
        }
        // An exception leaving a thread's function would end the process, so it travels in the
        // job.
        std::exception_ptr failure;
        try {
            Compress(job->block);
        } catch (...) {
            failure = std::current_exception();
        }
        {
            std::lock_guard lock(m_mutex);
            job->done = true;
            job->failure = failure;
        }
        // Idle workers and TakeOldest share m_changed: waking just one could pick a worker and
        // leave the caller asleep.
        m_changed.notify_all();
    }
}

}  // namespace folion::mdx
