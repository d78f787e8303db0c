// The Win32 side of the OS layer.
//
// Paths arrive in Windows form and go to the wide API as they are; the one change is the "\\?\"
// prefix on a long absolute path, so that a deep tree of saved pages can pass MAX_PATH. Errors
// are GetLastError() codes.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <map>
#include <thread>

#include "platform/platform.h"
#include "platform/unicode.h"

namespace folion::platform {

namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "the wide API takes UTF-16 units");

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::wstring toWide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

std::u16string fromWide(std::wstring_view text) { return std::u16string(text.begin(), text.end()); }

// A failure must never read as success, even if the call forgot to set its error.
OsError lastError() {
    DWORD error = GetLastError();
    return static_cast<OsError>(error != 0 ? error : ERROR_GEN_FAILURE);
}

// ---- Long paths --------------------------------------------------------------------------------

// Without the prefix most calls stop at MAX_PATH, and CreateDirectoryW 12 units sooner, to leave
// room for an 8.3 name.
constexpr std::size_t kLongPathFrom = MAX_PATH - 12;

bool isDrivePath(std::u16string_view path) {
    auto isLetter = [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };
    return path.size() >= 3 && isLetter(path[0]) && path[1] == u':' && path[2] == u'\\';
}

bool isUncPath(std::u16string_view path) {
    return path.size() > 2 && path.starts_with(u"\\\\") && path[2] != u'\\' &&
           !path.starts_with(u"\\\\?\\") && !path.starts_with(u"\\\\.\\");
}

// The prefix also turns off the parsing that resolves "." and ".." steps, doubled separators and
// slashes, so a path that needs any of it keeps its plain form (and the OS's own limit).
bool hasOnlyPlainSteps(std::u16string_view rest) {
    if (rest.find(u'/') != std::u16string_view::npos) return false;
    while (!rest.empty()) {
        std::size_t end = std::min(rest.find(u'\\'), rest.size());
        std::u16string_view step = rest.substr(0, end);
        if (step.empty() || step == u"." || step == u"..") return false;
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return true;
}

// The path as the wide API should get it, terminated.
std::wstring osPath(std::u16string_view path) {
    std::wstring plain = toWide(path);
    if (path.size() <= kLongPathFrom) return plain;
    if (isDrivePath(path) && hasOnlyPlainSteps(path.substr(3))) return L"\\\\?\\" + plain;
    if (isUncPath(path) && hasOnlyPlainSteps(path.substr(2)))
        return L"\\\\?\\UNC\\" + plain.substr(2);
    return plain;
}

}  // namespace

ErrorKind classifyError(OsError error) {
    switch (static_cast<DWORD>(error)) {
        case ERROR_SUCCESS:
            return ErrorKind::None;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            return ErrorKind::NotFound;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return ErrorKind::AccessDenied;
        case ERROR_WRITE_PROTECT:
            return ErrorKind::ReadOnly;
        case ERROR_BUSY:
            return ErrorKind::Busy;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ErrorKind::DiskFull;
        case ERROR_DIRECTORY:
            return ErrorKind::NotAFolder;
        case ERROR_FILENAME_EXCED_RANGE:
            return ErrorKind::NameTooLong;
        // What Windows reports for a loop of symbolic links.
        case ERROR_CANT_RESOLVE_FILENAME:
            return ErrorKind::TooManyLinks;
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS:
            return ErrorKind::AlreadyExists;
        case ERROR_OPERATION_ABORTED:
            return ErrorKind::Interrupted;
        case ERROR_CRC:
        case ERROR_READ_FAULT:
        case ERROR_WRITE_FAULT:
            return ErrorKind::InputOutput;
        default:
            return ErrorKind::Other;
    }
}

// ---- Files and folders -------------------------------------------------------------------------

