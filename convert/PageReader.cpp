#include "convert/PageReader.h"

namespace folion {

bool PageReader::Open(const WideText& path, const platform::CodePage& codePage) {
    m_hasPutBack = false;
    m_file.SetCodePage(codePage);
    if (!m_file.Open(path, CFile::typeBinary | CStdioFileEx::typeByteOrderMark)) return false;
    // The length is taken once: asking the file system before every line costs more than the
    // line, and a page does not change while it is read.
    m_length = m_file.GetLength();
    return true;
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
