// The data copier: every file of the tree that is not a page lands in the flat data folder under
// its data name. Before anything is converted, it gives each such file that name; it tells the
// output tap which files it is about to copy; it copies them (a style sheet that the style
// rewriter rewrites, it writes); and with usedFilesOnly, once every page is converted, it finds
// what the pages use and copies only that.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "convert/ConversionOptions.h"
#include "convert/DataNames.h"
#include "convert/OutputTap.h"
#include "convert/RunReporter.h"
#include "convert/SourceTree.h"
#include "convert/StyleRewriter.h"
#include "text/WideText.h"

namespace folion {

class DataCopier {
public:
    // `dataDir` ends with a backslash; `tap` is null for none.
    DataCopier(SourceTree& tree, StyleRewriter& styles, RunReporter& reporter,
               const ConversionOptions& options, WideText dataDir, OutputTap* tap)
        : m_tree(tree),
          m_styles(styles),
          m_reporter(reporter),
          m_options(options),
          m_dataDir(std::move(dataDir)),
          m_tap(tap) {}

    // Gives every regular file of the listed tree that is not a page its data name, in walk
    // order, so that a page can point at a file listed after it.
    void GiveDataNames();
    // Whether `name`, in the data folder, is a copy that a run that died left under its passing
    // name: never a file of the tree's own data name.
    bool IsLeftoverCopy(std::u16string_view name) const;

    // Writes the style sheets and tells the tap what is to be copied: before the other copies.
    void StartDataCopies();
    // Copies the file listed at `index` into the data folder, unless it is not to be copied.
    void CopyToData(std::size_t index);
    // The same in two steps: the copy, which touches only the file system and may be made on
    // another thread, ahead of the file's turn (never two at once); and in the file's turn, its
    // outcome, which the run counts and tells.
    struct CopyOutcome {
        enum class Kind { NotCopied, Copied, Failed } kind;
        platform::OsError error = 0;
    };
    CopyOutcome Copy(std::size_t index) const;
    void TakeOutcome(std::size_t index, const CopyOutcome& outcome);
    // A kept style sheet link names the file listed at `index`, which is not a ".css": it is a
    // style sheet all the same, and its copy is written as one.
    void TakeAsStyleSheet(std::size_t index);

    // Once every page is converted: which files are used, and how many copies no page uses.
    void FollowUses();
    // The copies of files that no page uses now, which an earlier run made: before the copies
    // of a run that copies only the files that pages use.
    void RemoveUnusedCopies();
    std::int64_t UnusedFiles() const { return m_unusedFiles; }
    const WideText& DataFolder() const { return m_dataDir; }

private:
    bool IsCopiedToData(const SourceTree::File& file) const;
    std::vector<PlannedCopy> PlannedCopies() const;
    bool WriteStyleSheet(std::size_t index);
    platform::OsError WriteDataFile(const WideText& dataName, const std::string& bytes);

    SourceTree& m_tree;
    StyleRewriter& m_styles;
    RunReporter& m_reporter;
    const ConversionOptions& m_options;
    WideText m_dataDir;
    OutputTap* m_tap;
    DataNames m_dataNames;
    WideText m_copyName;  // the passing name of a copy in the data folder
    // The data names of the copies that some page uses, once every page is converted.
    std::unordered_set<WideText, WideTextHash> m_usedNames;
    std::int64_t m_unusedFiles = 0;
};

}  // namespace folion
