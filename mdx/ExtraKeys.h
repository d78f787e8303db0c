// The keys a dictionary gets beyond its headwords, from something that reads every entry as the
// build's first pass meets it. The writer knows nothing of what is in an entry: it hands each
// one over, and writes the keys it is given back as entries of their own.
#pragma once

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
    // Once every entry is in: `give` takes each extra key and the text of its entry, its
    // lines joined by LF.
    virtual void Finish(
        const std::function<void(std::string_view key, std::string_view text)>& give) = 0;
};

}  // namespace folion::mdx
