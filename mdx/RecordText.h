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
    void AppendOutsideCode(std::string_view text);
    // Follows the <script> and <style> elements over a line that passes unchanged.
    void FollowCode(std::string_view line);

    std::string* m_out = nullptr;
    bool m_firstLine = true;
    // The closing tag that ends the <script> or <style> the text is in; empty outside.
    std::string_view m_codeEnd;
};

// The record of an alias: a link to the entry whose key is `target`.
std::string LinkRecord(std::string_view target);

}  // namespace folion::mdx
