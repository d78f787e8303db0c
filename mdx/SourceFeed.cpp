#include "mdx/SourceFeed.h"

#include <algorithm>
#include <cstring>

namespace folion::mdx {

namespace {

// How far the reader may fall behind. Small pieces (a byte-order mark) count as whole ones, so
// the bound holds for the number of pieces too.
constexpr std::size_t kMostQueued = 1 << 20;
constexpr std::size_t kSmallestCounted = 1 << 16;
// Pieces read are filled again rather than made anew: fresh memory costs a fault per page.
constexpr std::size_t kSparePieces = 4;

}  // namespace

void SourceFeed::Add(std::string_view bytes) {
    if (bytes.empty()) return;
    std::unique_lock lock(m_mutex);
    m_writable.wait(lock,
                    [this] { return m_readerStopped || m_abandoned || m_queued < kMostQueued; });
    if (m_readerStopped || m_abandoned) return;
    if (m_spare.empty()) {
        m_pieces.emplace_back(bytes);
    } else {
        m_pieces.push_back(std::move(m_spare.back()));
        m_spare.pop_back();
        m_pieces.back().assign(bytes);
    }
    m_queued += std::max(bytes.size(), kSmallestCounted);
    m_bytes += bytes.size();
    bool wake = Readable();
    lock.unlock();
    if (wake) m_readable.notify_one();
}

void SourceFeed::Finish() {
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_readable.notify_all();
}

void SourceFeed::Abandon() {
    {
        std::lock_guard lock(m_mutex);
        m_abandoned = true;
    }
    m_readable.notify_all();
    m_writable.notify_all();
}

void SourceFeed::StopReading() {
    {
        std::lock_guard lock(m_mutex);
        m_readerStopped = true;
        m_pieces.clear();
        m_spare.clear();
        m_queued = 0;
        m_bytes = 0;
    }
    m_writable.notify_all();
}

// Waking the reader for every piece the writer adds costs a switch between threads each time:
// it is woken once it can fill much of its buffer, or once the writer must wait for it.
bool SourceFeed::Readable() const {
    return m_abandoned || m_finished || m_bytes >= m_readerWants || m_queued >= kMostQueued;
}

std::size_t SourceFeed::Read(char* buffer, std::size_t size) {
    std::unique_lock lock(m_mutex);
    m_readerWants = std::clamp<std::size_t>(size, 1, kMostQueued / 4);
    m_readable.wait(lock, [this] { return Readable(); });
    if (m_abandoned) throw FeedAbandoned{};
    std::size_t copied = 0;
    while (copied < size && !m_pieces.empty()) {
        std::string& piece = m_pieces.front();
        std::size_t take = std::min(size - copied, piece.size() - m_used);
        std::memcpy(buffer + copied, piece.data() + m_used, take);
        copied += take;
        m_used += take;
        m_bytes -= take;
        if (m_used == piece.size()) {
            m_queued -= std::max(piece.size(), kSmallestCounted);
            if (m_spare.size() < kSparePieces) m_spare.push_back(std::move(piece));
            m_pieces.pop_front();
            m_used = 0;
        }
    }
    lock.unlock();
    m_writable.notify_one();
    return copied;
}

}  // namespace folion::mdx
