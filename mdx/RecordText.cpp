#include "mdx/RecordText.h"

namespace folion::mdx {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c; }

// Whether `text` at `at` holds `tag` (lower case) in any letter case, followed by something
// that ends a tag name.
bool HasTagAt(std::string_view text, std::size_t at, std::string_view tag) {
    if (text.size() - at < tag.size()) return false;
    for (std::size_t i = 0; i < tag.size(); ++i) {
        if (LowerAscii(text[at + i]) != tag[i]) return false;
    }
    std::size_t next = at + tag.size();
    if (next == text.size()) return true;
    char c = text[next];
    return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The first '`' or '<' at or after `from`: a plain loop, since find_first_of asks memchr once
// for every byte it passes.
std::size_t FindSpecial(std::string_view text, std::size_t from) {
    for (std::size_t i = from; i < text.size(); ++i) {
        if (text[i] == '`' || text[i] == '<') return i;
    }
    return std::string_view::npos;
}

// Whether the text holds a backtick: a loop that does not stop at the first tells so many bytes
// at a time, and nearly no line holds one.
bool HoldsBacktick(std::string_view text) {
    unsigned char found = 0;
    for (char c : text)
        found |= static_cast<unsigned char>(c == '`');
    return found != 0;
}

// The length of a backtick-digits-backtick run at `at`, or 0.
std::size_t DigitRunAt(std::string_view text, std::size_t at) {
    std::size_t end = at + 1;
    while (end < text.size() && IsDigit(text[end]))
        ++end;
    if (end == at + 1 || end == text.size() || text[end] != '`') return 0;
    return end + 1 - at;
}

}  // namespace

void RecordText::Begin(std::string& out) {
    m_out = &out;
    m_firstLine = true;
    m_codeEnd = {};
    m_followed = out.size();
}

void RecordText::AddLine(std::string_view line) {
    if (!m_firstLine) m_out->append("\r\n");
    m_firstLine = false;
    // Most lines hold no backtick: they pass unchanged, in code or not.
    if (!HoldsBacktick(line)) {
        m_out->append(line);
        return;
    }
    FollowCode();
    AppendWithBackticks(line);
    m_followed = m_out->size();
}

void RecordText::AppendWithBackticks(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size()) {
        if (!m_codeEnd.empty()) {
            std::size_t close = i;
            for (; (close = line.find('<', close)) != std::string_view::npos; ++close) {
                if (HasTagAt(line, close, m_codeEnd)) break;
            }
            if (close == std::string_view::npos) {
                m_out->append(line.substr(i));
                return;
            }
            m_out->append(line.substr(i, close - i));
            i = close;
            m_codeEnd = {};
            continue;
        }
        std::size_t special = FindSpecial(line, i);
        if (special == std::string_view::npos) {
            m_out->append(line.substr(i));
            return;
        }
        m_out->append(line.substr(i, special - i));
        i = special;
        if (line[i] == '<') {
            if (HasTagAt(line, i, "<script")) m_codeEnd = "</script";
            if (HasTagAt(line, i, "<style")) m_codeEnd = "</style";
            m_out->push_back('<');
            ++i;
            continue;
        }
        if (std::size_t run = DigitRunAt(line, i)) {
            m_out->append("&#96;");
            m_out->append(line.substr(i + 1, run - 2));
            m_out->append("&#96;");
            i += run;
        } else {
            m_out->push_back('`');
            ++i;
        }
    }
}

void RecordText::FollowCode() {
    // The lines are joined by CR LF, which no tag's name holds: a tag is still found only
    // within its line, as AddLine finds it.
    std::string_view text = std::string_view(*m_out).substr(m_followed);
    m_followed = m_out->size();
    for (std::size_t i = 0; i < text.size();) {
        if (!m_codeEnd.empty()) {
            std::size_t close = i;
            for (; (close = text.find('<', close)) != std::string_view::npos; ++close) {
                if (HasTagAt(text, close, m_codeEnd)) break;
            }
            if (close == std::string_view::npos) return;
            i = close;
            m_codeEnd = {};
            continue;
        }
        std::size_t open = text.find('<', i);
        if (open == std::string_view::npos) return;
        if (HasTagAt(text, open, "<script")) m_codeEnd = "</script";
        if (HasTagAt(text, open, "<style")) m_codeEnd = "</style";
        i = open + 1;
    }
}

void RecordText::Finish() { m_out->push_back('\0'); }

std::string LinkRecord(std::string_view target) {
    std::string record = "@@@LINK=";
    record += target;
    record.push_back('\0');
    return record;
}

}  // namespace folion::mdx
