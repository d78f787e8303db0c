// What a dictionary build tells its front end: the problems it met, each with the place it met
// them (a line of the source text, or a file of the data folder). The build itself prints
// nothing; the front end words each problem for the user.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "text/WideText.h"

namespace folion::mdx {

enum class BuildProblemKind {
    // Bad source text: the build stops and writes nothing.
    NoEntry,            // the source text holds no entry
    UnterminatedEntry,  // line: the headword of the last entry, which has no closing line
    EmptyHeadword,      // line
    Utf16WithoutMark,   // the source text looks like UTF-16 but has no FF FE mark
    NulInText,          // line: a zero character inside an entry
    HeadwordTooLong,    // line; count: its length in bytes
    // Warnings: the build goes on.
    LongHeadword,          // line; count: its length in bytes (some builders refuse over 255)
    EmptyDataFileSkipped,  // path
    SpecialFileSkipped,    // path: a FIFO, socket or device in the data folder
    DataCycleSkipped,      // path: a folder link that leads back up the data folder
    // Input lost: the build goes on without it.
    DataFileUnreadable,  // path; error
    DataFolderUnlisted,  // path; error
    // The build could not finish: nothing is replaced.
    SourceUnreadable,  // path; error
    WriteFailed,       // path; error
    DataFileChanged,   // path: a data file that changed size while it was packed
    OutOfMemory,
};

struct BuildProblem {
    BuildProblemKind kind;
    std::int64_t line = 0;  // 1-based line of the source text, 0 when none
    WideText path = {};
    platform::OsError error = 0;
    std::int64_t count = 0;
};

// Whether a problem means that some input is missing from the dictionary.
inline bool LosesData(BuildProblemKind kind) {
    return kind == BuildProblemKind::DataFileUnreadable ||
           kind == BuildProblemKind::DataFolderUnlisted;
}

inline bool IsWarning(BuildProblemKind kind) {
    return kind == BuildProblemKind::LongHeadword ||
           kind == BuildProblemKind::EmptyDataFileSkipped ||
           kind == BuildProblemKind::SpecialFileSkipped ||
           kind == BuildProblemKind::DataCycleSkipped || LosesData(kind);
}

}  // namespace folion::mdx
