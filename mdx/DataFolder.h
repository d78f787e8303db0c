// The files of the data folder as keys of the .mdd: "\" + the path inside the folder with
// backslashes, in UTF-16LE, keeping the file's own letter case.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "mdx/BuildProblem.h"
#include "mdx/DictionaryFile.h"
#include "text/WideText.h"

namespace folion::mdx {

struct DataFile {
    WideText path;
    std::uint64_t size = 0;
};

// Lists the folder's files, its subfolders' too, as keys whose origin indexes `files`. Empty
// files are skipped with a warning: readers take them for missing ones.
std::vector<KeyEntry> ListDataFiles(const WideText& folder, std::vector<DataFile>& files,
                                    const std::function<void(const BuildProblem&)>& report);

// The records of the .mdd: each data file's bytes, streamed. A file whose size is not the one
// listed fails the build.
class DataFileRecords : public RecordSource {
public:
    explicit DataFileRecords(const std::vector<DataFile>& files);
    void AddRecord(const KeyEntry& key, RecordSink& sink) override;

private:
    const std::vector<DataFile>& m_files;
    std::string m_buffer;
};

// The key of a file at `relative` (backslashes, no leading one) inside the data folder.
std::string DataKey(const WideText& relative);

}  // namespace folion::mdx
