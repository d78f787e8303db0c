// The keys people type, for a dictionary build: the key rules read every entry as the build's
// first pass meets it, and hand their keys back once the last entry is in.
//
// It joins the dictionary writer, which knows nothing of HTML, and the key rules, which know
// nothing of files.
#pragma once

#include "keys/KeyIndex.h"
#include "mdx/ExtraKeys.h"

namespace folion {

class DictionaryKeys : public mdx::ExtraKeys {
public:
    void OnEntry(std::string_view headword, std::string& body) override {
        m_index.AddEntry(headword, body);
    }
    void Finish(std::size_t parts, const Give& give) override { m_index.Finish(parts, give); }

private:
    keys::KeyIndex m_index;
};

}  // namespace folion
