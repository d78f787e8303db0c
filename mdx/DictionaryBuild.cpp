#include "mdx/DictionaryBuild.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <new>
#include <unordered_set>

#include "mdx/DataFolder.h"
#include "mdx/DictionaryFile.h"
#include "mdx/RecordText.h"
#include "mdx/SortKey.h"
#include "mdx/SourceText.h"
#include "platform/FileSystem.h"
#include "platform/platform.h"

namespace folion::mdx {

namespace {

// Unwinds a build that the front end asked to stop.
struct BuildStopped {};

// The files of the build's own beside NAME.mdx and NAME.mdd, named NAME + one of these: the two
// under their temporary names, the extra keys' records, and the entries' records of a build that
// reads a finished text.
constexpr char16_t kMdxTemporary[] = u".mdx.part";
constexpr char16_t kMddTemporary[] = u".mdd.part";
constexpr char16_t kExtraKeyRecords[] = u".mdx.keys";
constexpr char16_t kEntryRecords[] = u".mdx.entries";
// Those and the scratch files named after them: each dictionary file's records
// (WriteDictionaryFile), and the keys and blocks of the entries (SourceText).
constexpr std::u16string_view kBuildFileEndings[] = {
    kMdxTemporary,    u".mdx.part.records", kMddTemporary,        u".mdd.part.records",
    kExtraKeyRecords, kEntryRecords,        u".mdx.entries.keys", u".mdx.entries.blocks",
};

// The records of the extra keys, as they are given: held in memory up to kMostHeld, else written to
// a scratch file of their own and read back in key order. The keys come in parts, one a core,
// given at the same time: each part's records and sort keys are made on its own thread, and only
// the writing of a megabyte of them at a time takes turns.
class ExtraRecords {
public:
    explicit ExtraRecords(WideText path) : m_path(std::move(path)), m_own({m_path}) {}

    // Takes the keys from `extraKeys` (when not null), adding one key entry each to `keys`,
    // whose origin is its number among them. Gives how many there were.
    std::int64_t Take(ExtraKeys* extraKeys, std::vector<KeyEntry>& keys) {
        if (extraKeys == nullptr) return 0;
        std::vector<Part> parts(std::min<std::size_t>(platform::usableCores(), kMostParts));
        // Until the records pass kMostHeld, they stay where they were made; past it, every part
        // writes its own to the file as they come.
        std::atomic<std::uint64_t> made = 0;
        std::atomic<bool> written = false;
        std::mutex writing;
        std::unique_ptr<OutputFile> out;
        auto write = [&](Part& part) {
            std::lock_guard<std::mutex> lock(writing);
            if (!out) out = std::make_unique<OutputFile>(m_path);
            part.Write(*out);
        };
        extraKeys->Finish(parts.size(),
                          [&](std::size_t index, std::string_view key, std::string_view lines) {
                              Part& part = parts[index];
                              std::size_t size = part.AddRecord(lines);
                              part.keys.push_back({std::string(key), MdxSortKey(key), size, 0});
                              if (made.fetch_add(size) + size > kMostHeld) written = true;
                              if (written && part.unwritten >= kChunk) write(part);
                          });
        if (written) {
            for (Part& part : parts)
                write(part);
            out->Close();
            platform::OsError error = 0;
            m_records = std::make_unique<InputFile>(m_path, error);
            if (error != 0) FailWith(BuildProblemKind::SourceUnreadable, m_path, error);
        }
        std::size_t given = 0;
        for (const Part& part : parts)
            given += part.keys.size();
        keys.reserve(keys.size() + given);
        for (std::size_t index = 0; index < parts.size(); ++index) {
            Part& part = parts[index];
            for (std::size_t i = 0; i < part.keys.size(); ++i) {
                part.keys[i].origin = m_offsets.size();
                m_offsets.push_back(part.offsets[i]);
                m_partOf.push_back(static_cast<std::uint8_t>(index));
                keys.push_back(std::move(part.keys[i]));
            }
            if (!written) m_held.push_back(std::move(part.chunks));
        }
        return static_cast<std::int64_t>(m_offsets.size());
    }

