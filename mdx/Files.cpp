/*
 * Puts buffered writing, plain reading and cleanup of the build's files on the platform file
 * system. Output collects in m_buffer and reaches the disk through Flush(); m_written counts the
 * bytes already there, so the two together give the end of the file that Offset() and PatchAt()
 * work from. An OutputFile must be finished with Close(), since its destructor drops what is still
 * buffered. A failed open for reading goes back to the caller, while later read, seek and write
 * errors throw.
 */
#include "mdx/Files.h"

#include "platform/FileSystem.h"

namespace folion::mdx {

namespace {

constexpr std::size_t kWriteBuffer = 1 << 20;

}  // namespace

void FailWith(BuildProblemKind kind, const WideText& path, platform::OsError error) {
    BuildProblem problem{kind};
    problem.path = path;
    problem.error = error;
    throw BuildFailure{problem};
}

OutputFile::OutputFile(WideText path) : m_path(std::move(path)) {
    if (platform::OsError error = platform::fileSystem().openFile(
            m_path.view(), platform::OpenMode::CreateWrite, m_file)) {
        m_file = platform::kNoFile;
        FailWith(BuildProblemKind::WriteFailed, m_path, error);
    }
    m_buffer.reserve(kWriteBuffer);
}

OutputFile::~OutputFile() {
    if (m_file != platform::kNoFile) platform::fileSystem().closeFile(m_file);
}

void OutputFile::Write(std::string_view bytes) {
    // Keeps the bytes in order: with 1,048,000 buffered and 1,000 more coming, the sum passes
    // 1,048,576, so the old ones go out first.
    if (m_buffer.size() + bytes.size() > kWriteBuffer) Flush();
    // The buffer is empty by now, so a chunk written directly cannot overtake earlier bytes.
    if (bytes.size() >= kWriteBuffer) {
        if (platform::OsError error =
                platform::fileSystem().writeFile(m_file, bytes.data(), bytes.size()))
            FailWith(BuildProblemKind::WriteFailed, m_path, error);
        m_written += bytes.size();
        return;
    }
    m_buffer.append(bytes);
}

void OutputFile::Flush() {
    if (m_buffer.empty()) return;
    if (platform::OsError error =
            platform::fileSystem().writeFile(m_file, m_buffer.data(), m_buffer.size()))
        FailWith(BuildProblemKind::WriteFailed, m_path, error);
    m_written += m_buffer.size();
    m_buffer.clear();
}

// Flush() and Write() write wherever the file position stands, so a patch on disk must put it back
// to m_written. With m_written at 1,048,576, offset 1,048,580 is index 4 of the buffer and needs
// no disk access.
void OutputFile::PatchAt(std::uint64_t offset, std::string_view bytes) {
    if (offset >= m_written) {
        // Still in the buffer.
        m_buffer.replace(static_cast<std::size_t>(offset - m_written), bytes.size(), bytes);
        return;
    }
    // A patch may start on disk and run on into buffered bytes.
    Flush();
    platform::OsError error =
        platform::fileSystem().seekFile(m_file, static_cast<std::int64_t>(offset));
    if (error == 0) error = platform::fileSystem().writeFile(m_file, bytes.data(), bytes.size());
    if (error == 0)
        error = platform::fileSystem().seekFile(m_file, static_cast<std::int64_t>(m_written));
    if (error != 0) FailWith(BuildProblemKind::WriteFailed, m_path, error);
}

void OutputFile::Close() {
    Flush();
    platform::FileHandle file = m_file;
    // Cleared first, so that the destructor does not close the handle again if the close fails and
    // throws.
    m_file = platform::kNoFile;
    if (platform::OsError error = platform::fileSystem().closeFile(file))
        FailWith(BuildProblemKind::WriteFailed, m_path, error);
}

InputFile::InputFile(const WideText& path, platform::OsError& error) : m_path(path) {
    error = platform::fileSystem().openFile(path.view(), platform::OpenMode::Read, m_file);
    if (error != 0) {
        m_file = platform::kNoFile;
        return;
    }
    std::int64_t size = 0;
    error = platform::fileSystem().fileSize(m_file, size);
    m_size = static_cast<std::uint64_t>(size);
}

InputFile::~InputFile() {
    if (m_file != platform::kNoFile) platform::fileSystem().closeFile(m_file);
}

void InputFile::Seek(std::uint64_t offset) {
    if (platform::OsError error =
            platform::fileSystem().seekFile(m_file, static_cast<std::int64_t>(offset)))
        FailWith(BuildProblemKind::SourceUnreadable, m_path, error);
}

std::size_t InputFile::Read(char* buffer, std::size_t size) {
    std::size_t total = 0;
    // Goes on after a short read; only a read of zero bytes counts as the end of the file.
    while (total < size) {
        std::size_t got = 0;
        if (platform::OsError error =
                platform::fileSystem().readFile(m_file, buffer + total, size - total, got))
            FailWith(BuildProblemKind::SourceUnreadable, m_path, error);
        if (got == 0) break;
        total += got;
    }
    return total;
}

OwnFiles::OwnFiles(std::vector<WideText> paths) : m_paths(std::move(paths)) {
    for (const WideText& path : m_paths)
        platform::removeOnForcedExit(path.view());
}

OwnFiles::~OwnFiles() {
    for (const WideText& path : m_paths) {
        // Removed before it is unregistered, so a forced exit between the two still covers the
        // path.
        platform::fileSystem().removeFile(path.view());
        platform::keepOnForcedExit(path.view());
    }
}

}  // namespace folion::mdx
