// Compresses whole record blocks on the machine's cores and gives them back in the order they
// came. Each block is compressed alone, so a block's bytes are the same whatever the number of
// threads, and the file does not depend on the machine it was built on.
//
// The caller keeps at most Capacity() blocks in flight, so memory holds a few blocks at a time.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace folion::mdx {

struct CompressedRecords {
    std::string plain;
    std::string stored;  // the whole block: type, adler32 and zlib stream
};

class BlockCompressor {
public:
    // `threads`: how many blocks are compressed at once; 0 for one per core. With one, the
    // blocks are compressed on the calling thread as they are taken, unless `besideCaller`:
    // then on a thread of its own while the caller goes on.
    explicit BlockCompressor(unsigned threads, bool besideCaller = false);
    BlockCompressor(const BlockCompressor&) = delete;
    BlockCompressor& operator=(const BlockCompressor&) = delete;
    ~BlockCompressor();

    std::size_t Capacity() const { return m_capacity; }
    std::size_t InFlight() const { return m_blocks.size(); }
    void Submit(std::string plain);
    // A block compressed already, to be taken in its turn.
    void SubmitCompressed(CompressedRecords block);
    // The oldest block submitted and not yet taken. A failure to compress it is thrown here.
    CompressedRecords TakeOldest();

private:
    struct Job {
        CompressedRecords block;
        bool done = false;
        std::exception_ptr failure;
    };
    void Work();

    std::size_t m_capacity = 1;
    std::deque<std::shared_ptr<Job>> m_blocks;  // submitted, not yet taken: the caller's
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::shared_ptr<Job>> m_waiting;  // not yet picked up by a worker
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};

}  // namespace folion::mdx
