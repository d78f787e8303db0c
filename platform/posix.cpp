// The POSIX side of the OS layer.
//
// Paths arrive in Windows form: each call turns "\" into "/" and the UTF-16 units into UTF-8
// bytes. File names that are not valid UTF-8 survive the trip: each byte that cannot be decoded
// becomes one unit U+DC80..U+DCFF, which turns back into the same byte on the way down, so every
// file the listing shows can be opened again.
//
// A "\" inside a POSIX file name is no folder separator: it is U+F05C inside the program (the
// convention Cygwin and WSL use for characters a Windows path cannot hold) and "\" again at the
// call.
#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
// Any header above has told whether this is glibc.
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "platform/platform.h"
#include "platform/unicode.h"

namespace folion::platform {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;
constexpr char16_t kBackslashInName = 0xF05C;

bool isEscapedByte(char16_t unit) {
    return unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF;
}

std::string toFileSystemPath(std::u16string_view path) {
    std::string bytes;
    bytes.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        char16_t unit = path[i];
        if (unit == u'\\') {
            bytes += '/';
        } else if (unit == kBackslashInName) {
            bytes += '\\';
        } else if (isEscapedByte(unit)) {
            bytes += static_cast<char>(unit - kEscapeBase);
        } else {
            unicode::appendUtf8(path, i, bytes);
        }
    }
    return bytes;
}

// The bytes as UTF-16, each byte that is not UTF-8 escaped.
std::u16string fromFileSystemBytes(std::string_view bytes) {
    std::u16string text;
    unicode::decodeUtf8(bytes, text, [](unsigned char byte, std::u16string& out) {
        out += static_cast<char16_t>(kEscapeBase + byte);
    });
    return text;
}

// Keeps a U+F05C that the bytes hold themselves as its three escaped bytes: inside the program
// U+F05C stands for a "\\" of a name, and the bytes must come back unchanged.
std::u16string keepingNameMarker(std::u16string text) {
    if (text.find(kBackslashInName) == std::u16string::npos) return text;
    std::string encoded;
    std::size_t i = 0;
    unicode::appendUtf8(std::u16string_view(&kBackslashInName, 1), i, encoded);
    std::u16string kept;
    for (char16_t unit : text) {
        if (unit != kBackslashInName) {
            kept += unit;
            continue;
        }
        for (char byte : encoded)
            kept += static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(byte));
    }
    return kept;
}

// A name, or a path with "/" separators, from the file system: a "\\" in it becomes U+F05C.
std::u16string fromFileSystemName(std::string_view bytes) {
    std::u16string name = keepingNameMarker(fromFileSystemBytes(bytes));
    std::replace(name.begin(), name.end(), u'\\', kBackslashInName);
    return name;
}

OsError lastError() { return errno != 0 ? errno : EIO; }

FileKind kindOf(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::Regular;
    if (S_ISDIR(mode)) return FileKind::Folder;
    return FileKind::Special;
}

// Lists in the fixed order: the names with a-z taken as A-Z, then the exact names.
bool listsBefore(const FolderEntry& a, const FolderEntry& b) {
    auto upper = [](char16_t unit) -> char16_t {
        return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - 0x20) : unit;
    };
    std::size_t n = std::min(a.name.size(), b.name.size());
    for (std::size_t i = 0; i < n; ++i) {
        char16_t x = upper(a.name[i]), y = upper(b.name[i]);
        if (x != y) return x < y;
    }
    if (a.name.size() != b.name.size()) return a.name.size() < b.name.size();
    return a.name < b.name;
}

}  // namespace

ErrorKind classifyError(OsError error) {
    switch (error) {
        case 0:
            return ErrorKind::None;
        case ENOENT:
            return ErrorKind::NotFound;
        case EACCES:
        case EPERM:
            return ErrorKind::AccessDenied;
        case EROFS:
            return ErrorKind::ReadOnly;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return ErrorKind::DiskFull;
        case ENOTDIR:
            return ErrorKind::NotAFolder;
        case EISDIR:
            return ErrorKind::IsAFolder;
        case ENAMETOOLONG:
            return ErrorKind::NameTooLong;
        case ELOOP:
            return ErrorKind::TooManyLinks;
        case EEXIST:
            return ErrorKind::AlreadyExists;
        case EWOULDBLOCK:
        case EBUSY:
            return ErrorKind::Busy;
        case EINTR:
            return ErrorKind::Interrupted;
        case EIO:
            return ErrorKind::InputOutput;
        default:
            return ErrorKind::Other;
    }
}

