#pragma once
// Exclusive locks (flock), taken without waiting: on a lock file, which a
// started program may inherit, and on a directory itself. A lock held by
// another process fails with EWOULDBLOCK (reason "held by another process").
#include <string_view>

#include "os/os_error.h"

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
// Takes the lock on path (created when missing, mode 0600; a link at path is
// never followed: ELOOP). With inherited_handle >= 0 that descriptor is used
// instead of a new one, when it is open on the same file (device and inode):
// its holder's lock is the same open file, so the flock succeeds for it and
// fails as held for anyone else; EBADF when it is not that file.
OsError LockFile(std::string_view path, int inherited_handle, FileLock& lock);
// Lets the lock go (an inherited one stays with its holder, open).
void UnlockFile(FileLock& lock);

// A lock on the directory itself (no lock file), held until UnlockDirectory
// or the end of the process, and by the programs started meanwhile, so that
// a run killed while its archiver works still keeps others out.
OsError LockDirectory(std::string_view name);
void UnlockDirectory();
// The descriptor of the held directory lock, -1 when none.
int HeldLockHandle();
// The flock on an open handle, without waiting (path names it in the error).
OsError FlockNow(int handle, std::string_view path);
