// What the fuzz targets share: a scratch folder per process, bytes to files, and the checks of
// the invariants, which abort with a message that names the broken rule so that libFuzzer keeps
// the input that broke it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "tests/TestFolders.h"
#include "tests/TestText.h"
#include "text/WideText.h"

namespace folion::fuzz {

namespace fs = std::filesystem;

// The texts the checks compare, made as the tests make theirs.
using test::AppendUtf8;
using test::DecodeStrictUtf8;
using test::IsAscii;
using test::IsValidUtf8;
using test::LittleEndian;
using test::SurrogatesPaired;
using test::Utf16KeepingBadBytes;
using test::Utf16LeUnits;

// One folder per fuzzing process, removed when the process ends.
inline const fs::path& ScratchFolder() {
    struct Scratch {
        fs::path folder = test::MakeTempFolder("folion-fuzz-");
        ~Scratch() {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    };
    static Scratch scratch;
    return scratch.folder;
}

inline void WriteBytes(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The path as the program takes it: UTF-16, in Windows form.
inline WideText ProgramPath(const fs::path& path) {
    WideText text(path.u16string());
    text.slashesToBackslashes();
    return text;
}

// Thrown to end an input that breaks a rule known to be broken today.
struct KnownBreak {};

// The rules that FOLION_FUZZ_KNOWN lists, separated by "|": a fault already reported, which
// would otherwise stop every run at once and hide what lies behind it. An input that breaks one
// is set aside, the rule is named once on standard error, and fuzzing goes on.
inline const std::set<std::string, std::less<>>& KnownRules() {
    static const std::set<std::string, std::less<>> rules = [] {
        std::set<std::string, std::less<>> listed;
        std::string_view text =
            std::getenv("FOLION_FUZZ_KNOWN") ? std::getenv("FOLION_FUZZ_KNOWN") : "";
        while (!text.empty()) {
            std::size_t bar = std::min(text.find('|'), text.size());
            if (bar > 0) listed.emplace(text.substr(0, bar));
            text.remove_prefix(std::min(bar + 1, text.size()));
        }
        return listed;
    }();
    return rules;
}

[[noreturn]] inline void Broken(std::string_view rule) {
    if (KnownRules().contains(rule)) {
        static std::set<std::string, std::less<>> seen;
        if (seen.emplace(rule).second)
            std::fprintf(stderr, "\nfuzz: known rule broken (goes on): %.*s\n",
                         static_cast<int>(rule.size()), rule.data());
        throw KnownBreak{};
    }
    std::fprintf(stderr, "\nfuzz: invariant broken: %.*s\n", static_cast<int>(rule.size()),
                 rule.data());
    std::abort();
}

inline void Require(bool holds, std::string_view rule) {
    if (!holds) Broken(rule);
}

// The check of one input, which each target defines; fuzz/FuzzMain.cpp calls it.
int FuzzOneInput(const std::uint8_t* data, std::size_t size);

// Runs one input, setting aside one that breaks a known rule.
template <typename Check>
int RunInput(Check check) {
    try {
        check();
    } catch (const KnownBreak&) {
    }
    return 0;
}

// The code pages' converters live as long as the process: made before the first input, so that
// libFuzzer's leak check of each input sees only what that input leaves behind.
inline void OpenCodePages() {
    platform::CodePage codePage;
    for (const char* name : {"UTF-8", "GBK", "CP1252"})
        platform::findCodePage(name, codePage);
    platform::ansiCodePage();
}

}  // namespace folion::fuzz
