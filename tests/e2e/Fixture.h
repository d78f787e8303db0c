// The harness of the end-to-end tests: a fresh folder per test, a fixture tree written from a
// table of relative paths and exact bytes, the `folion` command run in-process on a console that
// keeps what it is told, and the output read back.
//
// Fixture paths are UTF-8 with forward slashes. The dictionary source text is read back as
// bytes, and decoded to UTF-8 for expectations that a reader can follow; the tests that matter
// check the bytes themselves too.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/Console.h"
#include "tests/TestFolders.h"
#include "tests/TestText.h"
#include "text/WideText.h"

namespace folion::e2e {

namespace fs = std::filesystem;
using test::CurrentFolder;
using test::FromUtf16Le;
using test::Utf16;
using test::Utf16Le;
using test::Utf16LeWithMark;
using test::Utf8;

#ifdef _WIN32
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

// ---- Text ---------------------------------------------------------------------------------------

// Each line followed by CR LF: how the dictionary source text ends every line.
inline std::string Lines(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (std::string_view line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// One entry: the headword lines and content lines, then the closing line.
inline std::string Entry(std::initializer_list<std::string_view> lines) {
    return Lines(lines) + "</>\r\n";
}

// The entries of a dictionary source text, each up to and including its closing line.
inline std::vector<std::string> SplitEntries(const std::string& dictionary) {
    std::vector<std::string> entries;
    std::size_t begin = 0;
    // An entry ends at a line that is "</>" alone, not at one that merely ends with it.
    for (std::size_t end = 0; (end = dictionary.find("</>\r\n", end)) != std::string::npos;
         end += 5) {
        if (end > 0 && dictionary[end - 1] != '\n') continue;
        entries.push_back(dictionary.substr(begin, end + 5 - begin));
        begin = end + 5;
    }
    if (begin < dictionary.size()) entries.push_back(dictionary.substr(begin));
    return entries;
}

// The lines of console output, without their LF.
inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    for (std::size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1)
        lines.push_back(text.substr(begin, end - begin));
    if (begin < text.size()) lines.push_back(text.substr(begin));
    return lines;
}

inline std::vector<std::string> Sorted(std::vector<std::string> items) {
    std::sort(items.begin(), items.end());
    return items;
}

// The whole dictionary in the order of the POSIX listing, which is fixed; on Windows the file
// system lists in its own order, so only the entries themselves are compared there.
inline void ExpectEntries(const std::string& dictionary, const std::vector<std::string>& inOrder) {
#ifdef _WIN32
    EXPECT_EQ(Sorted(SplitEntries(dictionary)), Sorted(inOrder));
#else
    std::string expected;
    for (const std::string& entry : inOrder)
        expected += entry;
    EXPECT_EQ(dictionary, expected);
#endif
}

// A page of a table test: its file name, its bytes, and the entry it must give.
struct PageCase {
    std::string name;
    std::string bytes;
    std::string entry;
};

// The POSIX listing order: names compared as UTF-16 units with a-z taken as A-Z, ties by the
// exact names.
inline bool ListsBefore(const std::string& a, const std::string& b) {
    auto folded = [](const std::string& name) {
        std::u16string units = Utf16(name);
        for (char16_t& unit : units) {
            if (unit >= u'a' && unit <= u'z') unit = static_cast<char16_t>(unit - 0x20);
        }
        return units;
    };
    std::u16string x = folded(a), y = folded(b);
    return x != y ? x < y : Utf16(a) < Utf16(b);
}

// How a headword stands inside a rewritten link.
inline std::string Escaped(std::string_view headword) {
    std::string escaped;
    for (char c : headword) {
        if (c == '&') {
            escaped += "&amp;";
        } else if (c == '"') {
            escaped += "&quot;";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// The first line of an entry: the headword that a link to its page carries.
inline std::string FirstHeadword(const std::string& entry) {
    return entry.substr(0, entry.find("\r\n"));
}

// ---- The user's language -----------------------------------------------------------------------
// The tests run under a Chinese locale and under another one, and the command speaks the locale's
// language: Chinese when the first of LC_ALL, LC_MESSAGES and LANG that is set begins with "zh".

inline bool ChineseMessages() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') return std::string_view(value).starts_with("zh");
    }
    return false;
}

inline std::string Say(std::string_view chinese, std::string_view english) {
    return std::string(ChineseMessages() ? chinese : english);
}

// A line of standard error, without its LF.
inline std::string ErrorLine(std::string_view text) {
    return Say("folion: 错误: ", "folion: error: ") + std::string(text);
}
inline std::string WarningLine(std::string_view text) {
    return Say("folion: 警告: ", "folion: warning: ") + std::string(text);
}

// A summary's count of one kind of problem.
struct ProblemCount {
    std::string_view chinese;
    std::string_view english;
    int count;
};

// The summary's line of problems, without its line end; `hint` when it points to -v.
inline std::string Problems(std::initializer_list<ProblemCount> counts, bool hint = false) {
    std::string listed;
    for (const ProblemCount& kind : counts) {
        if (!listed.empty()) listed += Say("；", "; ");
        listed += ChineseMessages()
                      ? std::string(kind.chinese) + " " + std::to_string(kind.count) + " 个"
                      : std::string(kind.english) + ": " + std::to_string(kind.count);
    }
    std::string line = Say("问题：", "Problems: ") + listed + Say("。", ".");
    if (hint) line += Say("（用 -v 列出每一条）", " (-v lists each one)");
    return line;
}

// ---- The console --------------------------------------------------------------------------------

class CapturingConsole : public Console {
public:
    std::string out;
    std::string err;
    bool terminal = false;
    // The number of times Interrupted() answers false before it turns true; -1 never.
    int interruptAfter = -1;
    // Called each time the run asks, to look at the output while the run is under way.
    std::function<void()> whileRunning;

    void Write(platform::Stream stream, const WideText& text) override {
        (stream == platform::Stream::Out ? out : err) += Utf8(text.view());
    }
    bool IsTerminal(platform::Stream) override { return terminal; }
    bool Interrupted() override {
        if (whileRunning) whileRunning();
        if (interruptAfter < 0) return false;
        return m_asked++ >= interruptAfter;
    }

private:
    int m_asked = 0;
};

struct CommandResult {
    int status = -1;
    std::string out;
    std::string err;
};

inline CommandResult RunCommand(const std::vector<std::string>& arguments,
                                CapturingConsole console = {}) {
    std::vector<WideText> wide;
    for (const std::string& argument : arguments)
        wide.emplace_back(Utf16(argument));
    CommandResult result;
    result.status = RunFolionCommand(wide, console);
    result.out = console.out;
    result.err = console.err;
    return result;
}

// ---- The workspace ------------------------------------------------------------------------------

using Tree = std::vector<std::pair<std::string, std::string>>;  // relative path -> bytes

class Workspace {
public:
    Workspace() : m_root(test::MakeTempFolder("folion-e2e-")) {}
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;
    ~Workspace() {
        std::error_code ignored;
#ifndef _WIN32
        // A test may have taken the rights away; removal needs them back.
        for (auto it = fs::recursive_directory_iterator(m_root, ignored);
             it != fs::recursive_directory_iterator(); it.increment(ignored)) {
            if (it->is_directory(ignored) && !it->is_symlink(ignored))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
#endif
        fs::remove_all(m_root, ignored);
    }

    const fs::path& Root() const { return m_root; }

    fs::path Native(std::string_view relative) const {
        return relative.empty() ? m_root : m_root / fs::path(Utf16(relative));
    }

    void WriteFile(std::string_view relative, std::string_view bytes) const {
        fs::path path = Native(relative);
        fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        EXPECT_TRUE(out.good()) << "cannot write " << relative;
    }
    void Write(const Tree& tree) const {
        for (const auto& [relative, bytes] : tree)
            WriteFile(relative, bytes);
    }
    void MakeFolder(std::string_view relative) const { fs::create_directories(Native(relative)); }

    bool Exists(std::string_view relative) const {
        std::error_code ignored;
        return fs::exists(fs::symlink_status(Native(relative), ignored));
    }

    std::string ReadFile(std::string_view relative) const {
        std::ifstream in(Native(relative), std::ios::binary);
        EXPECT_TRUE(in.good()) << "cannot read " << relative;
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The names in a folder, sorted; empty when it does not exist.
    std::vector<std::string> Names(std::string_view relative = "") const {
        std::vector<std::string> names;
        std::error_code ignored;
        for (const fs::directory_entry& entry : fs::directory_iterator(Native(relative), ignored))
            names.push_back(Utf8(entry.path().filename().u16string()));
        return Sorted(names);
    }

    // Every file of the data folder beside `source`, by name.
    std::map<std::string, std::string> DataFiles(std::string_view outputParent = "") const {
        std::string data = Join(outputParent, "mdxData/data");
        std::map<std::string, std::string> files;
        for (const std::string& name : Names(data))
            files[name] = ReadFile(data + "/" + name);
        return files;
    }

    // The bytes of the dictionary source text in `outputParent`/mdxData/txt.
    std::string OutputBytes(std::string_view outputParent = "") const {
        return ReadFile(Join(outputParent, "mdxData/txt/coverted.txt"));
    }

    // The dictionary source text, decoded to UTF-8; it must begin with FF FE.
    std::string Dictionary(std::string_view outputParent = "") const {
        std::string bytes = OutputBytes(outputParent);
        if (bytes.substr(0, 2) != "\xFF\xFE") {
            ADD_FAILURE() << "coverted.txt does not begin with FF FE";
            return bytes;
        }
        return FromUtf16Le(std::string_view(bytes).substr(2));
    }

    // The path of `relative` as a user types it: absolute, in the native form.
    std::string Typed(std::string_view relative) const {
        return Utf8(Native(relative).make_preferred().u16string());
    }

    // The path of `relative` as the command shows it in messages.
    std::string Shown(std::string_view relative) const { return Typed(relative); }

    // Runs `folion` with `options` and the typed path of `source`.
    CommandResult Convert(std::string_view source = "site", std::vector<std::string> options = {},
                          CapturingConsole console = {}) const {
        options.push_back(Typed(source));
        return RunCommand(options, std::move(console));
    }

private:
    static std::string Join(std::string_view folder, std::string_view name) {
        return folder.empty() ? std::string(name) : std::string(folder) + "/" + std::string(name);
    }

    fs::path m_root;
};

// Writes the pages into `folder` and gives their entries in the order a run writes them.
inline std::vector<std::string> WritePages(const Workspace& workspace, std::string_view folder,
                                           std::vector<PageCase> pages) {
    std::sort(pages.begin(), pages.end(),
              [](const PageCase& a, const PageCase& b) { return ListsBefore(a.name, b.name); });
    std::vector<std::string> entries;
    for (const PageCase& page : pages) {
        workspace.WriteFile(std::string(folder) + "/" + page.name, page.bytes);
        entries.push_back(page.entry);
    }
    return entries;
}

// The summary that a run prints on standard output, for the tree "site" of `workspace`;
// `problems` is the line that Problems() gives, `unused` the number of copies no page uses.
inline std::string Summary(const Workspace& workspace, int pages, int entries, int copied,
                           std::string_view problems = "", int unused = 0) {
    std::string p = std::to_string(pages), e = std::to_string(entries), c = std::to_string(copied);
    std::string u = std::to_string(unused);
    std::string summary =
        Say("转换完成：网页 " + p + " 个，词条 " + e + " 条，复制文件 " + c + " 个。",
            "Done: " + p + " pages, " + e + " entries, " + c + " files copied.");
    if (unused > 0)
        summary += Say(
            "其中 " + u + " 个没有网页用到（--used-files-only 只复制网页用到的文件）。",
            " No page uses " + u + " of them (--used-files-only copies only the files pages use).");
    summary += "\n";
    if (!problems.empty()) summary += std::string(problems) + "\n";
    summary += Say("词典源文件：", "Dictionary source text: ") +
               workspace.Shown("mdxData/txt/coverted.txt") + "\n";
    summary +=
        Say("资源文件夹：", "Data folder: ") + workspace.Shown("mdxData/data") + kSeparator + "\n";
    return summary;
}

}  // namespace folion::e2e
