// The lock on a run's output folder (mdxData). A run holds it from before it touches the folder
// until it is over, so that a second run that would write into the same folder (the same source
// twice, or two sibling sources) is refused at once instead of mixing its output in; a front end
// whose own steps follow the run there (the keys written into the text, the dictionary built
// beside it) takes it over from the run and holds it until they are done too. Whoever holds it
// may remove what runs and builds that died left in the folder: none of them is alive.
#pragma once

#include "platform/platform.h"
#include "text/WideText.h"

namespace folion {

class OutputFolderLock {
public:
    OutputFolderLock() = default;
    OutputFolderLock(OutputFolderLock&& other) noexcept;
    OutputFolderLock& operator=(OutputFolderLock&& other) noexcept;
    OutputFolderLock(const OutputFolderLock&) = delete;
    OutputFolderLock& operator=(const OutputFolderLock&) = delete;
    ~OutputFolderLock() { Release(); }

    // Fails with an error of the kind Busy when another run holds the folder.
    platform::OsError Take(const WideText& folder);
    void Release();
    bool IsHeld() const { return m_lock != platform::kNoLock; }

private:
    platform::FolderLock m_lock = platform::kNoLock;
};

}  // namespace folion
