// A file system that fails where a test tells it to, and works as the real one everywhere else:
// a read error in the middle of a page, a disk that fills up at a chosen byte, a rename that
// fails, a file that vanishes between the listing and the opening, a folder that cannot be
// created. Put in place for a scope with platform::ScopedFileSystem.
//
// A fault names the files it hits by the end of their path in Windows form ("\page.html",
// ".part"), as the program sees every path. The dictionary's build calls it from several
// threads at once: its own records are kept under a lock.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace folion::test {

// OS error codes as each side of the OS layer reports them.
struct OsErrors {
#ifdef _WIN32
    static constexpr platform::OsError kNotFound = 2;      // ERROR_FILE_NOT_FOUND
    static constexpr platform::OsError kAccessDenied = 5;  // ERROR_ACCESS_DENIED
    static constexpr platform::OsError kReadOnly = 19;     // ERROR_WRITE_PROTECT
    static constexpr platform::OsError kInputOutput = 30;  // ERROR_READ_FAULT
    static constexpr platform::OsError kDiskFull = 112;    // ERROR_DISK_FULL
#else
    static constexpr platform::OsError kNotFound = ENOENT;
    static constexpr platform::OsError kAccessDenied = EACCES;
    static constexpr platform::OsError kReadOnly = EROFS;
    static constexpr platform::OsError kInputOutput = EIO;
    static constexpr platform::OsError kDiskFull = ENOSPC;
#endif
};

class FaultyFileSystem : public platform::FileSystem {
public:
    using OsError = platform::OsError;

    // Opening fails (a vanished file, a file that cannot be created).
    void FailOpen(std::u16string suffix, OsError error) { m_open.push_back({suffix, error}); }
    void FailCreateFolder(std::u16string suffix, OsError error) {
        m_createFolder.push_back({suffix, error});
    }
    // Renaming to a path with this end fails: every time, or only the first `times` times (an
    // earlier file can then come back under its old name).
    void FailRename(std::u16string suffix, OsError error, int times = -1) {
        m_rename.push_back({suffix, error, 0, times});
    }
    // Reading fails once `bytes` bytes of the file have been delivered.
    void FailReadAfter(std::u16string suffix, std::size_t bytes, OsError error) {
        m_read.push_back({suffix, error, bytes});
    }
    // Writing fails once `bytes` bytes have gone to the file: the bytes before still land.
    void FailWriteAfter(std::u16string suffix, std::size_t bytes, OsError error) {
        m_write.push_back({suffix, error, bytes});
    }

    // How many bytes were read from files whose path has this end.
    std::size_t BytesRead(std::u16string_view suffix) const {
        std::lock_guard lock(m_mutex);
        std::size_t total = 0;
        for (const auto& [path, bytes] : m_bytesRead) {
            if (path.ends_with(suffix)) total += bytes;
        }
        return total;
    }
    // The paths that were opened for writing, in order.
    std::vector<std::u16string> Created() const {
        std::lock_guard lock(m_mutex);
        return m_created;
    }

    OsError createFolder(std::u16string_view path) override {
        if (const Fault* fault = Find(m_createFolder, path)) return fault->error;
        return FileSystem::createFolder(path);
    }

    OsError renameFile(std::u16string_view from, std::u16string_view to) override {
        {
            std::lock_guard lock(m_mutex);
            for (Fault& fault : m_rename) {
                if (!to.ends_with(fault.suffix) || fault.times == 0) continue;
                if (fault.times > 0) --fault.times;
                return fault.error;
            }
        }
        return FileSystem::renameFile(from, to);
    }

    OsError openFile(std::u16string_view path, platform::OpenMode mode,
                     platform::FileHandle& file) override {
        if (const Fault* fault = Find(m_open, path)) {
            file = platform::kNoFile;
            return fault->error;
        }
        OsError error = FileSystem::openFile(path, mode, file);
        std::lock_guard lock(m_mutex);
        if (error == 0) {
            m_openFiles[file] = OpenFile{std::u16string(path), 0};
            if (mode != platform::OpenMode::Read) m_created.emplace_back(path);
        }
        return error;
    }

    OsError readFile(platform::FileHandle file, void* buffer, std::size_t size,
                     std::size_t& got) override {
        std::lock_guard lock(m_mutex);
        OpenFile& open = m_openFiles[file];
        if (const Fault* fault = Find(m_read, open.path)) {
            if (open.bytes >= fault->afterBytes) {
                got = 0;
                return fault->error;
            }
            size = std::min(size, fault->afterBytes - open.bytes);
        }
        OsError error = FileSystem::readFile(file, buffer, size, got);
        open.bytes += got;
        m_bytesRead[open.path] += got;
        return error;
    }

    OsError writeFile(platform::FileHandle file, const void* buffer, std::size_t size) override {
        std::lock_guard lock(m_mutex);
        OpenFile& open = m_openFiles[file];
        if (const Fault* fault = Find(m_write, open.path)) {
            if (open.bytes + size > fault->afterBytes) {
                std::size_t fits = fault->afterBytes - std::min(open.bytes, fault->afterBytes);
                if (fits > 0) FileSystem::writeFile(file, buffer, fits);
                open.bytes += fits;
                return fault->error;
            }
        }
        OsError error = FileSystem::writeFile(file, buffer, size);
        if (error == 0) open.bytes += size;
        return error;
    }

    OsError closeFile(platform::FileHandle file) override {
        {
            std::lock_guard lock(m_mutex);
            m_openFiles.erase(file);
        }
        return FileSystem::closeFile(file);
    }

private:
    struct Fault {
        std::u16string suffix;
        OsError error;
        std::size_t afterBytes = 0;
        int times = -1;  // how many more times it hits; -1: always
    };
    struct OpenFile {
        std::u16string path;
        std::size_t bytes = 0;  // read or written so far
    };

    static const Fault* Find(const std::vector<Fault>& faults, std::u16string_view path) {
        for (const Fault& fault : faults) {
            if (path.ends_with(fault.suffix)) return &fault;
        }
        return nullptr;
    }

    mutable std::mutex m_mutex;
    std::vector<Fault> m_open, m_createFolder, m_rename, m_read, m_write;
    std::map<platform::FileHandle, OpenFile> m_openFiles;
    std::map<std::u16string, std::size_t> m_bytesRead;
    std::vector<std::u16string> m_created;
};

}  // namespace folion::test
