#pragma once
// What a writer needs so that a file it names is on the disk before anything
// that depends on it: flushing a handle and a directory, a rename that never
// replaces, and an exclusive lock on a lock file (flock) that a child
// process can inherit.
#include <string>
#include <string_view>

// fsync of an open handle; DosOk or the DOS error.
int SyncHandle(int handle);
// fsync of a directory, so that renames and creates in it are kept; "" is
// the current directory.
int SyncDirectory(std::string_view dir);
// Renames from to to in one directory; DosFileExists when to exists (the
// check and the rename are one step: renameat2 RENAME_NOREPLACE, or link
// and unlink where the file system has no such rename).
int RenameNoReplace(std::string_view from, std::string_view to);

// A held lock lets go when it is destroyed, on every way out of its scope
// (a return, an ended run): as UnlockFile does.
struct FileLock {
  int Handle = -1;        // the open lock file, -1 when none
  bool Inherited = false;  // handed down by the process that started this one
  FileLock() = default;
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();
};
// Takes an exclusive flock on path (created when missing, mode 0600) without
// waiting: DosOk, DosSharingViolation when another process holds it,
// DosNotOrdinaryFile for a link at path (never followed), else the DOS error
// of the open. With inherited_handle >= 0 that descriptor is used
// instead of a new one, when it is open on the same file (device and inode):
// its holder's lock is the same open file, so the flock succeeds for it and
// fails as held for anyone else; DosInvalidHandle when it is not that file.
int LockFile(std::string_view path, int inherited_handle, FileLock& lock);
// Lets the lock go (an inherited one stays with its holder, open).
void UnlockFile(FileLock& lock);
