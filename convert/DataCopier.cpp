#include "convert/DataCopier.h"

#include <optional>

#include "convert/RunTemporaries.h"
#include "platform/FileSystem.h"

namespace folion {

void DataCopier::GiveDataNames() {
    // Two style sheets with the same bytes make different copies when their references name
    // different files from where each of them lies.
    DataNames::ShareTest sameTargets = [this](const WideText& holder, const WideText& path) {
        return m_styles.TargetsOf(holder) == m_styles.TargetsOf(path);
    };
    for (std::size_t i = 0; i < m_tree.Size(); ++i) {
        SourceTree::File& file = m_tree[i];
        if (file.isPage || file.kind == platform::FileKind::Special) continue;
        file.isStyleSheet = m_options.keepStyles && loweredAscii(file.name.rightOf(4)) == u".css";
        DataNames::Assigned assigned =
            m_dataNames.Assign(m_tree.PathOf(file), file.name,
                               file.isStyleSheet ? sameTargets : DataNames::ShareTest());
        file.dataName = assigned.name;
        file.sharesCopy = assigned.isShared;
        if (assigned.isRenamed)
            m_reporter.Report({ProblemKind::DataFileRenamed,
                               m_tree.PathOf(file),
                               {},
                               DataNameText(assigned.name, m_options.pageCodePage)});
    }
    m_copyName = m_dataNames.Unheld(kPassingCopyName);
}

bool DataCopier::IsLeftoverCopy(std::u16string_view name) const {
    return IsPassingCopyName(name) && !m_dataNames.Holds(WideText(name));
}

// A file that is not a page lands under its data name, unless it shares an earlier file's copy,
// or no page uses it and only the used files are copied.
bool DataCopier::IsCopiedToData(const SourceTree::File& file) const {
    return file.kind != platform::FileKind::Special && !file.dataName.isEmpty() &&
           !file.sharesCopy && (!m_options.usedFilesOnly || m_usedNames.contains(file.dataName));
}

// The files that CopyToData will copy, in the order it will; a style sheet from its copy, which
// is written already.
std::vector<PlannedCopy> DataCopier::PlannedCopies() const {
    std::vector<PlannedCopy> copies;
    for (std::size_t i = 0; i < m_tree.Size(); ++i) {
        const SourceTree::File& file = m_tree[i];
        if (!IsCopiedToData(file)) continue;
        copies.push_back(
            {file.isWritten ? m_dataDir + file.dataName : m_tree.PathOf(file), file.dataName});
    }
    return copies;
}

// The style sheets are written before the plan goes to the tap, which packs their copies rather
// than the sheets of the tree.
void DataCopier::StartDataCopies() {
    bool allWritten = true;
    for (std::size_t i = 0; i < m_tree.Size(); ++i) {
        if (!m_tree[i].isStyleSheet || !IsCopiedToData(m_tree[i])) continue;
        m_reporter.CheckForStop();
        allWritten = WriteStyleSheet(i) && allWritten;
    }
    if (m_tap == nullptr) return;
    m_tap->OnDataPlanned(m_dataDir, PlannedCopies());
    if (!allWritten) m_tap->OnDataNotCopied();
}

// Once every page is converted: the files that the used style sheets name are used too, and so on
// down every chain of @import; what is left, no page uses.
void DataCopier::FollowUses() {
    std::vector<std::size_t> sheets;
    for (std::size_t i = 0; i < m_tree.Size(); ++i) {
        if (m_tree[i].isUsed && m_tree[i].isStyleSheet) sheets.push_back(i);
    }
    while (!sheets.empty()) {
        m_reporter.CheckForStop();
        std::size_t sheet = sheets.back();
        sheets.pop_back();
        for (std::size_t used : m_styles.UsesOf(sheet)) {
            SourceTree::File& file = m_tree[used];
            if (file.isUsed) continue;
            file.isUsed = true;
            if (file.isStyleSheet) sheets.push_back(used);
        }
    }
    for (std::size_t i = 0; i < m_tree.Size(); ++i) {
        if (m_tree[i].isUsed) m_usedNames.insert(m_tree[i].dataName);
    }
    // Counted among the copies made: a copy that failed is no file of the data folder.
    for (std::size_t i = 0; i < m_tree.Size(); ++i) {
        const SourceTree::File& file = m_tree[i];
        if (file.kind != platform::FileKind::Special && !file.dataName.isEmpty() &&
            !file.sharesCopy && !file.copyFailed && !m_usedNames.contains(file.dataName))
            ++m_unusedFiles;
    }
}

// A copy that an earlier run made of a file that no page uses now would still go into the
// dictionary, which packs whatever the data folder holds: it goes. Only the names the run gives
// files of the tree are touched, never another file of the folder.
void DataCopier::RemoveUnusedCopies() {
    for (std::size_t i = 0; i < m_tree.Size(); ++i) {
        const SourceTree::File& file = m_tree[i];
        if (file.kind == platform::FileKind::Special || file.dataName.isEmpty() ||
            file.sharesCopy || IsCopiedToData(file))
            continue;
        platform::fileSystem().removeFile((m_dataDir + file.dataName).view());
    }
}

// The data folder is flat: a file lands under its data name.
void DataCopier::CopyToData(std::size_t index) { TakeOutcome(index, Copy(index)); }

// A run over the same tree again finds most copies in place: a copy that holds the file's bytes
// already stays. Reading both costs less than writing it again, and renaming a file over
// another makes ext4 start writing the new one out at once. Only the file system is touched:
// the outcome is told in the file's turn.
DataCopier::CopyOutcome DataCopier::Copy(std::size_t index) const {
    const SourceTree::File& file = m_tree[index];
    if (!IsCopiedToData(file) || file.copyFailed) return {CopyOutcome::Kind::NotCopied};
    if (file.isWritten) return {CopyOutcome::Kind::Copied};
    WideText path = m_tree.PathOf(file);
    WideText target = m_dataDir + file.dataName;
    if (SameBytes(target, path)) return {CopyOutcome::Kind::Copied};
    // Copied under the passing name, then renamed over the old copy: a copy that fails never
    // leaves a cut-off file under the real name.
    WideText copy = m_dataDir + m_copyName;
    platform::OsError error = platform::fileSystem().copyFile(path.view(), copy.view());
    if (error == 0) error = platform::fileSystem().renameFile(copy.view(), target.view());
    if (error != 0) {
        platform::fileSystem().removeFile(copy.view());
        return {CopyOutcome::Kind::Failed, error};
    }
    return {CopyOutcome::Kind::Copied};
}

void DataCopier::TakeOutcome(std::size_t index, const CopyOutcome& outcome) {
    switch (outcome.kind) {
        case CopyOutcome::Kind::NotCopied:
            break;
        case CopyOutcome::Kind::Copied:
            ++m_reporter.Progress().filesCopied;
            break;
        case CopyOutcome::Kind::Failed: {
            SourceTree::File& file = m_tree[index];
            if (m_tap != nullptr) m_tap->OnDataNotCopied();
            file.copyFailed = true;
            m_reporter.Report(
                {ProblemKind::CopyFailed, m_tree.PathOf(file), {}, {}, outcome.error});
            break;
        }
    }
}

// Its copy was planned, and may be made already, as it lies in the tree: it is written again,
// and the dictionary packs the data folder after the run. A file that shares another's copy
// stays as it is, since the copy is the other one's too.
void DataCopier::TakeAsStyleSheet(std::size_t index) {
    SourceTree::File& file = m_tree[index];
    if (file.isStyleSheet || file.sharesCopy || !m_options.keepStyles) return;
    file.isStyleSheet = true;
    // When only the files that pages use are copied, nothing is copied yet.
    if (m_options.usedFilesOnly) return;
    WriteStyleSheet(index);
    if (m_tap != nullptr) m_tap->OnDataNotCopied();
}

// Writes the rewritten copy of the style sheet at `index`; false, reported, when it cannot.
bool DataCopier::WriteStyleSheet(std::size_t index) {
    SourceTree::File& file = m_tree[index];
    StyleRewriter::SheetCopy sheet = m_styles.Rewrite(index);
    platform::OsError error = sheet.error;
    if (error == 0) error = WriteDataFile(file.dataName, sheet.bytes);
    if (error != 0) {
        file.copyFailed = true;
        m_reporter.Report({ProblemKind::CopyFailed, m_tree.PathOf(file), {}, {}, error});
        return false;
    }
    file.isWritten = true;
    return true;
}

// A copy whose bytes the run makes itself (a rewritten style sheet), as copies are made: under
// the passing name, then renamed; and left as it is when it holds those bytes already.
platform::OsError DataCopier::WriteDataFile(const WideText& dataName, const std::string& bytes) {
    WideText target = m_dataDir + dataName;
    if (HoldsBytes(target, bytes)) return 0;
    WideText copy = m_dataDir + m_copyName;
    platform::FileHandle file = platform::kNoFile;
    platform::OsError error =
        platform::fileSystem().openFile(copy.view(), platform::OpenMode::CreateWrite, file);
    if (error == 0) {
        error = platform::fileSystem().writeFile(file, bytes.data(), bytes.size());
        platform::OsError closeError = platform::fileSystem().closeFile(file);
        if (error == 0) error = closeError;
    }
    if (error == 0) error = platform::fileSystem().renameFile(copy.view(), target.view());
    if (error != 0) platform::fileSystem().removeFile(copy.view());
    return error;
}

}  // namespace folion
