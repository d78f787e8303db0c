// The bytes of a source text handed from the thread that writes it to a build that reads it on
// another thread at the same time. The writer waits while the reader is a few pieces behind,
// so memory holds only those pieces, however long the text.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "mdx/SourceText.h"

namespace folion::mdx {

// Thrown to the reader of a feed that was abandoned: the text will never be complete.
struct FeedAbandoned {};

class SourceFeed : public TextBytes {
public:
    // The writer's side. Add copies the bytes; once the reader has stopped, they are dropped.
    void Add(std::string_view bytes);
    // The text is complete: the reader gets its end once it has read the rest.
    void Finish();
    // The text will never be complete: a waiting reader, and any later read, throws
    // FeedAbandoned.
    void Abandon();

    // The reader's side: blocks until bytes or the end come.
    std::size_t Read(char* buffer, std::size_t size) override;
    // The reader will read no more: the writer need not wait for it.
    void StopReading();

private:
    bool Readable() const;

    std::mutex m_mutex;
    std::condition_variable m_readable;  // the reader waits here
    std::condition_variable m_writable;  // the writer waits here
    std::deque<std::string> m_pieces;
    std::vector<std::string> m_spare;  // pieces read, to be filled again
    std::size_t m_queued = 0;          // bytes in m_pieces, small pieces counted whole
    std::size_t m_bytes = 0;           // bytes in m_pieces not yet read
    std::size_t m_readerWants = 1;     // bytes that are worth waking the reader for
    std::size_t m_used = 0;            // bytes of the first piece already read
    bool m_finished = false;
    bool m_abandoned = false;
    bool m_readerStopped = false;
};

}  // namespace folion::mdx
