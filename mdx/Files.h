// The files a dictionary build reads and writes, straight on the OS layer: a build streams
// gigabytes of data files and seeks back to fill in sizes, which the text file does not do.
// A failure ends the build with a BuildFailure that names the file and the OS error.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mdx/BuildProblem.h"
#include "platform/platform.h"
#include "text/WideText.h"

namespace folion::mdx {

// Unwinds a build that cannot finish.
struct BuildFailure {
    BuildProblem problem;
};

[[noreturn]] void FailWith(BuildProblemKind kind, const WideText& path, platform::OsError error);

class OutputFile {
public:
    // Creates the file, replacing one of the same name.
    explicit OutputFile(WideText path);
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // Closes a file that is still open, without a word: the build has failed already.
    ~OutputFile();

    void Write(std::string_view bytes);
    // The offset of the next byte written.
    std::uint64_t Offset() const { return m_written + m_buffer.size(); }
    // Overwrites bytes already written, at `offset`; later writes go on at the end.
    void PatchAt(std::uint64_t offset, std::string_view bytes);
    void Close();
    const WideText& Path() const { return m_path; }

private:
    void Flush();

    WideText m_path;
    platform::FileHandle m_file = platform::kNoFile;
    std::string m_buffer;
    std::uint64_t m_written = 0;
};

class InputFile {
public:
    // Opens the file for reading; `error` is 0 on success.
    InputFile(const WideText& path, platform::OsError& error);
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    std::uint64_t Size() const { return m_size; }
    void Seek(std::uint64_t offset);
    // Reads up to `size` bytes at the current position; fewer only at the end of the file.
    std::size_t Read(char* buffer, std::size_t size);
    const WideText& Path() const { return m_path; }

private:
    WideText m_path;
    platform::FileHandle m_file = platform::kNoFile;
    std::uint64_t m_size = 0;
};

// Files of the build's own: its scratch files, and the dictionary files under their temporary
// names. Each is removed when this ends, whatever became of it, and by a process that a second
// stop request ends at once.
class OwnFiles {
public:
    explicit OwnFiles(std::vector<WideText> paths);
    OwnFiles(const OwnFiles&) = delete;
    OwnFiles& operator=(const OwnFiles&) = delete;
    ~OwnFiles();

private:
    std::vector<WideText> m_paths;
};

}  // namespace folion::mdx
