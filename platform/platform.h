// The thin OS layer: the short list of verbs that Folion asks of the operating system.
//
// Every path handed in or out is UTF-16 in Windows form, with backslashes. The POSIX side turns
// it into the file system's bytes with slashes at each call; the Win32 side hands it to the wide
// API as it is. Failures come back as the OS error code (errno on POSIX, GetLastError() on
// Windows), 0 meaning success, so that callers can report the cause without knowing the OS.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace folion::platform {

using OsError = int;

// What a caller needs to know of an OS error in order to describe it to the user.
enum class ErrorKind {
    None,
    NotFound,
    AccessDenied,
    ReadOnly,  // a read-only file system or a write-protected medium
    DiskFull,
    NotAFolder,
    IsAFolder,
    NameTooLong,
    TooManyLinks,
    AlreadyExists,
    Busy,  // held by another program, or by another run
    Interrupted,
    InputOutput,
    Other,
};
ErrorKind classifyError(OsError error);

// ---- Files and folders -------------------------------------------------------------------------

enum class FileKind { Regular, Folder, Special };

// Two paths name the same file exactly when their identities are equal.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    bool operator==(const FileIdentity&) const = default;
};

struct FileInfo {
    FileKind kind = FileKind::Regular;
    FileIdentity identity;
    std::uint64_t size = 0;
    // When the file was last written, in the OS's own ticks: only compared with itself.
    std::int64_t modified = 0;
};

// Follows links: a link to a folder is a folder.
OsError fileInfo(std::u16string_view path, FileInfo& info);

struct FolderEntry {
    std::u16string name;
    bool isDirectory = false;  // a link to a folder has it too
    FileKind kind = FileKind::Regular;
    bool isLink = false;  // a symbolic link or a junction, whatever it leads to
};

// Replaces `entries` with the folder's entries other than "." and "..". POSIX lists in a fixed
// order (names compared as UTF-16 units with a-z taken as A-Z, ties by the exact names) so that a
// tree gives the same output on every machine; Windows lists in the file system's own order.
OsError listFolder(std::u16string_view folder, std::vector<FolderEntry>& entries);

// The path with every link along it resolved: where the file or folder really lies.
OsError realPath(std::u16string_view path, std::u16string& real);

OsError createFolder(std::u16string_view path);
// Copies the bytes of `from` to `to`, replacing an existing file.
OsError copyFile(std::u16string_view from, std::u16string_view to);
// Renames `from` to `to`, replacing an existing file.
OsError renameFile(std::u16string_view from, std::u16string_view to);
OsError removeFile(std::u16string_view path);

// A lock on a folder, held until unlockFolder or the end of the process; a second lock on the same
// folder, by this process or another, fails with an error of the kind Busy at once.
using FolderLock = std::intptr_t;
inline constexpr FolderLock kNoLock = -1;
OsError lockFolder(std::u16string_view folder, FolderLock& lock);
void unlockFolder(FolderLock lock);

// ---- Raw file handles --------------------------------------------------------------------------

using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

enum class OpenMode {
    Read,         // an existing file, read only
    ReadWrite,    // an existing file, read and write
    CreateWrite,  // created, or emptied when it exists; write only
    CreateReadWrite,
    CreateNew,  // created; fails when the name exists already; write only
};

OsError openFile(std::u16string_view path, OpenMode mode, FileHandle& file);
// Reads up to `size` bytes; `got` is 0 at the end of the file.
OsError readFile(FileHandle file, void* buffer, std::size_t size, std::size_t& got);
// Writes all `size` bytes or fails.
OsError writeFile(FileHandle file, const void* buffer, std::size_t size);
OsError seekFile(FileHandle file, std::int64_t offset);
OsError fileSize(FileHandle file, std::int64_t& size);
OsError closeFile(FileHandle file);

// ---- Code pages --------------------------------------------------------------------------------

// A code page by the platform's own name for it: the number on Windows ("936"), the iconv name
// on POSIX ("GBK").
struct CodePage {
    std::string name;
    bool operator==(const CodePage&) const = default;
};

// The ANSI code page of the calling thread: CP_THREAD_ACP on Windows; on POSIX the code set of
// the current locale, with UTF-8 standing in for the plain C locale.
CodePage ansiCodePage();
CodePage utf8CodePage();
// Finds a code page by a name a user may type: "GBK", "cp936", "936", "UTF-8", "windows-1252"...
bool findCodePage(std::string_view name, CodePage& codePage);

// Conversion never fails: bytes the code page does not know become U+FFFD, and characters it
// cannot hold are replaced silently. Both replace the contents of `out`.
void decode(const CodePage& codePage, std::string_view bytes, std::u16string& out);
void encode(const CodePage& codePage, std::u16string_view text, std::string& out);

// ---- Paths -------------------------------------------------------------------------------------

// The typed path made absolute against the current folder, with "." and ".." steps resolved
// lexically, in Windows form ("\home\ann\site" on POSIX, "C:\books\site" on Windows).
std::u16string fullPath(std::u16string_view typed);
// A path in the form the user's shell shows it (slashes on POSIX).
std::u16string displayPath(std::u16string_view path);

// A file name as text, for where it is written into the output (a headword, a name in a page).
// On POSIX a name that is not UTF-8 is read in `fallback` when that decodes it wholly, else each
// byte that is not UTF-8 becomes U+FFFD; a "\" inside a name stays U+F05C. On Windows only an
// unpaired surrogate changes, to U+FFFD. The text never holds an unpaired surrogate.
std::u16string nameAsText(std::u16string_view name, const CodePage& fallback);

// ---- Being stopped -----------------------------------------------------------------------------

// From now on Ctrl-C and the other requests to end the process (SIGTERM, SIGHUP and a broken
// pipe on POSIX; Ctrl-Break and closing the console on Windows) only set the flag that
// stopRequested() reads, so that a run can stop cleanly at its next look. A second request ends
// the process at once with status 130, after removing the files named by removeOnForcedExit.
void catchStopRequests();
bool stopRequested();
// A file that must not outlive a process ended by a second request (a temporary or scratch
// file), until keepOnForcedExit names it again: once it is gone, renamed or to be kept.
void removeOnForcedExit(std::u16string_view path);
void keepOnForcedExit(std::u16string_view path);

// ---- Memory ------------------------------------------------------------------------------------

// Called once at the start, before any thread: the threads of a dictionary build share a few
// heaps instead of each keeping one, whose freed memory the others cannot take.
void shareHeapsAmongThreads();

// ---- Cores -------------------------------------------------------------------------------------

// How many cores the process may run on (its affinity, where the OS tells it), at least one: work
// split among more threads than that only waits for its turn.
unsigned usableCores();

// ---- The console -------------------------------------------------------------------------------

enum class Stream { Out, Err };

// The program's arguments after the program name, as UTF-16. POSIX decodes them as file names
// are decoded, so that any name the shell passes reaches the file system unchanged.
std::vector<std::u16string> commandLineArguments(int argc, char** argv);
bool isTerminal(Stream stream);
// Writes to standard output or standard error: to a console as wide text, elsewhere as bytes of
// the locale's code set on POSIX and as UTF-8 on Windows.
void writeConsole(Stream stream, std::u16string_view text);

}  // namespace folion::platform
