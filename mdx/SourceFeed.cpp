#include "mdx/SourceFeed.h"

#include <algorithm>
#include <cstring>

namespace folion::mdx {

namespace {

// How far the reader may fall behind. Small pieces (a byte-order mark) count as whole ones, so
// the bound holds for the number of pieces too.
constexpr std::size_t kMostQueued = 1 << 20;
constexpr std::size_t kSmallestCounted = 1 << 16;

}  // namespace

void SourceFeed::Add(std::string_view bytes) {
    if (bytes.empty()) return;
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock,
                   [this] { return m_readerStopped || m_abandoned || m_queued < kMostQueued; });
    if (m_readerStopped || m_abandoned) return;
    m_pieces.emplace_back(bytes);
    m_queued += std::max(bytes.size(), kSmallestCounted);
    lock.unlock();
    m_changed.notify_all();
}

void SourceFeed::Finish() {
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_changed.notify_all();
}

void SourceFeed::Abandon() {
    {
        std::lock_guard lock(m_mutex);
        m_abandoned = true;
    }
    m_changed.notify_all();
}

void SourceFeed::StopReading() {
    {
        std::lock_guard lock(m_mutex);
        m_readerStopped = true;
        m_pieces.clear();
        m_queued = 0;
    }
    m_changed.notify_all();
}

std::size_t SourceFeed::Read(char* buffer, std::size_t size) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_abandoned || m_finished || !m_pieces.empty(); });
    if (m_abandoned) throw FeedAbandoned{};
    std::size_t copied = 0;
    while (copied < size && !m_pieces.empty()) {
        const std::string& piece = m_pieces.front();
        std::size_t take = std::min(size - copied, piece.size() - m_used);
        std::memcpy(buffer + copied, piece.data() + m_used, take);
        copied += take;
        m_used += take;
        if (m_used == piece.size()) {
            m_queued -= std::max(piece.size(), kSmallestCounted);
            m_pieces.pop_front();
            m_used = 0;
        }
    }
    lock.unlock();
    m_changed.notify_all();
    return copied;
}

}  // namespace folion::mdx
