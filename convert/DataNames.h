// The names of the files in the flat data folder. Files from every folder of the tree land side
// by side there, so different files must never share a name: a file whose own name an earlier,
// different file holds gets "stem~2.ext", "stem~3.ext", ... instead, and a file with the same
// name and the same bytes as an earlier one shares that one's copy.
//
// A data name is also one that every dictionary reader can look up and every file system can
// hold, since the data folder made on Linux is packed or copied on Windows too.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/platform.h"
#include "text/WideText.h"

namespace folion {

// The name as Windows file systems compare names: each character upper-cased on its own, one
// for one. A character whose upper case is several characters, or is ASCII while the character
// is not ("ı", "ſ"), stays as it is.
WideText FoldedName(const WideText& name);

// `name` with "~" and `number` before its extension ("a.png" gives "a~2.png"); a name with no
// "." or only a leading one gets it at its end (".htaccess~2").
WideText NumberedName(const WideText& name, std::int32_t number);

// `name` as a data name: "?" and "#" (which readers take for the start of a query or a
// fragment: GoldenDict shows no picture named "logo.png?v=2"), the characters Windows refuses in
// a name (\ / : * ? " < > | and the control characters) and a final dot or blank each become
// "_", and a Windows device name (CON, NUL, COM1, ... with any extension) gets a "_" after its
// stem. A name that holds none of these is returned as it is.
WideText SafeDataName(const WideText& name);

// A data name as the output writes it, into a page, a style sheet or a report: a name that is
// not UTF-8 is read in the pages' code page (platform::nameAsText says how).
WideText DataNameText(const WideText& name, const platform::CodePage& pageCodePage);

// Whether the two files hold the same bytes; false when either cannot be read.
bool SameBytes(const WideText& a, const WideText& b);
// Whether the file holds exactly `bytes`; false when it cannot be read.
bool HoldsBytes(const WideText& path, std::string_view bytes);
// Reads the whole file into `bytes`.
platform::OsError ReadWholeFile(const WideText& path, std::string& bytes);

class DataNames {
public:
    struct Assigned {
        WideText name;
        bool isShared = false;   // an earlier file with the same bytes has the name: no copy
        bool isRenamed = false;  // not its own name: an earlier, different file holds that
    };

    // Whether the file at `path` may share the copy of the earlier file at `holderPath`, which
    // holds the same bytes: for files whose copies are not their bytes alone.
    using ShareTest = std::function<bool(const WideText& holderPath, const WideText& path)>;

    // Gives the file at `path`, whose own name is `name`, its name in the data folder: its own
    // name made safe, numbered when an earlier, different file holds that. With `mayShare`, a
    // file with the same bytes as the holder shares its copy only when `mayShare` agrees.
    Assigned Assign(const WideText& path, const WideText& name, const ShareTest& mayShare = {});
    // The first of `name`, its numbered forms, that no file holds: for a temporary file.
    WideText Unheld(const WideText& name) const;
    // Whether a file holds `name` (in any letter case, as Windows compares names).
    bool Holds(const WideText& name) const;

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
