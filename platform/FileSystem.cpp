/*
 * Passes file verbs on to the OS layer's free functions and keeps the process-wide pointer to the
 * FileSystem in use. Callers that go through fileSystem() reach a replacement's overrides by
 * virtual dispatch. ScopedFileSystem swaps that pointer and later puts the earlier one back.
 */
#include "platform/FileSystem.h"

#include <atomic>

namespace folion::platform {

namespace {

FileSystem g_operatingSystem;
// Atomic, so threads can load it during a swap; it owns nothing, so a replacement must outlive its
// use.
std::atomic<FileSystem*> g_inUse{&g_operatingSystem};

}  // namespace

OsError FileSystem::fileInfo(std::u16string_view path, FileInfo& info) {
    // Without the platform:: prefix the name would find this member first, and the call would
    // recurse without end.
    return platform::fileInfo(path, info);
}

OsError FileSystem::listFolder(std::u16string_view folder, std::vector<FolderEntry>& entries) {
    return platform::listFolder(folder, entries);
}

OsError FileSystem::createFolder(std::u16string_view path) { return platform::createFolder(path); }

OsError FileSystem::copyFile(std::u16string_view from, std::u16string_view to) {
    return platform::copyFile(from, to);
}

OsError FileSystem::renameFile(std::u16string_view from, std::u16string_view to) {
    return platform::renameFile(from, to);
}

OsError FileSystem::removeFile(std::u16string_view path) { return platform::removeFile(path); }

OsError FileSystem::lockFolder(std::u16string_view folder, FolderLock& lock) {
    return platform::lockFolder(folder, lock);
}

void FileSystem::unlockFolder(FolderLock lock) { platform::unlockFolder(lock); }

OsError FileSystem::openFile(std::u16string_view path, OpenMode mode, FileHandle& file) {
    return platform::openFile(path, mode, file);
}

OsError FileSystem::readFile(FileHandle file, void* buffer, std::size_t size, std::size_t& got) {
    return platform::readFile(file, buffer, size, got);
}

OsError FileSystem::writeFile(FileHandle file, const void* buffer, std::size_t size) {
    return platform::writeFile(file, buffer, size);
}

OsError FileSystem::seekFile(FileHandle file, std::int64_t offset) {
    return platform::seekFile(file, offset);
}

OsError FileSystem::fileSize(FileHandle file, std::int64_t& size) {
    return platform::fileSize(file, size);
}

OsError FileSystem::closeFile(FileHandle file) { return platform::closeFile(file); }

FileSystem& fileSystem() { return *g_inUse.load(); }

ScopedFileSystem::ScopedFileSystem(FileSystem& replacement)
    : m_previous(g_inUse.exchange(&replacement)) {}

// Nested scopes must end in reverse order: if A starts before B but ends first, B's end puts A's
// replacement back.
ScopedFileSystem::~ScopedFileSystem() { g_inUse.store(m_previous); }

}  // namespace folion::platform
