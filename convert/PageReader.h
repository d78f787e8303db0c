// Reads a page line by line, the one way both the page converter and the title lookup see it,
// so that a link always reaches the headword its page's entry got.
//
// The page is a binary stream whose own byte-order mark decides its encoding (UTF-16LE, UTF-8);
// a page without one is read in the encoding it declares, or else in the fallback code page.
// Each line comes without its line end: the reader removes CR LF and this class drops a final
// LF, so pages with CR LF and with LF ends give the same lines.
#pragma once

#include <functional>
#include <optional>

#include "convert/PageEncoding.h"
#include "text/StdioFileEx.h"
#include "text/WideText.h"

namespace folion {

class PageReader {
public:
    PageReader() = default;
    // `beforeEachLine` runs before each line is read: a long page is where a run must still
    // notice that it is asked to stop.
    explicit PageReader(std::function<void()> beforeEachLine)
        : m_beforeEachLine(std::move(beforeEachLine)) {}

    bool Open(const WideText& path, PageCodePages& codePages);
    platform::OsError OpenError() const { return m_file.OpenError(); }
    std::uint64_t Length() const { return m_length; }
    // An encoding the page declares that the platform lacks: the page is read in the fallback.
    std::optional<PageEncoding> LackedEncoding() const { return m_lackedEncoding; }

    // The next line, or false once the read position has reached the page's length.
    bool NextLine(WideText& line);
    // Hands `line` back: the next NextLine gives it again.
    void PutBack(const WideText& line);
    void Close();

private:
    void ReadInDeclaredEncoding(PageCodePages& codePages);

    std::function<void()> m_beforeEachLine;
    CStdioFileEx m_file;
    std::uint64_t m_length = 0;
    WideText m_putBack;
    bool m_hasPutBack = false;
    std::optional<PageEncoding> m_lackedEncoding;
};

}  // namespace folion
