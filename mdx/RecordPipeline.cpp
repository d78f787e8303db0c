/*
 * Hands record bytes from a reading thread to the calling thread through a bounded queue. The
 * source calls Add(), which fills m_filling until Push() queues it; MoveInto() drains the pieces
 * through Take(), which returns used ones by way of m_spare. One mutex and one condition variable
 * serve both directions, while m_filling and m_pushed belong to the reader and m_piece and m_used
 * to the caller.
 */
#include "mdx/RecordPipeline.h"

#include <stdexcept>

namespace folion::mdx {

namespace {

// Small pieces: every page of memory the pipeline touches for the first time costs a fault.
constexpr std::size_t kPieceSize = 1 << 18;
// When this many pieces wait, the reader blocks until Take() removes one.
constexpr std::size_t kQueuedPieces = 4;

// Unwinds the reading thread when the pipeline is dropped.
struct Cancelled {};

}  // namespace

RecordPipeline::RecordPipeline(const std::vector<KeyEntry>& keys, RecordSource& records)
    : m_keys(keys), m_records(records), m_reader([this] { Read(); }) {}

// The reader notices the flag in Push(), so the join may last until the source has filled its
// current piece.
RecordPipeline::~RecordPipeline() {
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
    }
    m_changed.notify_all();
    m_reader.join();
}

void RecordPipeline::Read() {
    try {
        for (const KeyEntry& entry : m_keys) {
            // Nothing is queued for such an entry, so the caller must not ask for its bytes.
            if (m_records.HasStoredBlock(entry)) continue;
            std::size_t before = m_filling.size();
            std::uint64_t pushedBefore = m_pushed;
            m_records.AddRecord(entry, *this);
            // Holds across a push: with 200,000 bytes in the piece, a record of 100,000 pushes all
            // 300,000 and leaves 0, and 300,000 + 0 - 200,000 is 100,000.
            if (m_pushed - pushedBefore + m_filling.size() - before != entry.recordSize)
                throw std::logic_error("a record source gave the wrong number of bytes");
        }
        Push();
    } catch (const Cancelled&) {
    } catch (...) {
        std::lock_guard lock(m_mutex);
        m_failure = std::current_exception();
    }
    {
        // Set however the reading ended, or Take() would wait forever on an empty queue.
        std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_changed.notify_all();
}

void RecordPipeline::Add(std::string_view bytes) {
    m_filling.append(bytes);
    if (m_filling.size() >= kPieceSize) Push();
}

void RecordPipeline::Push() {
    if (m_filling.empty()) return;
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_cancelled || m_queue.size() < kQueuedPieces; });
    if (m_cancelled) throw Cancelled{};
    m_pushed += m_filling.size();
    m_queue.push_back(std::move(m_filling));
    // Pieces go round: a fresh megabyte for each would be new pages for the system to clear.
    if (m_spare.empty()) {
        m_filling = std::string();
        m_filling.reserve(kPieceSize);
    } else {
        m_filling = std::move(m_spare.back());
        m_spare.pop_back();
    }
    lock.unlock();
    m_changed.notify_all();
}

void RecordPipeline::MoveInto(StreamingBlock& block, std::uint64_t size) {
    Take(size, [&block](std::string_view bytes) { block.Add(bytes); });
}

void RecordPipeline::MoveInto(std::string& out, std::uint64_t size) {
    Take(size, [&out](std::string_view bytes) { out.append(bytes); });
}

template <typename Consume>
void RecordPipeline::Take(std::uint64_t size, Consume consume) {
    while (size > 0) {
        if (m_used == m_piece.size()) {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_done || !m_queue.empty(); });
            // Pieces queued before a failure are still handed out; it surfaces once they run out.
            if (m_queue.empty()) {
                if (m_failure) std::rethrow_exception(m_failure);
                throw std::logic_error("the records ended early");
            }
            // Clearing keeps the string's memory for the reader to fill again.
            m_piece.clear();
            m_spare.push_back(std::move(m_piece));
            m_piece = std::move(m_queue.front());
            m_queue.pop_front();
            m_used = 0;
            lock.unlock();
            m_changed.notify_all();
        }
        // A request may span pieces: 300,000 bytes with 262,144 left take those first, then 37,856
        // from the next.
        std::size_t take =
            static_cast<std::size_t>(std::min<std::uint64_t>(size, m_piece.size() - m_used));
        consume(std::string_view(m_piece).substr(m_used, take));
        m_used += take;
        size -= take;
    }
}

}  // namespace folion::mdx
