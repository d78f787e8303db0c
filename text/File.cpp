/*
 * Implements file access in two layers over the platform's file system: CFile passes each read and
 * write straight through, and CStdioFile puts a BufferedStream between. Opening reports failure by
 * its return value, while the other operations turn platform errors into a CFileException through
 * Fail(). The base class owns the handle, so CStdioFile has to flush its stream before the handle
 * is closed or replaced.
 */
#include "text/File.h"

#include <algorithm>

#include "platform/FileSystem.h"
#include "text/Exceptions.h"

namespace folion {

namespace {

platform::OpenMode openModeOf(unsigned flags) {
    // The order of the tests matters: modeCreateNew wins over the other flags. modeCreate with
    // modeWrite gives CreateWrite, modeCreate without it gives CreateReadWrite, and modeWrite
    // without modeCreate gives ReadWrite.
    if ((flags & CFile::modeCreateNew) != 0) return platform::OpenMode::CreateNew;
    bool write = (flags & (CFile::modeWrite | CFile::modeReadWrite)) != 0;
    bool read = (flags & CFile::modeWrite) == 0;
    if ((flags & CFile::modeCreate) != 0)
        return read ? platform::OpenMode::CreateReadWrite : platform::OpenMode::CreateWrite;
    return write ? platform::OpenMode::ReadWrite : platform::OpenMode::Read;
}

}  // namespace

CFile::~CFile() { CloseHandle(); }

// Always throws. The exception carries the full path, worked out from the stored name at the time
// of the failure.
void CFile::Fail(int cause, platform::OsError error) const {
    throw CFileException(cause, error, WideText(platform::fullPath(m_strFileName.view())));
}

bool CFile::OpenHandle(const WideText& path, unsigned flags) {
    // An object holds one file at a time, so the old one is closed even if the new one then fails
    // to open. The new name and the error code are kept in either case.
    CloseHandle();
    m_strFileName = path;
    m_openError = platform::fileSystem().openFile(path.view(), openModeOf(flags), m_hFile);
    return m_openError == 0;
}

// The result of closing is ignored, which suits the destructor and reopening; Close() is the
// variant that reports it. Calling this twice does no harm, as the handle is reset.
void CFile::CloseHandle() {
    if (IsOpen()) platform::fileSystem().closeFile(m_hFile);
    m_hFile = platform::kNoFile;
}

bool CFile::Open(const WideText& path, unsigned flags) { return OpenHandle(path, flags); }

std::uint64_t CFile::GetLength() const {
    std::int64_t size = 0;
    if (platform::OsError error = platform::fileSystem().fileSize(m_hFile, size))
        Fail(CFileException::genericException, error);
    return static_cast<std::uint64_t>(size);
}

unsigned CFile::Read(void* buffer, unsigned count) {
    std::size_t got = 0;
    if (platform::OsError error = platform::fileSystem().readFile(m_hFile, buffer, count, got))
        Fail(CFileException::genericException, error);
    return static_cast<unsigned>(got);
}

void CFile::Write(const void* buffer, unsigned count) {
    // Any write failure is given the cause diskFull; the platform's error code tells the real
    // reason.
    if (platform::OsError error = platform::fileSystem().writeFile(m_hFile, buffer, count))
        Fail(CFileException::diskFull, error);
}

// CFile holds no bytes back, so there is nothing to send.
void CFile::Flush() {}

void CFile::Close() {
    if (!IsOpen()) return;
    platform::OsError error = platform::fileSystem().closeFile(m_hFile);
    // Reset before Fail() throws, so that the destructor does not close the same handle again.
    m_hFile = platform::kNoFile;
    if (error != 0) Fail(CFileException::diskFull, error);
}

// ---- CStdioFile --------------------------------------------------------------------------------

CStdioFile::~CStdioFile() {
    // Runs before the base destructor closes the handle, so pending bytes still reach the file. An
    // error is dropped here; call Close() to learn of it.
    if (IsOpen()) m_stream.flush();
}

bool CStdioFile::Open(const WideText& path, unsigned flags) {
    // The pending bytes belong to the old file and must go out before OpenHandle() closes it.
    if (IsOpen()) m_stream.flush();
    if (!OpenHandle(path, flags)) return false;
    // modeReadWrite also gives a stream for writing, since the stream works in one direction only.
    bool forWriting = (flags & (modeWrite | modeReadWrite)) != 0;
    m_stream.attach(m_hFile, (flags & typeBinary) == 0, forWriting);
    return true;
}

std::uint64_t CStdioFile::GetPosition() const {
    return static_cast<std::uint64_t>(m_stream.position());
}

std::uint64_t CStdioFile::GetLength() const {
    std::uint64_t length = CFile::GetLength();
    // Bytes still in the buffer belong to the file already.
    return std::max(length, GetPosition());
}

unsigned CStdioFile::Read(void* buffer, unsigned count) {
    std::size_t got = m_stream.read(buffer, count);
    // A short count alone is just the end of the file. The error is cleared before throwing
    // because the stream refuses to read while one is set.
    if (got < count && m_stream.error() != 0) {
        platform::OsError error = m_stream.error();
        m_stream.clearError();
        Fail(CFileException::genericException, error);
    }
    return static_cast<unsigned>(got);
}

void CStdioFile::Write(const void* buffer, unsigned count) {
    m_stream.write(buffer, count);
    // The error may concern bytes from earlier calls, since a write reaches the file only when the
    // buffer is full. It is not cleared, so later writes throw too.
    if (m_stream.error() != 0) Fail(CFileException::diskFull, m_stream.error());
}

void CStdioFile::Flush() {
    if (!IsOpen()) return;
    if (platform::OsError error = m_stream.flush()) Fail(CFileException::diskFull, error);
}

void CStdioFile::Close() {
    if (!IsOpen()) return;
    // Flushing needs the handle open, so it comes first. The file is closed and the handle reset
    // even if the flush failed, and only then is the first of the two errors thrown.
    platform::OsError error = m_stream.flush();
    m_stream.detach();
    platform::OsError closeError = platform::fileSystem().closeFile(m_hFile);
    m_hFile = platform::kNoFile;
    if (error == 0) error = closeError;
    if (error != 0) Fail(CFileException::diskFull, error);
}

}  // namespace folion
