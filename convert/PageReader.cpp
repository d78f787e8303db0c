#include "convert/PageReader.h"

namespace folion {

bool PageReader::Open(const WideText& path, PageCodePages& codePages) {
    m_hasPutBack = false;
    m_lackedEncoding.reset();
    m_file.SetCodePage(codePages.Fallback());
    if (!m_file.Open(path, CFile::typeBinary | CStdioFileEx::typeByteOrderMark)) return false;
    // The length is taken once: asking the file system before every line costs more than the
    // line, and a page does not change while it is read.
    m_length = m_file.GetLength();
    if (m_file.GetTextKind() == CStdioFileEx::TextKind::Other) ReadInDeclaredEncoding(codePages);
    return true;
}

// The declaration is looked for in the raw bytes before any line is decoded; a mark, when there
// is one, has already decided.
void PageReader::ReadInDeclaredEncoding(PageCodePages& codePages) {
    std::optional<PageEncoding> declared =
        FindDeclaredEncoding(m_file.PeekBytes(kDeclarationBytes));
    if (!declared) return;
    if (const platform::CodePage* codePage = codePages.Find(*declared)) {
        m_file.ReadInCodePage(*codePage);
    } else {
        m_lackedEncoding = declared;
    }
}

bool PageReader::NextLine(WideText& line) {
    if (m_hasPutBack) {
        m_hasPutBack = false;
        line = m_putBack;
        return true;
    }
    std::uint64_t before = m_file.GetPosition();
    if (before >= m_length) return false;
    if (m_beforeEachLine) m_beforeEachLine();
    m_file.ReadString(line);
    // A page that shrank while it was read must not keep the loop going.
    if (line.isEmpty() && m_file.GetPosition() == before) return false;
    if (line.endsWith(u"\n")) line.mutableUnits().pop_back();
    return true;
}

void PageReader::PutBack(const WideText& line) {
    m_putBack = line;
    m_hasPutBack = true;
}

void PageReader::Close() { m_file.Close(); }

}  // namespace folion
