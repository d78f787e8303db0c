/*
 * Owns at most one folder lock, with kNoLock standing for none; moving hands the lock on and
 * empties the source, so that it is released once.
 */
#include "convert/OutputFolderLock.h"

#include <utility>

#include "platform/FileSystem.h"

namespace folion {

OutputFolderLock::OutputFolderLock(OutputFolderLock&& other) noexcept
    : m_lock(std::exchange(other.m_lock, platform::kNoLock)) {}

OutputFolderLock& OutputFolderLock::operator=(OutputFolderLock&& other) noexcept {
    // Without this test a self-move would release the lock it should keep.
    if (this != &other) {
        Release();
        m_lock = std::exchange(other.m_lock, platform::kNoLock);
    }
    return *this;
}

platform::OsError OutputFolderLock::Take(const WideText& folder) {
    // Gives up a lock already held, whose handle would otherwise be overwritten and lost.
    Release();
    return platform::fileSystem().lockFolder(folder.view(), m_lock);
}

void OutputFolderLock::Release() {
    if (m_lock == platform::kNoLock) return;
    platform::fileSystem().unlockFolder(m_lock);
    m_lock = platform::kNoLock;
}

}  // namespace folion
