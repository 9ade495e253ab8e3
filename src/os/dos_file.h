#pragma once
// Files by handle for the converter, as the DOS program had them: every
// failure comes back as a DOS error code, and the fault seam (AddFileFault)
// sits under each call. The other file calls of the suite are in
// exact_files.h (exact names, errno texts), durable_file.h, whole_file.h and
// file_listing.h.
//
// Names are matched as DOS matches them: when no file has the exact name, a
// file in the same directory whose last component differs only in the case
// of a to z counts as that file (the first such in byte order).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "os/dos_error.h"

struct stat;

struct DosResult {
  std::int64_t Value = -1;  // handle, byte count or position; -1 on failure
  int Error = DosOk;         // DOS error code, 0 on success
};

enum DosAccess : int { DosReadOnly = 0, DosWriteOnly = 1, DosReadWrite = 2 };
enum DosOrigin : int { DosFromStart = 0, DosFromCurrent = 1, DosFromEnd = 2 };

// Opens an existing ordinary file. A directory gives access denied.
DosResult DosOpen(std::string_view name, int access);
// Opens an existing file for reading only if it is an ordinary file, without
// ever waiting: a pipe, device or directory that took the name since it was
// listed gives DosNotOrdinaryFile. With LinkPolicy::Refuse a symbolic link is
// not followed and gives DosNotOrdinaryFile too. With max_bytes, a larger
// file gives DosFileTooLarge.
enum class LinkPolicy { Follow, Refuse };
DosResult OpenOrdinary(std::string_view name, LinkPolicy links = LinkPolicy::Follow,
                          std::int64_t max_bytes = INT64_MAX);
// Creates a file, or empties an existing one (or its case variant), for
// reading and writing.
DosResult DosCreate(std::string_view name);
// One read of up to count bytes; Value 0 at the end of the file.
DosResult DosRead(int handle, void* buffer, std::size_t count);
// Called before every read when set: the terminal presenter catches up on a
// picture change there, so that a long quiet read does not leave it behind.
extern void (*BeforeFileReadHook)();
// Writes count bytes. A full disk is no error: Value is then the number of
// bytes that went out, less than count, as DOS reports it.
DosResult DosWrite(int handle, const void* buffer, std::size_t count);
// For the platform layer's own use: the count, trace and fault check that
// every call makes (the DOS error a fault injects, or 0), and DosWrite's
// writing without them.
int InjectedFileError(DosOpKind op, std::string_view name);
DosResult WriteUncounted(int handle, const void* buffer, std::size_t count, std::string_view name);
// Moves the position; Value is the new position from the start.
DosResult DosSeek(int handle, std::int64_t offset, int origin);
int DosClose(int handle);
int DosDelete(std::string_view name);
// Creates a file at a temporary name of ours (the exact name), never through
// a link nor into a file that is there: a regular file of this user at the
// name, left by a run that was killed, is removed first; anything else
// there (a link, a directory, another user's file) is left alone and gives
// DosTemporaryTaken.
DosResult DosCreateTemporary(std::string_view name, unsigned mode = 0666);
// Removes a temporary file of ours that a killed run left: only a regular
// file of this user, never a link or what it points to. True when removed.
bool DosRemoveLeftover(std::string_view name);
// Cuts the file to size bytes.
int DosTruncate(int handle, std::int64_t size);
// DosOk when the name is an existing directory ("" is the current one);
// DosPathNotFound when it is missing or is something else.
int DosCheckDirectory(std::string_view name);
// An exclusive lock on the directory itself (no lock file), held until
// UnlockDirectory or the end of the process, and by the programs that
// DosRunProgram starts, so that a run killed while its archiver works still
// keeps others out. DosSharingViolation when another process holds it.
int LockDirectory(std::string_view name);
void UnlockDirectory();
// An exclusive flock on the open handle, without waiting: DosOk,
// DosSharingViolation when another process holds it, else the DOS error
// (as of an operation of the given kind on path).
int FlockNow(int handle, DosOpKind kind, const char* path);
// The descriptor of the held lock, -1 when none.
int HeldLockHandle();
// What tells a file from another that took its name since: Exists false
// (and the rest 0) when there is none.
struct FileStamp {
  bool Exists = false;
  std::uint64_t Device = 0, Inode = 0;
  std::int64_t Size = 0, ModifiedNs = 0;
  bool operator==(const FileStamp&) const = default;
};
FileStamp FileStampOf(std::string_view name);
// The stamp of what stat or fstat found.
FileStamp FileStampFromStat(const struct stat& st);
// The name as it exists on disk (case variant resolved), or the name itself.
std::string DosResolveName(std::string_view name);
// The name given when the handle was opened or created ("" when unknown).
std::string_view DosHandleName(int handle);

// Fault seam for tests: make chosen calls fail with a chosen DOS error.
// A fault with Error DosDiskFull on a write makes that write come up short
// with no error, as a full disk does.
struct FileFault {
  DosOpKind Op = DosOpKind::Open;
  bool AnyOp = false;         // match calls of every kind
  std::string NamePart;       // only calls on files whose name holds this
  long Nth = 1;               // the Nth matching call fails (1-based)
  bool FromThenOn = false;    // and every matching call after it
  int Error = DosAccessDenied;
};
void AddFileFault(const FileFault& fault);
void ClearFileFaults();
// Counted file operations since the last ClearFileFaults (or start).
long FileCallCount();
// Tests: while a trace is set, every counted call is appended to it, so a
// test can aim a fault at the Nth operation of a run by its kind and file.
struct FileCallRecord {
  DosOpKind Op;
  std::string Name;
};
void TraceFileCalls(std::vector<FileCallRecord>* trace);
// Counted operations of one kind since the last ClearFileFaults (or start).
long FileCallCount(DosOpKind op);