    // The record of the `index`th extra key, `size` bytes, read into `buffer` unless held.
    std::string_view Record(std::size_t index, std::uint64_t size, std::string& buffer) const {
        if (!m_records) {
            std::uint64_t place = m_offsets[index];
            return std::string_view(m_held[m_partOf[index]][place >> 32])
                .substr(place & 0xFFFFFFFF, static_cast<std::size_t>(size));
        }
        buffer.resize(static_cast<std::size_t>(size));
        m_records->Seek(m_offsets[index]);
        if (m_records->Read(buffer.data(), buffer.size()) != buffer.size())
            FailWith(BuildProblemKind::DataFileChanged, m_path, 0);
        return buffer;
    }

private:
    static constexpr std::string_view kLinkStart = "@@@LINK=";
    static constexpr std::size_t kMostParts = 4;
    // The records are read in the order of the keys, which is not the order they were made in:
    // up to this size they are held, not sought one by one in the file.
    static constexpr std::uint64_t kMostHeld = 8 << 20;
    // The records wait in chunks of this size, which never grow past what they reserved: memory
    // holds the records and little more, and a chunk at a time is written.
    static constexpr std::size_t kChunk = 1 << 20;

    // The keys of one part as they are given, and where their records went.
    struct Part {
        RecordText text;
        std::string record;               // the last one made
        std::vector<std::string> chunks;  // the records not written, one after the other
        std::size_t unwritten = 0;        // their bytes
        std::vector<KeyEntry> keys;
        // Where each record lies: in the file once written, else its chunk (the high half) and
        // its place in it.
        std::vector<std::uint64_t> offsets;
        std::size_t firstUnwritten = 0;

        // Adds the record of `lines` to those not written, and gives its size.
        std::size_t AddRecord(std::string_view lines) {
            record.clear();
            if (lines.starts_with(kLinkStart)) {
                record = LinkRecord(lines.substr(kLinkStart.size()));
            } else {
                text.Begin(record);
                for (std::size_t line = 0; line <= lines.size();) {
                    std::size_t end = std::min(lines.find('\n', line), lines.size());
                    text.AddLine(lines.substr(line, end - line));
                    line = end + 1;
                }
                text.Finish();
            }
            if (chunks.empty() || chunks.back().capacity() - chunks.back().size() < record.size()) {
                chunks.emplace_back();
                chunks.back().reserve(std::max(kChunk, record.size()));
            }
            offsets.push_back((static_cast<std::uint64_t>(chunks.size() - 1) << 32) |
                              chunks.back().size());
            chunks.back().append(record);
            unwritten += record.size();
            return record.size();
        }

        void Write(OutputFile& out) {
            std::vector<std::uint64_t> chunkAt;
            for (const std::string& chunk : chunks) {
                chunkAt.push_back(out.Offset());
                out.Write(chunk);
            }
            for (std::size_t i = firstUnwritten; i < offsets.size(); ++i)
                offsets[i] = chunkAt[offsets[i] >> 32] + (offsets[i] & 0xFFFFFFFF);
            firstUnwritten = offsets.size();
            chunks.clear();
            unwritten = 0;
        }
    };

    WideText m_path;
    OwnFiles m_own;
    std::vector<std::uint64_t> m_offsets;
    std::vector<std::uint8_t> m_partOf;            // of each record held
    std::vector<std::vector<std::string>> m_held;  // each part's chunks, when they were held
    std::unique_ptr<InputFile> m_records;
};

// The records of the .mdx: bodies read back from the source text, alias links, and the entries
// of the extra keys, read back from their own scratch file.
class EntryRecords : public RecordSource {
public:
    EntryRecords(SourceText& text, const SourceEntries& entries,
                 const std::vector<std::string>& linkTargets, const ExtraRecords& extra)
        : m_text(text), m_entries(entries), m_linkTargets(linkTargets), m_extra(extra) {}

