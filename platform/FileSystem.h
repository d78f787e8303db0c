// The file system as Folion's conversion sees it: the file and folder verbs of the OS layer behind
// one replaceable interface, as ninja's DiskInterface and leveldb's Env are.
//
// Every method forwards to the operating system (platform.h). A test wraps it by deriving from
// it, overriding the verbs it wants to fail and calling the base for the rest, and puts the
// wrapper in place for a scope: so a read can fail in the middle of a page, a rename can fail,
// a file can vanish between the listing and the opening, and a disk can fill up at a chosen
// byte, without root rights or special mounts.
#pragma once

#include "platform/platform.h"

namespace folion::platform {

class FileSystem {
public:
    virtual ~FileSystem() = default;

    virtual OsError fileInfo(std::u16string_view path, FileInfo& info);
    virtual OsError listFolder(std::u16string_view folder, std::vector<FolderEntry>& entries);
    virtual OsError createFolder(std::u16string_view path);
    virtual OsError copyFile(std::u16string_view from, std::u16string_view to);
    virtual OsError renameFile(std::u16string_view from, std::u16string_view to);
    virtual OsError removeFile(std::u16string_view path);
    virtual OsError lockFolder(std::u16string_view folder, FolderLock& lock);
    virtual void unlockFolder(FolderLock lock);

    virtual OsError openFile(std::u16string_view path, OpenMode mode, FileHandle& file);
    virtual OsError readFile(FileHandle file, void* buffer, std::size_t size, std::size_t& got);
    virtual OsError writeFile(FileHandle file, const void* buffer, std::size_t size);
    virtual OsError seekFile(FileHandle file, std::int64_t offset);
    virtual OsError fileSize(FileHandle file, std::int64_t& size);
    virtual OsError closeFile(FileHandle file);
};

// The file system in use: the operating system's, unless a ScopedFileSystem has put another one
// in place.
FileSystem& fileSystem();

// Puts `replacement` in place of the file system in use until the end of the scope. For tests:
// one at a time, set up and torn down while no run is under way.
class ScopedFileSystem {
public:
    explicit ScopedFileSystem(FileSystem& replacement);
    ScopedFileSystem(const ScopedFileSystem&) = delete;
    ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;
    ~ScopedFileSystem();

private:
    FileSystem* m_previous;
};

}  // namespace folion::platform
