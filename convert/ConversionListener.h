// What a conversion run tells its front end. The run itself prints and shows nothing: the
// command line prints what it hears, the dialog shows it.
#pragma once

#include <array>
#include <cstdint>

#include "platform/platform.h"
#include "text/WideText.h"

namespace folion {

struct ConversionProgress {
    std::int64_t folders = 0;
    std::int64_t files = 0;
    std::int64_t totalFiles = 0;  // known once the tree is listed, before the first file
    std::int64_t pages = 0;
    std::int64_t entries = 0;
    std::int64_t filesCopied = 0;
    std::int64_t pageBytes = 0;
};

enum class ProblemKind {
    CopyFailed,          // path: the file; error
    ReadFailed,          // path: the page; error
    ListFailed,          // path: the folder; error
    SpecialFileSkipped,  // path: a FIFO, socket or device
    CycleSkipped,        // path: the folder link; other: the folder it leads back to
    DataFileRenamed,     // path: the file; detail: its name in the data folder, not its own
    MissingLink,         // path: the page; other: the link as written; detail: the page looked for
    OutsideLink,         // path: the page; other: the link as written; detail: the page, which the
                         // walk does not list (outside the source tree, or in a skipped folder)
    // path: the page or the style sheet; other: the src value, link or url(...) value as
    // written; detail: the file looked for, which the walk does not list
    MissingDataFile,
    HeadwordCollision,  // path: the page; other: the earlier page; detail: the headword
    // path: the first page that declared it; other: the code page used; detail: the encoding
    EncodingUnavailable,
    // Not a kind: how many there are, which the compiler counts.
    Count
};
inline constexpr std::size_t kProblemKinds = static_cast<std::size_t>(ProblemKind::Count);

// Whether a problem means some input did not make it into the output.
inline bool LosesInput(ProblemKind kind) {
    return kind == ProblemKind::CopyFailed || kind == ProblemKind::ReadFailed ||
           kind == ProblemKind::ListFailed;
}

struct Problem {
    ProblemKind kind;
    WideText path = {};
    WideText other = {};
    WideText detail = {};
    platform::OsError error = 0;
};

using ProblemCounts = std::array<std::int64_t, kProblemKinds>;

class ConversionListener {
public:
    virtual ~ConversionListener() = default;
    // Called after each file; a front end shows what it likes of it, as often as it likes.
    virtual void OnProgress(const ConversionProgress&) {}
    virtual void OnProblem(const Problem&) {}
    // A file that a run or a dictionary build that did not finish (killed, crashed, the power
    // gone) left in the output folder is gone: the run that holds the folder now removed it.
    virtual void OnLeftoverRemoved(const WideText& /*path*/) {}
    // Asked before each file: true stops the run cleanly.
    virtual bool StopRequested() { return false; }
};

}  // namespace folion
