#pragma once
// Files by handle: open with the options a caller needs, read, write, seek,
// truncate, flush and close. Every call goes through the fault seam
// (fault_seam.h) and reports a failure as an OsError. The other parts of
// the one file interface: file_names.h (what is at a name, remove, rename,
// make directory), dir_listing.h (the entries of a directory),
// temporary_file.h (files made under a temporary name of ours),
// file_lock.h (locks), whole_file.h (a whole file read or written).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "os/file_names.h"
#include "os/os_error.h"

enum class FileAccess { Read, Write, ReadWrite };
enum class FileCreation {
  MustExist,
  OpenOrCreate,      // created when missing, kept as it is when there
  CreateOrTruncate,  // created, or an existing file emptied
  MustBeNew,         // EEXIST when anything is at the name (a link too)
};

struct FileOptions {
  FileAccess Access = FileAccess::Read;
  FileCreation Creation = FileCreation::MustExist;
  unsigned Mode = 0666;  // of a new file, under the umask
  NameMatching Names = NameMatching::Exact;
  // Refuse: a link at the name gives ELOOP (reason "a symbolic link (not
  // followed)").
  Links LinksAt = Links::Follow;
  // Only an ordinary file, never waiting for a writer when a pipe has
  // taken the name: a pipe or device gives NotOrdinaryErrno.
  bool OrdinaryOnly = false;
  // A larger file gives EFBIG.
  std::int64_t MaxBytes = INT64_MAX;
};

struct FileOpened {
  int Handle = -1;
  OsError Error;
};
// A directory is never opened: EISDIR.
FileOpened OpenHandle(std::string_view name, const FileOptions& options);

// Bytes: read, written, or the new position from the start.
struct FileDone {
  std::int64_t Bytes = 0;
  OsError Error;
};
// One read of up to count bytes; 0 at the end of the file.
FileDone ReadHandle(int handle, void* buffer, std::size_t count);
// Called before every read when set: the terminal presenter catches up on a
// picture change there, so that a long quiet read does not leave it behind
// (and a test changes a file between reads).
extern void (*BeforeFileReadHook)();
// Writes all count bytes, or fails: Bytes is then how many went out before
// the failure (a full disk is ENOSPC, with the bytes that fitted).
FileDone WriteHandle(int handle, const void* buffer, std::size_t count);
// The writing of WriteHandle without the count and the fault check, for
// the writer thread (write_behind.h), whose writes were counted when started.
FileDone WriteUncounted(int handle, const void* buffer, std::size_t count, std::string_view name);
enum class SeekFrom { Start, Current, End };
FileDone SeekHandle(int handle, std::int64_t offset, SeekFrom from);
// Cuts the file to size bytes.
OsError TruncateHandle(int handle, std::int64_t size);
// fsync of the handle, so that its bytes are on the disk.
OsError SyncHandle(int handle);
// Closes the handle (after the writer thread's write to it, if any).
OsError CloseHandle(int handle);
// fsync of a directory, so that renames and creates in it are kept; "" is
// the current directory.
OsError SyncDirectory(std::string_view dir);

// The name given when the handle was opened ("" when unknown).
std::string_view HandleName(int handle);
// For the layer's own opens (temporary files): the name the handle goes by.
void NameHandle(int handle, std::string_view name);
// What the open file is now (Exists false when the handle is bad).
FileStamp FileStampOfHandle(int handle);