// ---- Files and folders -------------------------------------------------------------------------

OsError fileInfo(std::u16string_view path, FileInfo& info) {
    struct stat st;
    if (stat(toFileSystemPath(path).c_str(), &st) != 0) return lastError();
    info.kind = kindOf(st.st_mode);
    info.identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    info.size = static_cast<std::uint64_t>(st.st_size);
    info.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return 0;
}

OsError listFolder(std::u16string_view folder, std::vector<FolderEntry>& entries) {
    entries.clear();
    std::string folderBytes = toFileSystemPath(folder);
    DIR* dir = opendir(folderBytes.c_str());
    if (dir == nullptr) return lastError();
    OsError error = 0;
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(dir);
        if (entry == nullptr) {
            error = errno;
            break;
        }
        std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        FolderEntry listed{fromFileSystemName(name), false, FileKind::Regular};
        // A link, or a file system that does not tell the type, needs a look at the target;
        // a dangling link stays a plain file, whose opening then reports the cause.
        struct stat st;
        if (entry->d_type == DT_REG) {
            listed.kind = FileKind::Regular;
        } else if (entry->d_type == DT_DIR) {
            listed.kind = FileKind::Folder;
        } else {
            listed.isLink = entry->d_type == DT_LNK ||
                            (entry->d_type == DT_UNKNOWN &&
                             fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                             S_ISLNK(st.st_mode));
            if (fstatat(dirfd(dir), entry->d_name, &st, 0) == 0) listed.kind = kindOf(st.st_mode);
        }
        listed.isDirectory = listed.kind == FileKind::Folder;
        entries.push_back(std::move(listed));
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end(), listsBefore);
    return error;
}

OsError realPath(std::u16string_view path, std::u16string& real) {
    char* resolved = realpath(toFileSystemPath(path).c_str(), nullptr);
    if (resolved == nullptr) return lastError();
    real = fromFileSystemName(resolved);
    std::free(resolved);
    std::replace(real.begin(), real.end(), u'/', u'\\');
    return 0;
}

OsError createFolder(std::u16string_view path) {
    return mkdir(toFileSystemPath(path).c_str(), 0777) == 0 ? 0 : lastError();
}

namespace {

// Copies inside the kernel, without the bytes passing through the process: false, with nothing
// copied, where the kernel or the file systems cannot, and the copy goes through a buffer.
bool copyInKernel(int source, int target, OsError& error) {
#ifdef __linux__
    for (bool first = true;; first = false) {
        ssize_t n = copy_file_range(source, nullptr, target, nullptr, std::size_t{1} << 30, 0);
        if (n > 0) continue;
        if (n == 0) return true;
        if (errno == EINTR) continue;
        if (first && (errno == ENOSYS || errno == EXDEV || errno == EINVAL || errno == EOPNOTSUPP ||
                      errno == EPERM))
            return false;
        error = lastError();
        return true;
    }
#else
    (void)source;
    (void)target;
    (void)error;
    return false;
#endif
}

}  // namespace

OsError copyFile(std::u16string_view from, std::u16string_view to) {
    FileHandle source = kNoFile, target = kNoFile;
    if (OsError error = openFile(from, OpenMode::Read, source)) return error;
    OsError error = openFile(to, OpenMode::CreateWrite, target);
    if (error == 0 && !copyInKernel(static_cast<int>(source), static_cast<int>(target), error)) {
        static thread_local std::vector<char> buffer(1 << 18);
        while (error == 0) {
            std::size_t got = 0;
            error = readFile(source, buffer.data(), buffer.size(), got);
            if (error != 0 || got == 0) break;
            error = writeFile(target, buffer.data(), got);
        }
    }
    closeFile(source);
    if (target != kNoFile) {
        OsError closeError = closeFile(target);
        if (error == 0) error = closeError;
    }
    return error;
}

