// The page converter: a page's bytes in, its entry in the dictionary source text out, through a
// whole conversion run. The page lies twice in the tree, as "page.html" and "sub/page.html", so
// that its links to itself ("page.html", "../page.html", "sub/page.html") go through the title
// lookup too. Its bytes lie there a third time as a style sheet, "sub/style.css", which
// --keep-styles rewrites and every other run copies byte for byte.
//
// Input: one byte of options (bit 0: pages without a mark are GBK instead of UTF-8; bit 1: write
// UTF-8 instead of UTF-16LE; bit 2: --keep-styles; bit 3: --used-files-only), then the page's
// bytes.
#include <vector>

#include "convert/ConversionRun.h"
#include "fuzz/FuzzSupport.h"

namespace folion::fuzz {

namespace {

constexpr int kPages = 2;

class QuietListener : public ConversionListener {};

std::vector<std::u16string_view> SplitCrLf(std::u16string_view text) {
    std::vector<std::u16string_view> lines;
    std::size_t begin = 0;
    for (std::size_t end; (end = text.find(u"\r\n", begin)) != text.npos; begin = end + 2)
        lines.push_back(text.substr(begin, end - begin));
    Require(begin == text.size(), "the text ends with a line end");
    return lines;
}

// The dictionary source text as UTF-16 units, checked for its encoding on the way.
std::u16string OutputText(const std::string& bytes, bool utf8Output) {
    if (utf8Output) {
        std::u16string text;
        Require(!bytes.starts_with("\xEF\xBB\xBF"), "UTF-8 output has no mark");
        Require(DecodeStrictUtf8(bytes, text), "UTF-8 output is valid UTF-8");
        return text;
    }
    Require(bytes.starts_with("\xFF\xFE"), "UTF-16 output begins with FF FE");
    Require(bytes.size() % 2 == 0, "UTF-16 output has whole units");
    return Utf16LeUnits(std::string_view(bytes).substr(2));
}

// A UTF-16LE page's own unpaired surrogates pass through as they are: only the converter must not
// make new ones.
bool HasUnpairedSurrogate(std::string_view page) {
    return page.starts_with("\xFF\xFE") && !SurrogatesPaired(Utf16LeUnits(page.substr(2)));
}

void CheckEntries(std::u16string_view text, bool pageHasUnpairedSurrogate) {
    Require(text.find(u'\0') == text.npos, "no zero unit in the output");
    if (!pageHasUnpairedSurrogate)
        Require(SurrogatesPaired(text), "no unpaired surrogate in the output");
    Require(text.ends_with(u"</>\r\n"), "the last entry ends with </>");
    std::vector<std::u16string_view> lines = SplitCrLf(text);
    int entries = 0;
    for (std::u16string_view line : lines) {
        Require(!line.empty(), "no empty line");
        Require(line.find_first_of(u"\r\n") == line.npos, "no CR or LF inside a line");
        if (line == u"</>") ++entries;
    }
    Require(entries == kPages, "one entry per page: a page's text never ends its entry early");
    bool atHeadword = true;
    for (std::u16string_view line : lines) {
        if (atHeadword) Require(line != u"</>", "every entry has a headword");
        atHeadword = line == u"</>";
    }
}

}  // namespace

int FuzzOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    bool gbk = (data[0] & 1) != 0;
    bool utf8Output = (data[0] & 2) != 0;
    bool keepStyles = (data[0] & 4) != 0;
    bool usedFilesOnly = (data[0] & 8) != 0;
    std::string_view page(reinterpret_cast<const char*>(data + 1), size - 1);

    fs::path site = ScratchFolder() / "site";
    WriteBytes(site / "page.html", page);
    WriteBytes(site / "sub" / "page.html", page);
    WriteBytes(site / "sub" / "style.css", page);

    ConversionOptions options;
    Require(platform::findCodePage(gbk ? "GBK" : "UTF-8", options.pageCodePage),
            "the code page exists");
    options.utf8Output = utf8Output;
    options.keepStyles = keepStyles;
    options.usedFilesOnly = usedFilesOnly;
    QuietListener listener;
    CConversionRun run(listener, options);
    RunResult result = run.Run(ProgramPath(site));
    Require(result.outcome == RunOutcome::Done, "the run completes");
    Require(result.progress.entries == kPages, "the run counts one entry per page");

    std::string bytes = ReadBytes(ScratchFolder() / "mdxData" / "txt" / "coverted.txt");
    CheckEntries(OutputText(bytes, utf8Output), HasUnpairedSurrogate(page));

    // A copy that no page uses goes with --used-files-only, an earlier run's too.
    fs::path copy = ScratchFolder() / "mdxData" / "data" / "style.css";
    Require(usedFilesOnly || fs::exists(copy), "every file is copied");
    std::string lowered(page);
    for (char& c : lowered)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c;
    bool namesFiles =
        lowered.find("url(") != lowered.npos || lowered.find("@import") != lowered.npos;
    if (fs::exists(copy) && (!keepStyles || !namesFiles))
        Require(ReadBytes(copy) == page, "a style sheet that names no file is copied as it is");
    return 0;
}

}  // namespace folion::fuzz
