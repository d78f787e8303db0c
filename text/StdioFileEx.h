// CStdioFileEx: the one text file of Folion. Every page is read and the dictionary source text
// is written through it.
//
// An open file is either narrow (bytes in a code page, converted a line at a time) or wide
// (UTF-16LE behind the byte-order mark FF FE). Lines are read in chunks of 128 units, the way the
// platform's stream reads them, and the chunks leave their marks on what a line holds: a CR LF
// end is removed but a lone LF is kept, a zero unit ends the line's text and drops the rest of its
// chunk, and an empty line reads as false just like the end of the file. The pages and the
// converter rely on these rules.
#pragma once

#include <functional>
#include <string>

#include "platform/platform.h"
#include "text/File.h"
#include "text/WideText.h"

namespace folion {

class CStdioFileEx : public CStdioFile {
public:
    // The file is wide, whatever the other flags say.
    static constexpr unsigned typeWideText = 0x100000;
    // For reading: the file's own byte-order mark decides. FF FE makes it wide; EF BB BF makes
    // it UTF-8, the mark skipped; anything else is read in the file's code page.
    static constexpr unsigned typeByteOrderMark = 0x200000;

    // What the first bytes of a file say it holds.
    enum class TextKind { Utf16LeWithMark, Utf8WithMark, Other };

    CStdioFileEx();

    bool Open(const WideText& path, unsigned flags) override;
    // Replaces `line` with the next line; true only when the line is not empty once its CR LF
    // end is removed.
    virtual bool ReadString(WideText& line);
    // Appends the text; adds no line end. The first write of a wide file puts FF FE first.
    virtual void WriteString(const WideText& text);
    // The same for units that lie elsewhere, a piece of a longer text, without copying them.
    void WriteUnits(std::u16string_view units);
    // Hands the bytes written to the file, mark included, to `tap` too, in order, as they go to
    // the file. Set before the first write.
    void SetWriteTap(std::function<void(std::string_view)> tap);

    // The code page of a narrow file; the ANSI code page unless set. Takes effect at Open.
    void SetCodePage(const platform::CodePage& codePage) { m_defaultCodePage = codePage; }
    const platform::CodePage& CodePage() const { return m_codePage; }
    // The code page of the lines still to read from an open narrow file.
    void ReadInCodePage(const platform::CodePage& codePage) { m_codePage = codePage; }
    // Up to `count` bytes ahead of the read position, as they lie in the file; none consumed.
    std::string_view PeekBytes(std::size_t count) { return m_stream.peek(count); }
    TextKind GetTextKind() const { return m_textKind; }
    // True while the open file is wide: UTF-16LE, by its flags or by its mark.
    bool IsWideText() const { return m_bWideText; }

    // The probe: true when the file begins with the two bytes FF FE.
    static bool IsWideTextFile(const WideText& path);
    static TextKind ProbeTextKind(const WideText& path);

private:
    static TextKind KindOfMark(std::string_view firstBytes);
    bool ReadNarrowLine(std::u16string& units);
    bool ReadNarrowLineInChunks(std::u16string& units);
    void DecodeLongLineAhead(std::u16string& units);
    bool DecodeLine(std::string_view text, std::u16string& units);
    void WritePiece(std::u16string_view units);
    void ReadWideLine(std::u16string& units);
    void FailRead();

    bool m_bWideText = false;
    platform::CodePage m_defaultCodePage;
    platform::CodePage m_codePage;
    TextKind m_textKind = TextKind::Other;
    std::string m_byteLine;
    std::string m_encoded;
};

}  // namespace folion
