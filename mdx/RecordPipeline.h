// Reads the records of a dictionary file on a second thread while the calling thread
// compresses them. Reading (and, for a source text, turning each body into its record) takes
// about as long as compressing, so a build takes about half the time on two cores.
//
// The records pass through a short queue of pieces of about a megabyte, so memory stays the
// same whatever the size of the records.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mdx/Block.h"
#include "mdx/DictionaryFile.h"

namespace folion::mdx {

class RecordPipeline : private RecordSink {
public:
    // Starts reading the records of `keys`, in their order, but for those that the source has
    // compressed already.
    RecordPipeline(const std::vector<KeyEntry>& keys, RecordSource& records);
    RecordPipeline(const RecordPipeline&) = delete;
    RecordPipeline& operator=(const RecordPipeline&) = delete;
    // Stops the reading thread, wherever it is.
    ~RecordPipeline() override;

    // Adds the next `size` bytes of the records to the block. A failure of the reading thread
    // is thrown here.
    void MoveInto(StreamingBlock& block, std::uint64_t size);
    // Appends the next `size` bytes of the records to `out`.
    void MoveInto(std::string& out, std::uint64_t size);

private:
    template <typename Consume>
    void Take(std::uint64_t size, Consume consume);
    void Read();
    void Add(std::string_view bytes) override;
    void Push();

    const std::vector<KeyEntry>& m_keys;
    RecordSource& m_records;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::string> m_queue;
    std::vector<std::string> m_spare;  // pieces taken, for the reading thread to fill again
    bool m_done = false;
    bool m_cancelled = false;
    std::exception_ptr m_failure;

    std::string m_filling;       // the reading thread's piece
    std::uint64_t m_pushed = 0;  // bytes queued so far
    std::string m_piece;         // the compressing thread's piece
    std::size_t m_used = 0;
    std::thread m_reader;
};

}  // namespace folion::mdx