OsError renameFile(std::u16string_view from, std::u16string_view to) {
    return rename(toFileSystemPath(from).c_str(), toFileSystemPath(to).c_str()) == 0 ? 0
                                                                                     : lastError();
}

OsError removeFile(std::u16string_view path) {
    return unlink(toFileSystemPath(path).c_str()) == 0 ? 0 : lastError();
}

// The folder itself is locked, so nothing is left behind in it; the lock goes with the
// descriptor, however the process ends.
OsError lockFolder(std::u16string_view folder, FolderLock& lock) {
    lock = kNoLock;
    int fd = open(toFileSystemPath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return lastError();
    int locked;
    do {
        locked = flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        OsError error = lastError();
        close(fd);
        return error;
    }
    lock = fd;
    return 0;
}

void unlockFolder(FolderLock lock) {
    if (lock != kNoLock) close(static_cast<int>(lock));
}

// ---- Raw file handles --------------------------------------------------------------------------

OsError openFile(std::u16string_view path, OpenMode mode, FileHandle& file) {
    int flags = O_CLOEXEC;
    switch (mode) {
        case OpenMode::Read:
            flags |= O_RDONLY;
            break;
        case OpenMode::ReadWrite:
            flags |= O_RDWR;
            break;
        case OpenMode::CreateWrite:
            flags |= O_WRONLY | O_CREAT | O_TRUNC;
            break;
        case OpenMode::CreateReadWrite:
            flags |= O_RDWR | O_CREAT | O_TRUNC;
            break;
        case OpenMode::CreateNew:
            flags |= O_WRONLY | O_CREAT | O_EXCL;
            break;
    }
    int fd;
    do {
        fd = open(toFileSystemPath(path).c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        file = kNoFile;
        return lastError();
    }
    file = fd;
    return 0;
}

OsError readFile(FileHandle file, void* buffer, std::size_t size, std::size_t& got) {
    got = 0;
    ssize_t n;
    do {
        n = read(static_cast<int>(file), buffer, size);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return lastError();
    got = static_cast<std::size_t>(n);
    return 0;
}

OsError writeFile(FileHandle file, const void* buffer, std::size_t size) {
    auto* bytes = static_cast<const char*>(buffer);
    while (size > 0) {
        ssize_t n = write(static_cast<int>(file), bytes, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return lastError();
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

OsError seekFile(FileHandle file, std::int64_t offset) {
    return lseek(static_cast<int>(file), offset, SEEK_SET) < 0 ? lastError() : 0;
}

OsError fileSize(FileHandle file, std::int64_t& size) {
    struct stat st;
    if (fstat(static_cast<int>(file), &st) != 0) return lastError();
    size = st.st_size;
    return 0;
}

OsError closeFile(FileHandle file) { return close(static_cast<int>(file)) == 0 ? 0 : lastError(); }

// ---- Code pages --------------------------------------------------------------------------------

namespace {

bool isUtf8Name(std::string_view name) {
    std::string lowered;
    for (char c : name) {
        if (c != '-' && c != '_') lowered += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    return lowered == "utf8" || lowered == "cp65001" || lowered == "65001";
}

// One converter per code page and direction, kept for the thread's life (opening an iconv
// converter costs far more than converting a line) and closed with the thread.
class Converters {
public:
    Converters() = default;
    Converters(const Converters&) = delete;
    Converters& operator=(const Converters&) = delete;
    ~Converters() {
        for (auto& [names, cd] : m_open) {
            if (cd != kNoConverter) iconv_close(cd);
        }
    }

    iconv_t get(const std::string& to, const std::string& from) {
        auto key = std::make_pair(to, from);
        auto found = m_open.find(key);
        if (found != m_open.end()) return found->second;
        iconv_t created = iconv_open(to.c_str(), from.c_str());
        m_open.emplace(key, created);
        return created;
    }

    static inline const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

private:
    std::map<std::pair<std::string, std::string>, iconv_t> m_open;
};

iconv_t converter(const std::string& to, const std::string& from) {
    static thread_local Converters converters;
    return converters.get(to, from);
}

bool isAsciiCompatible(const CodePage& codePage) {
    static thread_local std::map<std::string, bool> known;
    auto found = known.find(codePage.name);
    if (found != known.end()) return found->second;
    std::string ascii;
    for (int c = 1; c < 0x80; ++c)
        ascii += static_cast<char>(c);
    std::u16string decoded;
    iconv_t cd = converter("UTF-16LE", codePage.name);
    bool compatible = false;
    if (cd != reinterpret_cast<iconv_t>(-1)) {
        char16_t units[0x80];
        char* in = ascii.data();
        std::size_t inLeft = ascii.size();
        char* out = reinterpret_cast<char*>(units);
        std::size_t outLeft = sizeof units;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &in, &inLeft, &out, &outLeft) == 0 && outLeft == 2) {
            compatible = true;
            for (int c = 1; c < 0x80; ++c)
                compatible = compatible && units[c - 1] == c;
        }
    }
    known[codePage.name] = compatible;
    return compatible;
}

bool allAscii(std::string_view bytes) {
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// Whether the code page takes `byte` for the first of several: alone, it is then incomplete.
bool isLeadByte(iconv_t cd, unsigned char byte) {
    char in[1] = {static_cast<char>(byte)};
    char* inBytes = in;
    std::size_t inLeft = 1;
    char16_t units[2];
    char* outBytes = reinterpret_cast<char*>(units);
    std::size_t outLeft = sizeof units;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    bool incomplete =
        iconv(cd, &inBytes, &inLeft, &outBytes, &outLeft) == static_cast<std::size_t>(-1) &&
        errno == EINVAL;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    return incomplete;
}

// How many bytes at `in` make one invalid sequence, read as browsers read the multi-byte code
// pages: a lead byte takes a bad trail byte with it, unless that byte is ASCII, which is then
// read again as itself; a character cut off at the end is one sequence.
std::size_t invalidSequenceLength(iconv_t cd, int error, const char* in, std::size_t inLeft) {
    if (error == EINVAL) return inLeft;
    auto trail = inLeft >= 2 ? static_cast<unsigned char>(in[1]) : 0;
    if (trail >= 0x80 && isLeadByte(cd, static_cast<unsigned char>(in[0]))) return 2;
    return 1;
}

}  // namespace

CodePage ansiCodePage() {
    std::string codeset = nl_langinfo(CODESET);
    // The plain C/POSIX locale names ASCII; UTF-8 stands in for it, as it holds ASCII.
    if (codeset.empty() || codeset == "ANSI_X3.4-1968" || codeset == "ASCII" || isUtf8Name(codeset))
        return utf8CodePage();
    CodePage found;
    return findCodePage(codeset, found) ? found : utf8CodePage();
}

CodePage utf8CodePage() { return CodePage{"UTF-8"}; }

bool findCodePage(std::string_view name, CodePage& codePage) {
    if (name.empty()) return false;
    if (isUtf8Name(name)) {
        codePage = utf8CodePage();
        return true;
    }
    std::string candidate(name);
    // Windows users name code pages by number: "936" and "cp936" both mean iconv's "CP936".
    if (std::all_of(candidate.begin(), candidate.end(),
                    [](char c) { return c >= '0' && c <= '9'; }))
        candidate = "CP" + candidate;
    iconv_t cd = converter("UTF-16LE", candidate);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    codePage = CodePage{candidate};
    return true;
}

void decode(const CodePage& codePage, std::string_view bytes, std::u16string& out) {
    out.clear();
    if (codePage.name == "UTF-8" || (allAscii(bytes) && isAsciiCompatible(codePage))) {
        unicode::decodeUtf8Text(bytes, out);
        return;
    }
    iconv_t cd = converter("UTF-16LE", codePage.name);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        out.assign(bytes.size(), unicode::kReplacement);
        return;
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char16_t chunk[512];
    while (inLeft > 0) {
        char* outBytes = reinterpret_cast<char*>(chunk);
        std::size_t outLeft = sizeof chunk;
        std::size_t result = iconv(cd, &in, &inLeft, &outBytes, &outLeft);
        int error = errno;
        out.append(chunk, (sizeof chunk - outLeft) / 2);
        if (result == static_cast<std::size_t>(-1) && error != E2BIG) {
            std::size_t invalid = invalidSequenceLength(cd, error, in, inLeft);
            out += unicode::kReplacement;
            in += invalid;
            inLeft -= invalid;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
}

void encode(const CodePage& codePage, std::u16string_view text, std::string& out) {
    out.clear();
    if (codePage.name == "UTF-8") {
        for (std::size_t i = 0; i < text.size(); ++i)
            unicode::appendUtf8(text, i, out);
        return;
    }
    iconv_t cd = converter(codePage.name, "UTF-16LE");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        out.assign(text.size(), '?');
        return;
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = reinterpret_cast<char*>(const_cast<char16_t*>(text.data()));
    std::size_t inLeft = text.size() * 2;
    char chunk[1024];
    while (inLeft > 0) {
        char* outBytes = chunk;
        std::size_t outLeft = sizeof chunk;
        std::size_t result = iconv(cd, &in, &inLeft, &outBytes, &outLeft);
        out.append(chunk, sizeof chunk - outLeft);
        if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
            // A character the code page cannot hold: replaced, as Windows does, by "?".
            auto* unit = reinterpret_cast<const char16_t*>(in);
            std::size_t skip =
                inLeft >= 4 && unicode::isHighSurrogate(unit[0]) && unicode::isLowSurrogate(unit[1])
                    ? 4
                    : 2;
            skip = std::min(skip, inLeft);
            out += '?';
            in += skip;
            inLeft -= skip;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    // Let a stateful code page return to its initial shift state.
    char* outBytes = chunk;
    std::size_t outLeft = sizeof chunk;
    iconv(cd, nullptr, nullptr, &outBytes, &outLeft);
    out.append(chunk, sizeof chunk - outLeft);
}

// ---- Paths -------------------------------------------------------------------------------------

std::u16string fullPath(std::u16string_view typed) {
    std::u16string joined;
    if (typed.empty() || typed.front() != u'\\') {
        std::string cwd(PATH_MAX, '\0');
        while (getcwd(cwd.data(), cwd.size()) == nullptr && errno == ERANGE)
            cwd.resize(cwd.size() * 2);
        cwd.resize(std::strlen(cwd.c_str()));
        joined = fromFileSystemName(cwd);
        std::replace(joined.begin(), joined.end(), u'/', u'\\');
        joined += u'\\';
    }
    joined += typed;

    std::vector<std::u16string_view> steps;
    std::u16string_view rest = joined;
    while (!rest.empty()) {
        std::size_t end = std::min(rest.find(u'\\'), rest.size());
        std::u16string_view step = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (step.empty() || step == u".") continue;
        if (step == u"..") {
            if (!steps.empty()) steps.pop_back();
            continue;
        }
        steps.push_back(step);
    }
    std::u16string full;
    for (std::u16string_view step : steps) {
        full += u'\\';
        full += step;
    }
    return full.empty() ? u"\\" : full;
}

std::u16string displayPath(std::u16string_view path) {
    std::u16string shown(path);
    std::replace(shown.begin(), shown.end(), u'\\', u'/');
    std::replace(shown.begin(), shown.end(), kBackslashInName, u'\\');
    return shown;
}

// ---- Being stopped -----------------------------------------------------------------------------

namespace {

volatile sig_atomic_t g_stopRequests = 0;
// The bytes of the paths to remove on a forced exit, one slot each: a run and its dictionary
// build hold a handful at a time. The handler reads them, so they are never changed in place:
// a new path gets a new buffer, and the old one is kept for the process's life in case a
// handler is reading it.
constexpr std::size_t kRemovedOnExit = 32;
std::atomic<const char*> g_removeOnExit[kRemovedOnExit];
std::mutex g_removeOnExitNaming;

extern "C" void onStopRequest(int signal) {
    // A broken pipe repeats with every write that follows: it asks once, and never forces.
    if (signal == SIGPIPE) {
        g_stopRequests = g_stopRequests > 0 ? g_stopRequests : 1;
        return;
    }
    if (g_stopRequests > 0) {
        for (const std::atomic<const char*>& slot : g_removeOnExit) {
            if (const char* path = slot.load()) unlink(path);
        }
        _exit(130);
    }
    g_stopRequests = 1;
}

}  // namespace

void shareHeapsAmongThreads() {
#ifdef __GLIBC__
    // glibc gives each new thread an arena of its own, up to eight a core: a build's reading,
    // packing and compressing threads then hold several megabytes more than the heap's peak.
    // Two arenas cost no time on two cores.
    mallopt(M_ARENA_MAX, 2);
#endif
}

unsigned usableCores() {
#ifdef __linux__
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) == 0)
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&cores)));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

void catchStopRequests() {
    struct sigaction action = {};
    action.sa_handler = onStopRequest;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        sigaction(signal, &action, nullptr);
}

bool stopRequested() { return g_stopRequests != 0; }

void removeOnForcedExit(std::u16string_view path) {
    std::lock_guard lock(g_removeOnExitNaming);
    static std::deque<std::string> paths;  // grows without moving what it holds
    paths.push_back(toFileSystemPath(path));
    for (std::atomic<const char*>& slot : g_removeOnExit) {
        if (slot.load() == nullptr) {
            slot.store(paths.back().c_str());
            return;
        }
    }
}

void keepOnForcedExit(std::u16string_view path) {
    std::lock_guard lock(g_removeOnExitNaming);
    std::string bytes = toFileSystemPath(path);
    for (std::atomic<const char*>& slot : g_removeOnExit) {
        const char* held = slot.load();
        if (held != nullptr && bytes == held) {
            slot.store(nullptr);
            return;
        }
    }
}

namespace {

// Decodes the bytes only when every one of them belongs to a character of the code page.
bool decodeWholly(const CodePage& codePage, std::string_view bytes, std::u16string& out) {
    out.clear();
    if (codePage.name == "UTF-8") {
        bool whole = true;
        unicode::decodeUtf8(bytes, out,
                            [&whole](unsigned char, std::u16string&) { whole = false; });
        return whole;
    }
    iconv_t cd = converter("UTF-16LE", codePage.name);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    std::u16string units(bytes.size() + 1, u'\0');
    char* outBytes = reinterpret_cast<char*>(units.data());
    std::size_t outLeft = units.size() * 2;
    if (iconv(cd, &in, &inLeft, &outBytes, &outLeft) == static_cast<std::size_t>(-1)) return false;
    units.resize(units.size() - outLeft / 2);
    // A character made of a high and a low surrogate is whole; a lone one never is.
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (unicode::isHighSurrogate(units[i]) && i + 1 < units.size() &&
            unicode::isLowSurrogate(units[i + 1])) {
            ++i;
        } else if (unicode::isHighSurrogate(units[i]) || unicode::isLowSurrogate(units[i])) {
            return false;
        }
    }
    out.swap(units);
    return true;
}

}  // namespace

std::u16string nameAsText(std::u16string_view name, const CodePage& fallback) {
    // The escaped bytes are the units U+DC80..U+DCFF that are not the second half of a pair.
    std::vector<std::size_t> escaped;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (unicode::isHighSurrogate(name[i]) && i + 1 < name.size() &&
            unicode::isLowSurrogate(name[i + 1])) {
            ++i;
        } else if (isEscapedByte(name[i])) {
            escaped.push_back(i);
        }
    }
    if (escaped.empty()) return std::u16string(name);
    std::u16string text;
    if (decodeWholly(fallback, toFileSystemPath(name), text)) {
        // The name's own "\\" is no separator, in the text as in the program.
        std::replace(text.begin(), text.end(), u'\\', kBackslashInName);
        return text;
    }
    text = name;
    for (std::size_t i : escaped)
        text[i] = unicode::kReplacement;
    return text;
}

// ---- The console -------------------------------------------------------------------------------

std::vector<std::u16string> commandLineArguments(int argc, char** argv) {
    std::vector<std::u16string> arguments;
    for (int i = 1; i < argc; ++i)
        // A "\\" in a typed path separates folders, as on Windows.
        arguments.push_back(keepingNameMarker(fromFileSystemBytes(argv[i])));
    return arguments;
}

bool isTerminal(Stream stream) { return isatty(stream == Stream::Out ? 1 : 2) != 0; }

void writeConsole(Stream stream, std::u16string_view text) {
    std::string bytes;
    encode(ansiCodePage(), text, bytes);
    FileHandle fd = stream == Stream::Out ? 1 : 2;
    writeFile(fd, bytes.data(), bytes.size());
}

}  // namespace folion::platform
