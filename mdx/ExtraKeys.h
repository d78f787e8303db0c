// The keys a dictionary gets beyond its headwords, from something that reads every entry as the
// build's first pass meets it. The writer knows nothing of what is in an entry: it hands each
// one over, and writes the keys it is given back as entries of their own.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace folion::mdx {

class ExtraKeys {
public:
    virtual ~ExtraKeys() = default;
    // An entry of the source text, in the order of the text: its headword and its body (UTF-8,
    // lines joined by CR LF). May add to the body, which is then the entry's record. Called on
    // the thread of the first pass.
    virtual void OnEntry(std::string_view headword, std::string& body) = 0;
    // Takes an extra key of one part, and the text of its entry, its lines joined by LF.
    using Give = std::function<void(std::size_t part, std::string_view key, std::string_view text)>;
    // Once every entry is in: every extra key, in at most `parts` parts that follow one another
    // (every key of part 0 comes before every key of part 1, and so on). One part's keys are given
    // one after the other; two parts' may be given at the same time, on threads of their own, so
    // that what takes them can use as many cores.
    virtual void Finish(std::size_t parts, const Give& give) = 0;
};

}  // namespace folion::mdx
