// The record of an entry: its body lines in UTF-8, joined with CR LF, ended by a NUL.
//
// GoldenDict 1.5 deletes every backtick-digits-backtick run from an article (it takes them for
// style markers even when the dictionary has none), so outside <script> and <style> the
// backticks of such a run are written as "&#96;", which shows the same.
#pragma once

#include <string>
#include <string_view>

namespace folion::mdx {

class RecordText {
public:
    // Starts a record in `out`, which it appends to.
    void Begin(std::string& out);
    void AddLine(std::string_view utf8Line);
    void Finish();

private:
    // Follows the text's <script> and <style> elements through what was written since it last
    // did, which holds no backtick: only a backtick needs to know whether it is in code.
    void FollowCode();
    void AppendWithBackticks(std::string_view line);

    std::string* m_out = nullptr;
    bool m_firstLine = true;
    // The closing tag that ends the <script> or <style> the text is in; empty outside.
    std::string_view m_codeEnd;
    std::size_t m_followed = 0;  // how much of *m_out m_codeEnd speaks for
};

// The record of an alias: a link to the entry whose key is `target`.
std::string LinkRecord(std::string_view target);

}  // namespace folion::mdx
