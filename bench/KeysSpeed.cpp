// folion-keys-speed SOURCE_TEXT [RUNS] [PARTS]: the CPU that the keys people type take on a
// dictionary source text, apart from the rest of a build: the entries are read into memory first,
// as the build's first pass gives them, and then, RUNS times (default 5), read for keys, kept, and
// handed out in PARTS parts (default 2, as a build on two cores does). Prints the least time of
// each step over the runs, and what the keys came to, which must not change when only the speed
// does.
//
//   tokens  the HTML tokenizer alone on every entry, its text read only where a rule would
//   read    ReadPage on every entry: the tokenizer and the page reader
//   add     KeyIndex::AddEntry on every entry: the same, and the keys kept, the twins written
//   finish  KeyIndex::Finish: every extra key and its entry's text
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "keys/HtmlTokenizer.h"
#include "keys/KeyIndex.h"
#include "keys/PageReading.h"
#include "mdx/SourceText.h"
#include "platform/platform.h"

namespace {

struct Entry {
    std::string headword;
    std::string body;
};

// Takes the entries as the first pass hands them to the keys.
class EntryCollector : public folion::mdx::ExtraKeys {
public:
    std::vector<Entry> entries;
    void OnEntry(std::string_view headword, std::string& body) override {
        entries.push_back({std::string(headword), body});
    }
    void Finish(std::size_t, const Give&) override {}
};

// The CPU of the whole process (every thread), in seconds.
double ProcessSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double WallSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Spent {
    double cpu = 1e30;
    double wall = 1e30;
};

template <typename Step>
Spent Spend(Step step) {
    double cpu = ProcessSeconds();
    double wall = WallSeconds();
    step();
    return {ProcessSeconds() - cpu, WallSeconds() - wall};
}

void KeepLeast(Spent& least, Spent spent) {
    least.cpu = std::min(least.cpu, spent.cpu);
    least.wall = std::min(least.wall, spent.wall);
}

template <typename Step>
void Measure(Spent& least, Step step) {
    KeepLeast(least, Spend(step));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: folion-keys-speed SOURCE_TEXT [RUNS]\n");
        return 2;
    }
    int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    std::size_t parts = argc > 3 ? static_cast<std::size_t>(std::atoi(argv[3])) : 2;
    std::u16string typed;
    folion::platform::decode(folion::platform::utf8CodePage(), argv[1], typed);
    // Paths are in Windows form inside the program.
    std::replace(typed.begin(), typed.end(), u'/', u'\\');
    folion::WideText path(folion::platform::fullPath(typed));
    EntryCollector collector;
    try {
        folion::mdx::SourceText text(path, path + u".keys-speed");
        text.ReadEntries([](const folion::mdx::BuildProblem&) {}, &collector);
    } catch (const folion::mdx::BuildFailure& failure) {
        std::fprintf(stderr, "folion-keys-speed: cannot read %s (problem %d, error %d)\n", argv[1],
                     static_cast<int>(failure.problem.kind),
                     static_cast<int>(failure.problem.error));
        return 1;
    }
    std::size_t bytes = 0;
    for (const Entry& entry : collector.entries)
        bytes += entry.body.size();

    Spent tokens, read, add, finish;
    std::size_t keys = 0, keyBytes = 0, twinnedBytes = 0;
    std::string body;
    std::size_t tokenCount = 0;
    for (int run = 0; run < runs; ++run) {
        Measure(tokens, [&] {
            tokenCount = 0;
            for (const Entry& entry : collector.entries) {
                folion::keys::HtmlTokenizer tokenizer(entry.body);
                while (tokenizer.Next().kind != folion::keys::HtmlTokenKind::EndOfInput)
                    ++tokenCount;
            }
        });
        Measure(read, [&] {
            for (const Entry& entry : collector.entries) {
                folion::keys::PageFacts facts = folion::keys::ReadPage(
                    entry.headword, entry.body, folion::keys::TitleSaysIndex(entry.headword));
                keys += facts.keys.size() > 1000000 ? 1 : 0;  // keeps the reading
            }
        });
        // Each body in the room that those before it left, as the build's first pass has it.
        folion::keys::KeyIndex index;
        Spent adding{0, 0};
        keys = keyBytes = twinnedBytes = 0;
        for (const Entry& entry : collector.entries) {
            body.assign(entry.body);
            Spent spent = Spend([&] { index.AddEntry(entry.headword, body); });
            adding.cpu += spent.cpu;
            adding.wall += spent.wall;
            twinnedBytes += body.size();
        }
        KeepLeast(add, adding);
        Measure(finish, [&] {
            std::vector<std::pair<std::size_t, std::size_t>> given(parts);  // keys, bytes
            index.Finish(parts,
                         [&](std::size_t part, std::string_view key, std::string_view record) {
                             ++given[part].first;
                             given[part].second += key.size() + record.size();
                         });
            for (const auto& [partKeys, partBytes] : given) {
                keys += partKeys;
                keyBytes += partBytes;
            }
        });
    }
    std::printf(
        "%zu entries, %zu bytes of bodies (%zu with their twins), %zu tokens; %zu keys, %zu "
        "bytes\n",
        collector.entries.size(), bytes, twinnedBytes, tokenCount, keys, keyBytes);
    std::printf("tokens  %.4f s CPU  %.4f s wall\n", tokens.cpu, tokens.wall);
    std::printf("read    %.4f s CPU  %.4f s wall\n", read.cpu, read.wall);
    std::printf("add     %.4f s CPU  %.4f s wall\n", add.cpu, add.wall);
    std::printf("finish  %.4f s CPU  %.4f s wall  (%zu parts)\n", finish.cpu, finish.wall, parts);
    return 0;
}
