// A file system whose reads hand out a few bytes at a time, as a pipe or a share may, so that a
// reader meets the end of its buffer anywhere: where the reads end must not show in what it
// reads. Never one byte alone but at the end of a file, which a wide reader takes for a last
// odd byte, as the platform's stream does.
#pragma once

#include <algorithm>
#include <cstddef>

#include "platform/FileSystem.h"

namespace folion::test {

class TricklingFileSystem : public platform::FileSystem {
public:
    // The reads take turns at 2, 3, ... `most` bytes.
    explicit TricklingFileSystem(std::size_t most = 9) : m_most(std::max<std::size_t>(most, 2)) {}

    platform::OsError readFile(platform::FileHandle file, void* buffer, std::size_t size,
                               std::size_t& got) override {
        m_next = m_next >= m_most ? 2 : std::max<std::size_t>(m_next + 1, 2);
        return FileSystem::readFile(file, buffer, std::min(size, m_next), got);
    }

private:
    std::size_t m_most;
    std::size_t m_next = 0;
};

}  // namespace folion::test
