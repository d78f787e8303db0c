// The file classes under the text file: CFile, a plain file handle, and CStdioFile, which adds
// the buffered stream. They stand for the platform framework's classes of the same names, with
// just the operations Folion uses.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "text/BufferedStream.h"
#include "text/WideText.h"

namespace folion {

class CFile {
public:
    // The open flags, with the platform framework's values.
    static constexpr unsigned modeRead = 0x0;
    static constexpr unsigned modeWrite = 0x1;
    static constexpr unsigned modeReadWrite = 0x2;
    static constexpr unsigned modeCreate = 0x1000;
    static constexpr unsigned typeText = 0x4000;
    static constexpr unsigned typeBinary = 0x8000;
    // Ours: created for writing, and the open fails when the name exists already, so that no
    // one else's file is ever taken over.
    static constexpr unsigned modeCreateNew = 0x400000;

    CFile() = default;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    // Closes a file that is still open; a failure to close cannot be reported from here.
    virtual ~CFile();

    // False when the file cannot be opened; OpenError() then gives the OS error that says why.
    virtual bool Open(const WideText& path, unsigned flags);
    virtual std::uint64_t GetLength() const;
    virtual unsigned Read(void* buffer, unsigned count);
    virtual void Write(const void* buffer, unsigned count);
    virtual void Flush();
    virtual void Close();

    bool IsOpen() const { return m_hFile != platform::kNoFile; }
    const WideText& GetFilePath() const { return m_strFileName; }
    // The OS error of the last Open: 0 when it succeeded.
    platform::OsError OpenError() const { return m_openError; }

protected:
    // Raises the file exception for this file; the path in it is the full path.
    [[noreturn]] void Fail(int cause, platform::OsError error) const;
    bool OpenHandle(const WideText& path, unsigned flags);
    void CloseHandle();

    platform::FileHandle m_hFile = platform::kNoFile;
    WideText m_strFileName;
    platform::OsError m_openError = 0;
};

class CStdioFile : public CFile {
public:
    ~CStdioFile() override;

    // Binary stream with typeBinary, text stream otherwise.
    bool Open(const WideText& path, unsigned flags) override;
    // The stream's read or write position, in bytes.
    std::uint64_t GetPosition() const;
    std::uint64_t GetLength() const override;
    unsigned Read(void* buffer, unsigned count) override;
    void Write(const void* buffer, unsigned count) override;
    void Flush() override;
    void Close() override;

protected:
    BufferedStream m_stream;
};

}  // namespace folion
