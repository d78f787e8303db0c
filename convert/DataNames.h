// The names of the files in the flat data folder. Files from every folder of the tree land side
// by side there, so different files must never share a name: a file whose own name an earlier,
// different file holds gets "stem~2.ext", "stem~3.ext", ... instead, and a file with the same
// name and the same bytes as an earlier one shares that one's copy.
#pragma once

#include <unordered_map>

#include "text/WideText.h"

namespace folion {

// The name as Windows file systems compare names: each character upper-cased on its own, one
// for one. A character whose upper case is several characters, or is ASCII while the character
// is not ("ı", "ſ"), stays as it is.
WideText FoldedName(const WideText& name);

// `name` with "~" and `number` before its extension ("a.png" gives "a~2.png"); a name with no
// "." or only a leading one gets it at its end (".htaccess~2").
WideText NumberedName(const WideText& name, std::int32_t number);

// Whether the two files hold the same bytes; false when either cannot be read.
bool SameBytes(const WideText& a, const WideText& b);

class DataNames {
public:
    struct Assigned {
        WideText name;
        bool isShared = false;   // an earlier file with the same bytes has the name: no copy
        bool isRenamed = false;  // not its own name: an earlier, different file holds that
    };

    void Clear() { m_holders.clear(); }
    // Gives the file at `path`, whose own name is `name`, its name in the data folder.
    Assigned Assign(const WideText& path, const WideText& name);
    // The first of `name`, its numbered forms, that no file holds: for a temporary file.
    WideText Unheld(const WideText& name) const;

    // What a file's bytes come to: files whose digests differ differ, so a name held by many
    // files costs one reading of each, not one comparison of every pair.
    struct Digest {
        bool isKnown = false;
        bool isReadable = false;
        std::int64_t size = 0;
        std::uint64_t hash = 0;
    };

private:
    struct Holder {
        WideText path;
        WideText name;  // as the holder spells it
        Digest digest;
    };
    std::unordered_map<WideText, Holder, WideTextHash> m_holders;  // by folded name
};

}  // namespace folion
