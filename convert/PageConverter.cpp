// The page converter: one page becomes one entry of the dictionary source text.
//
//   headword lines   one per non-empty title before the body (the file name when none)
//   content lines    the body lines up to "</body>", without empty lines and comments
//   "</>"            the closing line
#include "convert/ConversionRun.h"
#include "convert/PageHead.h"
#include "convert/PageReader.h"

namespace folion {

void CConversionRun::ConvertPage(const WideText& path) {
    PageReader reader([this] { CheckForStop(); });
    if (!reader.Open(path, m_options.pageCodePage)) {
        Report({ProblemKind::ReadFailed, path, {}, {}, reader.OpenError()});
        return;
    }
    ++m_progress.pages;
    m_progress.pageBytes += static_cast<std::int64_t>(reader.Length());

    bool inBody = false;
    bool hasHeadword = false;
    WideText line;
    while (reader.NextLine(line)) {
        if (line.isEmpty()) continue;
        if (!inBody) {
            HeadLine head = ReadHeadLine(reader, line);
            if (!head.title.isEmpty()) {
                WriteHeadword(head.title, path);
                hasHeadword = true;
            }
            // Dictionary builders take an entry's first line for its headword, so a page
            // without a title gets one before its first content line.
            if (head.bodyStarts) {
                inBody = true;
                if (!hasHeadword) WriteHeadword(FallbackHeadword(path), path);
                hasHeadword = true;
            }
            continue;
        }
        if (line.indexOf(u"<!--") >= 0) {
            SkipComment(reader, line);
            continue;
        }
        if (line.indexOfCaseBlind(u"</body>") >= 0) break;
        if (std::int32_t href = line.indexOfCaseBlind(u"href="); href >= 0) {
            RewriteLinks(path, line, href);
        } else if (std::int32_t src = line.indexOfCaseBlind(u"src="); src >= 0) {
            RewriteSources(line, src);
        } else {
            WriteLine(line);
        }
    }
    reader.Close();
    if (!hasHeadword) WriteHeadword(FallbackHeadword(path), path);
    WriteLine(u"</>");
    ++m_progress.entries;
}

// Skips from the line that opens a comment up to and including the line that ends with "-->",
// or to the end of the page. An empty line inside a comment does not end it: pages with CR LF
// and with LF line ends must agree.
void CConversionRun::SkipComment(PageReader& reader, WideText& line) {
    while (!line.endsWith(u"-->") && reader.NextLine(line)) {
    }
}

void CConversionRun::WriteLine(const WideText& text) {
    m_output.WriteString(text);
    m_output.WriteString(u"\r\n");
}

void CConversionRun::WriteHeadword(const WideText& headword, const WideText& pagePath) {
    WriteLine(headword);
    auto [earlier, isNew] = m_headwords.try_emplace(headword, pagePath);
    if (isNew || earlier->second == pagePath) return;
    Report({ProblemKind::HeadwordCollision, pagePath, earlier->second, headword});
    // A page that repeats a colliding title is one collision, not one per title line.
    earlier->second = pagePath;
}

}  // namespace folion