    bool HasStoredBlock(const KeyEntry& key) const override {
        return key.origin < m_entries.size() && m_entries[key.origin].blockSize > 0;
    }
    std::string StoredBlock(const KeyEntry& key) override {
        return m_text.StoredBlock(m_entries[key.origin]);
    }

    void AddRecord(const KeyEntry& key, RecordSink& sink) override {
        std::size_t links = m_entries.size() + m_linkTargets.size();
        if (key.origin < m_entries.size()) {
            sink.Add(m_text.Record(m_entries[key.origin]));
        } else if (key.origin < links) {
            m_link = LinkRecord(m_linkTargets[key.origin - m_entries.size()]);
            sink.Add(m_link);
        } else {
            sink.Add(m_extra.Record(key.origin - links, key.recordSize, m_link));
        }
    }

private:
    SourceText& m_text;
    const SourceEntries& m_entries;
    const std::vector<std::string>& m_linkTargets;
    const ExtraRecords& m_extra;
    std::string m_link;
};

// The keys of the .mdx: one per entry, and an alias for each distinct key that holds a
// no-break space, since nobody types one. The alias links to the key as it is.
std::vector<KeyEntry> EntryKeys(SourceText& text, const SourceEntries& entries,
                                std::vector<std::string>& linkTargets) {
    std::vector<KeyEntry> keys;
    keys.reserve(entries.size());
    std::unordered_set<std::string> aliased;
    text.ReadKeys(entries, [&](std::size_t i, std::string_view key) {
        keys.push_back({std::string(key), MdxSortKey(key), entries[i].recordSize, i});
        std::string alias = AliasKey(key);
        if (alias.empty() || !aliased.emplace(key).second) return;
        linkTargets.push_back(std::string(key));
        std::string record = LinkRecord(key);
        keys.push_back(
            {alias, MdxSortKey(alias), record.size(), entries.size() + linkTargets.size() - 1});
    });
    return keys;
}

// Puts each new file (temporary, path) in place, and removes `gone`, as one: the earlier files
// step aside under names of their own first and come back when a new one cannot take its place,
// so that a build that fails there leaves the earlier dictionary whole, never the .mdx of one
// build beside the .mdd of another.
void PutInPlace(const std::vector<std::pair<WideText, WideText>>& files, const WideText& gone) {
    platform::FileSystem& fileSystem = platform::fileSystem();
    std::vector<WideText> earlier;
    std::vector<WideText> placed;
    auto undo = [&] {
        for (const WideText& path : placed)
            fileSystem.removeFile(path.view());
        for (const WideText& path : earlier)
            fileSystem.renameFile((path + u".earlier").view(), path.view());
    };
    std::vector<WideText> paths;
    for (const auto& [temporary, path] : files)
        paths.push_back(path);
    if (!gone.isEmpty()) paths.push_back(gone);
    for (const WideText& path : paths) {
        platform::FileInfo info;
        if (fileSystem.fileInfo(path.view(), info) != 0) continue;  // none to keep
        if (platform::OsError error =
                fileSystem.renameFile(path.view(), (path + u".earlier").view())) {
            undo();
            FailWith(BuildProblemKind::WriteFailed, path, error);
        }
        earlier.push_back(path);
    }
    for (const auto& [temporary, path] : files) {
        if (platform::OsError error = fileSystem.renameFile(temporary.view(), path.view())) {
            undo();
            FailWith(BuildProblemKind::WriteFailed, path, error);
        }
        placed.push_back(path);
    }
    for (const WideText& path : earlier)
        fileSystem.removeFile((path + u".earlier").view());
}

// NAME.mdx and NAME.mdd without their extension.
WideText BasePath(const DictionaryRequest& request) {
    WideText base = request.outputFolder;
    if (!base.endsWith(u"\\")) base.append(u'\\');
    base.append(request.name.view());
    return base;
}

// The .mdd, from the blocks written while the run went on when they are those of the data
// folder as it is now; true when they were.
bool WriteDataFile(const WideText& path, const WideText& headerText,
                   const std::vector<DataFile>& files, std::vector<KeyEntry>& keys,
                   PrepackedData* prepacked, const std::function<void()>& checkForStop) {
    SortKeys(keys);
    std::vector<RecordBlockSize> blocks;
    if (prepacked != nullptr && prepacked->Take(keys, blocks, checkForStop)) {
        AssembleDictionaryFile(path, headerText, keys, 2, blocks, prepacked->ScratchPath());
        return true;
    }
    DataFileRecords records(files);
    WriteDictionaryFile(path, headerText, keys, 2, records, checkForStop);
    return false;
}

// The source text after its first pass: its entries, and the text to read their records from.
struct ReadText {
    std::unique_ptr<SourceText> text;
    SourceEntries entries;
    ExtraKeys* extraKeys = nullptr;
};

using Report = std::function<void(BuildProblem)>;

// The second pass and the data folder: NAME.mdx and NAME.mdd under their temporary names, then
// both put in place.
void WriteDictionary(const DictionaryRequest& request, ReadText& read, PrepackedData* prepacked,
                     BuildListener& listener, const Report& report, DictionaryResult& result) {
    WideText base = BasePath(request);
    WideText mdxTemporary = base + kMdxTemporary;
    WideText mddTemporary = base + kMddTemporary;
    // Whatever is left of them once the build is over: nothing after a build that completed.
    OwnFiles temporaries({mdxTemporary, mddTemporary});
    HeaderFields header{request.title, request.description, TodayForHeader()};

    // The extra keys first: what found them is gone before the headwords' keys are held.
    ExtraRecords extraRecords(base + kExtraKeyRecords);
    std::vector<KeyEntry> extraKeys;
    result.extraKeys = extraRecords.Take(read.extraKeys, extraKeys);
    std::vector<std::string> linkTargets;
    std::vector<KeyEntry> keys = EntryKeys(*read.text, read.entries, linkTargets);
    result.entries = static_cast<std::int64_t>(read.entries.size());
    result.aliases = static_cast<std::int64_t>(linkTargets.size());
    keys.reserve(keys.size() + extraKeys.size());
    for (KeyEntry& key : extraKeys) {
        key.origin += read.entries.size() + linkTargets.size();
        keys.push_back(std::move(key));
    }
    extraKeys = {};
    std::vector<DataFile> files;
    std::vector<KeyEntry> fileKeys = ListDataFiles(request.dataFolder, files, report);
    result.dataFiles = static_cast<std::int64_t>(files.size());

    // The two files are written at the same time: the .mdx waits on its records as often as on
    // the cores, and the .mdd's pictures fill the gaps. A failure or a stop on either side
    // stops the other.
    std::atomic<bool> failed = false;
    auto checkForStop = [&listener, &failed] {
        if (failed) throw BuildStopped{};
        if (listener.StopRequested()) throw BuildStopped{};
    };
    std::exception_ptr mddFailure;
    std::thread mddWriter;
    if (!fileKeys.empty()) {
        mddWriter = std::thread([&] {
            try {
                result.dataPackedAlong = WriteDataFile(mddTemporary, MddHeaderText(header), files,
                                                       fileKeys, prepacked, checkForStop);
            } catch (...) {
                mddFailure = std::current_exception();
                failed = true;
            }
        });
    }
    std::exception_ptr mdxFailure;
    try {
        EntryRecords entryRecords(*read.text, read.entries, linkTargets, extraRecords);
        WriteDictionaryFile(mdxTemporary, MdxHeaderText(header), keys, 1, entryRecords,
                            checkForStop);
    } catch (...) {
        mdxFailure = std::current_exception();
        failed = true;
    }
    if (mddWriter.joinable()) mddWriter.join();
    // The side that failed first speaks: the other one only stopped because of it.
    for (const std::exception_ptr& failure : {mdxFailure, mddFailure}) {
        if (!failure) continue;
        try {
            std::rethrow_exception(failure);
        } catch (const BuildStopped&) {
            if (listener.StopRequested()) throw;
        }
    }

    result.mdxPath = base + u".mdx";
    if (fileKeys.empty()) {
        // A .mdd left from an earlier build would lend this dictionary its old files.
        PutInPlace({{mdxTemporary, result.mdxPath}}, base + u".mdd");
    } else {
        result.mddPath = base + u".mdd";
        PutInPlace({{mdxTemporary, result.mdxPath}, {mddTemporary, result.mddPath}}, {});
    }
    result.built = true;
}

// A whole build: `readText` gives the first pass, whose records lie in `recordsPath`.
template <typename ReadStage>
DictionaryResult Build(const DictionaryRequest& request, BuildListener& listener,
                       const WideText& recordsPath, PrepackedData* prepacked, ReadStage readText) {
    DictionaryResult result;
    OwnFiles records({recordsPath});
    // Problems of the source text name its lines; the path is added here.
    Report report = [&](BuildProblem problem) {
        if (LosesData(problem.kind)) result.lostData = true;
        if (problem.path.isEmpty()) problem.path = request.sourceText;
        listener.OnProblem(problem);
    };
    try {
        ReadText read = readText(report);
        WriteDictionary(request, read, prepacked, listener, report, result);
    } catch (const BuildFailure& failure) {
        result.failure = failure.problem;
        if (result.failure.path.isEmpty()) result.failure.path = request.sourceText;
    } catch (const BuildStopped&) {
        result.interrupted = true;
    } catch (const std::bad_alloc&) {
        result.failure = BuildProblem{BuildProblemKind::OutOfMemory};
    }
    return result;
}

}  // namespace

DictionaryResult BuildDictionary(const DictionaryRequest& request, BuildListener& listener) {
    WideText recordsPath = BasePath(request) + kEntryRecords;
    return Build(request, listener, recordsPath, nullptr, [&](const Report& report) {
        ReadText read;
        read.text = std::make_unique<SourceText>(request.sourceText, recordsPath);
        read.entries = read.text->ReadEntries(report, request.extraKeys);
        read.extraKeys = request.extraKeys;
        return read;
    });
}

DictionaryAlongRun::DictionaryAlongRun(WideText recordsPath, ExtraKeys* extraKeys)
    : m_recordsPath(std::move(recordsPath)),
      m_extraKeys(extraKeys),
      m_records({m_recordsPath}),
      m_reader([this] { ReadFirstPass(); }) {}

DictionaryAlongRun::~DictionaryAlongRun() {
    m_data.reset();
    m_feed.Abandon();
    if (m_reader.joinable()) m_reader.join();
    m_text.reset();
}

void DictionaryAlongRun::ReadFirstPass() {
    try {
        m_text = std::make_unique<SourceText>(m_feed, m_recordsPath);
        m_entries = m_text->ReadEntries(
            [this](const BuildProblem& problem) { m_warnings.push_back(problem); }, m_extraKeys);
    } catch (const FeedAbandoned&) {
    } catch (...) {
        m_failure = std::current_exception();
    }
    // A text that fails early need not be handed over to the end.
    m_feed.StopReading();
}

DictionaryResult DictionaryAlongRun::Finish(const DictionaryRequest& request,
                                            BuildListener& listener) {
    m_feed.Finish();
    m_reader.join();
    DictionaryResult result =
        Build(request, listener, m_recordsPath, m_data.get(), [this](const Report& report) {
            for (const BuildProblem& warning : m_warnings)
                report(warning);
            if (m_failure) std::rethrow_exception(m_failure);
            return ReadText{std::move(m_text), std::move(m_entries), m_extraKeys};
        });
    m_data.reset();
    return result;
}

void DictionaryAlongRun::PlanData(PlannedData plan) {
    m_data = std::make_unique<PrepackedData>(std::move(plan), m_recordsPath + u".data");
}

void DictionaryAlongRun::DropData() {
    if (m_data) m_data->Drop();
}

bool IsBuildTemporaryName(std::u16string_view name) {
    for (std::u16string_view ending : kBuildFileEndings) {
        if (name.size() > ending.size() && name.ends_with(ending)) return true;
    }
    return false;
}

}  // namespace folion::mdx