OsError fileInfo(std::u16string_view path, FileInfo& info) {
    // Backup semantics let CreateFileW open a folder; asking for no access opens a file that
    // another program holds open too.
    HANDLE handle = CreateFileW(osPath(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return lastError();
    OsError error = 0;
    BY_HANDLE_FILE_INFORMATION details;
    bool isDisk = GetFileType(handle) == FILE_TYPE_DISK;
    if (GetFileInformationByHandle(handle, &details)) {
        std::uint64_t index =
            (static_cast<std::uint64_t>(details.nFileIndexHigh) << 32) | details.nFileIndexLow;
        info.identity = {details.dwVolumeSerialNumber, index};
        info.kind = (details.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::Folder
                    : isDisk                                                   ? FileKind::Regular
                                                                               : FileKind::Special;
        info.size =
            (static_cast<std::uint64_t>(details.nFileSizeHigh) << 32) | details.nFileSizeLow;
        info.modified = static_cast<std::int64_t>(
            (static_cast<std::uint64_t>(details.ftLastWriteTime.dwHighDateTime) << 32) |
            details.ftLastWriteTime.dwLowDateTime);
    } else if (!isDisk) {
        // A device such as NUL has no file information, but it is still there.
        info.identity = {};
        info.kind = FileKind::Special;
    } else {
        error = lastError();
    }
    CloseHandle(handle);
    return error;
}

namespace {

bool isDotOrDotDot(const wchar_t* name) {
    return std::wstring_view(name) == L"." || std::wstring_view(name) == L"..";
}

FolderEntry entryOf(const WIN32_FIND_DATAW& found) {
    FolderEntry entry;
    entry.name = fromWide(found.cFileName);
    entry.isDirectory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // A symbolic link or a junction; other reparse points (deduplicated or cloud files) are
    // files and folders of their own.
    entry.isLink = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
                   (found.dwReserved0 == IO_REPARSE_TAG_SYMLINK ||
                    found.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
    entry.kind = entry.isDirectory                                       ? FileKind::Folder
                 : (found.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0 ? FileKind::Special
                                                                         : FileKind::Regular;
    return entry;
}

// A search finds nothing at all in an empty root folder (others still have "." and ".."), and
// fails with "path not found" on a file; both are told apart from a missing folder here.
OsError explainFailedSearch(std::u16string_view folder, OsError error) {
    DWORD attributes = GetFileAttributesW(osPath(folder).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return error;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return ERROR_DIRECTORY;
    return error == ERROR_FILE_NOT_FOUND ? 0 : error;
}

}  // namespace

OsError listFolder(std::u16string_view folder, std::vector<FolderEntry>& entries) {
    entries.clear();
    // An empty path would search the root of the current drive.
    if (folder.empty()) return ERROR_PATH_NOT_FOUND;
    std::u16string pattern(folder);
    if (pattern.back() != u'\\' && pattern.back() != u':') pattern += u'\\';
    pattern += u"*.*";
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(osPath(pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return explainFailedSearch(folder, lastError());
    OsError error = 0;
    for (;;) {
        if (!isDotOrDotDot(found.cFileName)) entries.push_back(entryOf(found));
        if (!FindNextFileW(search, &found)) {
            if (GetLastError() != ERROR_NO_MORE_FILES) error = lastError();
            break;
        }
    }
    FindClose(search);
    return error;
}

OsError realPath(std::u16string_view path, std::u16string& real) {
    HANDLE handle = CreateFileW(osPath(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return lastError();
    std::wstring buffer(MAX_PATH, L'\0');
    DWORD length = 0;
    for (;;) {
        length = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length < buffer.size()) break;
        buffer.resize(length + 1);
    }
    OsError error = length == 0 ? lastError() : 0;
    CloseHandle(handle);
    if (error != 0) return error;
    buffer.resize(length);
    // The answer carries the long-path prefix, which a typed path never has.
    if (buffer.starts_with(L"\\\\?\\UNC\\")) {
        buffer = L"\\" + buffer.substr(7);
    } else if (buffer.starts_with(L"\\\\?\\")) {
        buffer = buffer.substr(4);
    }
    real = fromWide(buffer);
    return 0;
}

OsError createFolder(std::u16string_view path) {
    return CreateDirectoryW(osPath(path).c_str(), nullptr) ? 0 : lastError();
}

OsError copyFile(std::u16string_view from, std::u16string_view to) {
    std::wstring target = osPath(to);
    if (!CopyFileW(osPath(from).c_str(), target.c_str(), FALSE)) return lastError();
    // CopyFileW carries the read-only attribute over; the copy must stay replaceable by a later
    // file of the same name and by the next run.
    DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        SetFileAttributesW(target.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
    return 0;
}

OsError renameFile(std::u16string_view from, std::u16string_view to) {
    return MoveFileExW(osPath(from).c_str(), osPath(to).c_str(), MOVEFILE_REPLACE_EXISTING)
               ? 0
               : lastError();
}

OsError removeFile(std::u16string_view path) {
    return DeleteFileW(osPath(path).c_str()) ? 0 : lastError();
}

// A folder cannot be locked without keeping Explorer and the run's own renames out of it, so the
// lock is a hidden file inside it, open without sharing: a second opening fails at once. The
// system deletes it when the handle closes, however the process ends.
OsError lockFolder(std::u16string_view folder, FolderLock& lock) {
    lock = kNoLock;
    std::u16string path(folder);
    if (!path.empty() && path.back() != u'\\') path += u'\\';
    path += u"folion.lock";
    HANDLE handle =
        CreateFileW(osPath(path).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                    OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        OsError error = lastError();
        if (error == ERROR_SHARING_VIOLATION) return ERROR_BUSY;
        // A file where the folder should be: said as a listing would say it.
        DWORD attributes = GetFileAttributesW(osPath(folder).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            return ERROR_DIRECTORY;
        return error;
    }
    lock = reinterpret_cast<FolderLock>(handle);
    return 0;
}

void unlockFolder(FolderLock lock) {
    if (lock != kNoLock) CloseHandle(reinterpret_cast<HANDLE>(lock));
}

// ---- Raw file handles --------------------------------------------------------------------------

namespace {

// ReadFile and WriteFile take a DWORD count; larger transfers go in steps.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

HANDLE handleOf(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

}  // namespace

OsError openFile(std::u16string_view path, OpenMode mode, FileHandle& file) {
    DWORD access = 0, disposition = 0;
    switch (mode) {
        case OpenMode::Read:
            access = GENERIC_READ;
            disposition = OPEN_EXISTING;
            break;
        case OpenMode::ReadWrite:
            access = GENERIC_READ | GENERIC_WRITE;
            disposition = OPEN_EXISTING;
            break;
        case OpenMode::CreateWrite:
            access = GENERIC_WRITE;
            disposition = CREATE_ALWAYS;
            break;
        case OpenMode::CreateReadWrite:
            access = GENERIC_READ | GENERIC_WRITE;
            disposition = CREATE_ALWAYS;
            break;
        case OpenMode::CreateNew:
            access = GENERIC_WRITE;
            disposition = CREATE_NEW;
            break;
    }
    HANDLE handle = CreateFileW(osPath(path).c_str(), access, kShareAll, nullptr, disposition,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    file = reinterpret_cast<FileHandle>(handle);
    return handle == INVALID_HANDLE_VALUE ? lastError() : 0;
}

OsError readFile(FileHandle file, void* buffer, std::size_t size, std::size_t& got) {
    got = 0;
    DWORD read = 0;
    DWORD wanted = static_cast<DWORD>(std::min(size, kMaxTransfer));
    if (!ReadFile(handleOf(file), buffer, wanted, &read, nullptr)) {
        DWORD error = GetLastError();
        // A pipe whose writer has gone, like a file read to its end, is simply finished.
        if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
        return lastError();
    }
    got = read;
    return 0;
}

OsError writeFile(FileHandle file, const void* buffer, std::size_t size) {
    auto* bytes = static_cast<const char*>(buffer);
    while (size > 0) {
        DWORD written = 0;
        DWORD wanted = static_cast<DWORD>(std::min(size, kMaxTransfer));
        if (!WriteFile(handleOf(file), bytes, wanted, &written, nullptr)) return lastError();
        // Success with nothing written would loop for ever.
        if (written == 0) return ERROR_WRITE_FAULT;
        bytes += written;
        size -= written;
    }
    return 0;
}

OsError seekFile(FileHandle file, std::int64_t offset) {
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    return SetFilePointerEx(handleOf(file), distance, nullptr, FILE_BEGIN) ? 0 : lastError();
}

OsError fileSize(FileHandle file, std::int64_t& size) {
    LARGE_INTEGER length;
    if (!GetFileSizeEx(handleOf(file), &length)) return lastError();
    size = length.QuadPart;
    return 0;
}

OsError closeFile(FileHandle file) { return CloseHandle(handleOf(file)) ? 0 : lastError(); }

// ---- Code pages --------------------------------------------------------------------------------

namespace {

// The conversion functions take int lengths, and one UTF-16 unit can grow to four bytes, so long
// text goes in pieces of this size.
constexpr std::size_t kMaxPiece = std::size_t{1} << 28;

bool parseNumber(std::string_view digits, UINT& number) {
    if (digits.empty() || digits.size() > 5) return false;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    return error == std::errc() && end == digits.data() + digits.size() && number <= 65535;
}

bool codePageNumber(const CodePage& codePage, UINT& number) {
    return parseNumber(codePage.name, number);
}

// 0 to 3 are stand-ins whose meaning moves with the system and the thread; UTF-16 and UTF-32 are
// not byte code pages the conversion functions take.
bool isUsableCodePage(UINT number) {
    switch (number) {
        case CP_ACP:
        case CP_OEMCP:
        case CP_MACCP:
        case CP_THREAD_ACP:
        case 1200:
        case 1201:
        case 12000:
        case 12001:
            return false;
        default:
            return IsValidCodePage(number) != FALSE;
    }
}

// Lower case, without the "-", "_" and spaces that users spell either way ("Shift_JIS",
// "shift-jis").
std::string normalizedName(std::string_view name) {
    std::string normalized;
    for (char c : name) {
        if (c == '-' || c == '_' || c == ' ') continue;
        normalized += static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    }
    return normalized;
}

// "iso-8859-N": parts 1 to 9 are 28591 to 28599, and the two later ones Windows has sit apart.
UINT codePageOfIsoPart(std::string_view digits) {
    UINT part = 0;
    if (!parseNumber(digits, part)) return 0;
    if (part >= 1 && part <= 9) return 28590 + part;
    if (part == 13) return 28603;
    if (part == 15) return 28605;
    return 0;
}

// The number a name stands for, or 0 when it names none.
UINT codePageOfName(std::string_view name) {
    static const std::map<std::string_view, UINT> kNamed = {
        {"utf8", CP_UTF8},   {"gbk", 936},     {"gb2312", 936},   {"euccn", 936},
        {"gb18030", 54936},  {"big5", 950},    {"shiftjis", 932}, {"sjis", 932},
        {"windows31j", 932}, {"euckr", 949},   {"eucjp", 20932},  {"latin1", 28591},
        {"koi8r", 20866},    {"koi8u", 21866}, {"ascii", 20127},  {"usascii", 20127},
    };
    std::string normalized = normalizedName(name);
    std::string_view key = normalized;
    UINT number = 0;
    if (auto found = kNamed.find(key); found != kNamed.end()) return found->second;
    if (parseNumber(key, number)) return number;
    for (std::string_view prefix : {"cp", "windows"}) {
        if (key.starts_with(prefix) && parseNumber(key.substr(prefix.size()), number))
            return number;
    }
    if (key.starts_with("iso8859")) return codePageOfIsoPart(key.substr(7));
    return 0;
}

bool allAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool allAscii(std::u16string_view text) {
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
}

// Whether the code page reads bytes 1..127 as ASCII: then ASCII-only text, the common case even
// in CJK pages, can skip the conversion functions. Asked once per code page.
bool isAsciiCompatible(UINT number) {
    static thread_local std::map<UINT, bool> known;
    if (auto found = known.find(number); found != known.end()) return found->second;
    char ascii[0x7F];
    for (int c = 1; c < 0x80; ++c)
        ascii[c - 1] = static_cast<char>(c);
    wchar_t units[0x7F] = {};
    int length = MultiByteToWideChar(number, 0, ascii, sizeof ascii, units, 0x7F);
    bool compatible = length == 0x7F;
    for (int c = 1; compatible && c < 0x80; ++c)
        compatible = units[c - 1] == c;
    known[number] = compatible;
    return compatible;
}

// Converts with the given flags, or returns false (and appends nothing) when the conversion
// functions refuse the bytes or the flags.
bool appendDecodedWith(UINT number, DWORD flags, std::string_view piece, std::u16string& out) {
    int length = static_cast<int>(piece.size());
    int needed = MultiByteToWideChar(number, flags, piece.data(), length, nullptr, 0);
    if (needed <= 0) return false;
    std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(needed));
    auto* target = reinterpret_cast<wchar_t*>(out.data() + start);
    int made = MultiByteToWideChar(number, flags, piece.data(), length, target, needed);
    out.resize(start + static_cast<std::size_t>(std::max(made, 0)));
    return true;
}

// Whether the code page's characters are one or two bytes, the second told by its first: then
// a piece can be taken apart one character at a time.
bool hasLeadBytes(UINT number) {
    CPINFO info;
    return GetCPInfo(number, &info) && info.MaxCharSize <= 2;
}

// Windows turns a byte it does not know into "?", U+30FB or a private-use character, depending
// on the code page; this gives U+FFFD for each invalid sequence, as browsers and the POSIX side
// do: a lead byte takes a bad trail byte with it, unless that byte is ASCII, which is then read
// again as itself.
void appendDecodedByCharacter(UINT number, std::string_view piece, std::u16string& out) {
    std::size_t i = 0;
    while (i < piece.size()) {
        bool pair = i + 1 < piece.size() && IsDBCSLeadByteEx(number, static_cast<BYTE>(piece[i]));
        std::size_t size = pair ? 2 : 1;
        wchar_t units[2];
        int made = MultiByteToWideChar(number, MB_ERR_INVALID_CHARS, piece.data() + i,
                                       static_cast<int>(size), units, 2);
        if (made > 0) {
            out.append(units, units + made);
            i += size;
        } else {
            out += unicode::kReplacement;
            i += pair && static_cast<unsigned char>(piece[i + 1]) >= 0x80 ? 2 : 1;
        }
    }
}

void appendDecoded(UINT number, std::string_view piece, std::u16string& out) {
    if (appendDecodedWith(number, MB_ERR_INVALID_CHARS, piece, out)) return;
    // Some code pages (GB18030, the ISO-2022 family, UTF-7) take no flags, or cannot be taken
    // apart by lead bytes: Windows' own replacement stands for them.
    if (GetLastError() == ERROR_NO_UNICODE_TRANSLATION && hasLeadBytes(number)) {
        appendDecodedByCharacter(number, piece, out);
    } else if (!appendDecodedWith(number, 0, piece, out)) {
        out.append(piece.size(), unicode::kReplacement);
    }
}

bool appendEncodedWith(UINT number, DWORD flags, std::u16string_view piece, std::string& out) {
    int length = static_cast<int>(piece.size());
    auto* source = reinterpret_cast<const wchar_t*>(piece.data());
    int needed = WideCharToMultiByte(number, flags, source, length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return false;
    std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(needed));
    int made = WideCharToMultiByte(number, flags, source, length, out.data() + start, needed,
                                   nullptr, nullptr);
    out.resize(start + static_cast<std::size_t>(std::max(made, 0)));
    return true;
}

void appendEncoded(UINT number, std::u16string_view piece, std::string& out) {
    // Without the flag Windows writes a look-alike ("8" for U+221E in 1252) where the POSIX side
    // writes "?"; the code pages that take no flags get Windows' default.
    if (appendEncodedWith(number, WC_NO_BEST_FIT_CHARS, piece, out)) return;
    if (!appendEncodedWith(number, 0, piece, out)) out.append(piece.size(), '?');
}

// The next piece of bytes to convert: cut after a line break when there is one, as no code page
// carries a character across it.
std::string_view takePiece(std::string_view& rest) {
    std::size_t size = rest.size();
    if (size > kMaxPiece) {
        std::size_t lineEnd = rest.rfind('\n', kMaxPiece - 1);
        size = lineEnd != std::string_view::npos ? lineEnd + 1 : kMaxPiece;
    }
    std::string_view piece = rest.substr(0, size);
    rest.remove_prefix(size);
    return piece;
}

// The next piece of text to convert, never splitting a surrogate pair.
std::u16string_view takePiece(std::u16string_view& rest) {
    std::size_t size = std::min(rest.size(), kMaxPiece);
    if (size < rest.size() && unicode::isHighSurrogate(rest[size - 1])) --size;
    std::u16string_view piece = rest.substr(0, size);
    rest.remove_prefix(size);
    return piece;
}

}  // namespace

CodePage ansiCodePage() {
    DWORD number = 0;
    int got = GetLocaleInfoW(GetThreadLocale(), LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                             reinterpret_cast<LPWSTR>(&number), sizeof number / sizeof(wchar_t));
    // A locale that has no ANSI code page of its own (a Unicode-only one) says 0: the system's
    // then stands in, as it does for CP_THREAD_ACP.
    if (got == 0 || number == 0) number = GetACP();
    return CodePage{std::to_string(number)};
}

CodePage utf8CodePage() { return CodePage{std::to_string(CP_UTF8)}; }

bool findCodePage(std::string_view name, CodePage& codePage) {
    UINT number = codePageOfName(name);
    if (!isUsableCodePage(number)) return false;
    codePage = CodePage{std::to_string(number)};
    return true;
}

void decode(const CodePage& codePage, std::string_view bytes, std::u16string& out) {
    out.clear();
    UINT number = 0;
    if (!codePageNumber(codePage, number)) {
        out.assign(bytes.size(), unicode::kReplacement);
        return;
    }
    // UTF-8 by hand, so that both sides of the OS layer read bad bytes the same way.
    if (number == CP_UTF8) {
        unicode::decodeUtf8Text(bytes, out);
        return;
    }
    if (allAscii(bytes) && isAsciiCompatible(number)) {
        out.assign(bytes.begin(), bytes.end());
        return;
    }
    std::string_view rest = bytes;
    while (!rest.empty())
        appendDecoded(number, takePiece(rest), out);
}

void encode(const CodePage& codePage, std::u16string_view text, std::string& out) {
    out.clear();
    UINT number = 0;
    if (!codePageNumber(codePage, number)) {
        out.assign(text.size(), '?');
        return;
    }
    if (number == CP_UTF8) {
        for (std::size_t i = 0; i < text.size(); ++i)
            unicode::appendUtf8(text, i, out);
        return;
    }
    if (allAscii(text) && isAsciiCompatible(number)) {
        out.assign(text.begin(), text.end());
        return;
    }
    std::u16string_view rest = text;
    while (!rest.empty())
        appendEncoded(number, takePiece(rest), out);
}

// ---- Paths -------------------------------------------------------------------------------------

std::u16string fullPath(std::u16string_view typed) {
    std::wstring path = toWide(typed);
    DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return std::u16string(typed);
    std::wstring full(needed, L'\0');
    DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return std::u16string(typed);
    full.resize(length);
    return fromWide(full);
}

std::u16string displayPath(std::u16string_view path) { return std::u16string(path); }

// ---- Being stopped -----------------------------------------------------------------------------

namespace {

std::atomic<int> g_stopRequests{0};
SRWLOCK g_removeLock = SRWLOCK_INIT;
std::vector<std::wstring> g_removeOnExit;

void removeAndExit() {
    AcquireSRWLockExclusive(&g_removeLock);
    // The files are open with delete sharing: each goes when the process's handle closes.
    for (const std::wstring& path : g_removeOnExit)
        DeleteFileW(path.c_str());
    ReleaseSRWLockExclusive(&g_removeLock);
    ExitProcess(130);
}

// Runs on a thread of its own that the system starts for each event.
BOOL WINAPI onConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            if (g_stopRequests.fetch_add(1) > 0) removeAndExit();
            return TRUE;
        default:
            // Closing the console, logging off, shutting down: the process ends when this
            // returns, so there is no time for a clean stop.
            removeAndExit();
            return TRUE;
    }
}

}  // namespace

// The process heap of Windows is one for all threads already.
void shareHeapsAmongThreads() {}

unsigned usableCores() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
        return static_cast<unsigned>(std::popcount(static_cast<std::uint64_t>(process)));
    return std::max(1u, std::thread::hardware_concurrency());
}

void catchStopRequests() { SetConsoleCtrlHandler(onConsoleEvent, TRUE); }

bool stopRequested() { return g_stopRequests.load() != 0; }

void removeOnForcedExit(std::u16string_view path) {
    std::wstring os = osPath(path);
    AcquireSRWLockExclusive(&g_removeLock);
    g_removeOnExit.push_back(std::move(os));
    ReleaseSRWLockExclusive(&g_removeLock);
}

void keepOnForcedExit(std::u16string_view path) {
    std::wstring os = osPath(path);
    AcquireSRWLockExclusive(&g_removeLock);
    auto held = std::find(g_removeOnExit.begin(), g_removeOnExit.end(), os);
    if (held != g_removeOnExit.end()) g_removeOnExit.erase(held);
    ReleaseSRWLockExclusive(&g_removeLock);
}

// Names on Windows are UTF-16 already; NTFS still lets a name hold a lone surrogate.
std::u16string nameAsText(std::u16string_view name, const CodePage&) {
    std::u16string text(name);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (unicode::isHighSurrogate(text[i]) && i + 1 < text.size() &&
            unicode::isLowSurrogate(text[i + 1])) {
            ++i;
        } else if (unicode::isHighSurrogate(text[i]) || unicode::isLowSurrogate(text[i])) {
            text[i] = unicode::kReplacement;
        }
    }
    return text;
}

// ---- The console -------------------------------------------------------------------------------

namespace {

HANDLE standardHandle(Stream stream) {
    return GetStdHandle(stream == Stream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

// A character device can be NUL or a serial port too; only a console has a console mode.
bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode);
}

// Older consoles refuse one large write, so the text goes in pieces.
void writeToConsole(HANDLE console, std::u16string_view text) {
    constexpr std::size_t kConsolePiece = 8192;
    while (!text.empty()) {
        std::size_t size = std::min(text.size(), kConsolePiece);
        if (size < text.size() && unicode::isHighSurrogate(text[size - 1])) --size;
        DWORD written = 0;
        auto* units = reinterpret_cast<const wchar_t*>(text.data());
        if (!WriteConsoleW(console, units, static_cast<DWORD>(size), &written, nullptr) ||
            written == 0)
            return;
        text.remove_prefix(std::min<std::size_t>(written, text.size()));
    }
}

}  // namespace

std::vector<std::u16string> commandLineArguments(int, char**) {
    // argv holds the arguments in the ANSI code page, which loses what it cannot hold.
    std::vector<std::u16string> arguments;
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (words == nullptr) return arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(fromWide(words[i]));
    LocalFree(words);
    return arguments;
}

bool isTerminal(Stream stream) { return isConsole(standardHandle(stream)); }

void writeConsole(Stream stream, std::u16string_view text) {
    HANDLE handle = standardHandle(stream);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
    if (isConsole(handle)) {
        writeToConsole(handle, text);
        return;
    }
    std::string bytes;
    encode(utf8CodePage(), text, bytes);
    writeFile(reinterpret_cast<FileHandle>(handle), bytes.data(), bytes.size());
}

}  // namespace folion::platform
