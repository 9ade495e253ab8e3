#include "os/file_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/fault_seam.h"
#include "os/file_names.h"

namespace {
// The process holds one directory lock at most, as the run holds one
// directory: process-wide because the lock itself is the process's.
int HeldLock = -1;
}  // namespace

OsError FlockNow(int handle, std::string_view path) {
  int rc;
  while ((rc = ::flock(handle, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  return rc == 0 ? OsError{} : OsFailure(OsOp::Lock, path);
}

OsError LockFile(std::string_view path, int inherited_handle, FileLock& lock) {
  std::string p(path);
  lock = FileLock{};
  if (int e = InjectedOsError(OsOp::Lock, p)) return OsFailure(e, OsOp::Lock, p);
  int handle = inherited_handle;
  if (handle >= 0) {
    struct stat held {}, named {};
    if (::fstat(handle, &held) != 0 || ::stat(p.c_str(), &named) != 0 || held.st_dev != named.st_dev ||
        held.st_ino != named.st_ino)
      return OsFailure(EBADF, OsOp::Lock, p);
  } else {
    // Never through a link: one planted there would make or open its target.
    handle = ::open(p.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (handle < 0) return OsFailure(OsOp::Open, p);
  }
  if (OsError error = FlockNow(handle, p)) {
    if (handle != inherited_handle) ::close(handle);
    return error;
  }
  lock.Handle = handle;
  lock.Inherited = handle == inherited_handle;
  return {};
}

void UnlockFile(FileLock& lock) {
  if (lock.Handle >= 0 && !lock.Inherited) ::close(lock.Handle);
  lock.Handle = -1;
  lock.Inherited = false;
}

FileLock::FileLock(FileLock&& other) noexcept : Handle(other.Handle), Inherited(other.Inherited) {
  other.Handle = -1;
  other.Inherited = false;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    UnlockFile(*this);
    Handle = other.Handle;
    Inherited = other.Inherited;
    other.Handle = -1;
    other.Inherited = false;
  }
  return *this;
}

FileLock::~FileLock() { UnlockFile(*this); }

OsError LockDirectory(std::string_view name) {
  if (int e = InjectedOsError(OsOp::Lock, name)) return OsFailure(e, OsOp::Lock, name);
  std::string path = name.empty() ? std::string(".") : DosCaseName(name);
  // A run that holds the directory already ("/OUT" then "/IN") keeps its
  // lock: letting it go in between would let another run in.
  struct stat held, wanted;
  if (HeldLock >= 0 && ::fstat(HeldLock, &held) == 0 && ::stat(path.c_str(), &wanted) == 0 &&
      held.st_dev == wanted.st_dev && held.st_ino == wanted.st_ino)
    return {};
  UnlockDirectory();
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return OsFailure(OsOp::Open, path);
  if (OsError e = FlockNow(fd, path)) {
    ::close(fd);
    return e;
  }
  HeldLock = fd;
  return {};
}

void UnlockDirectory() {
  if (HeldLock < 0) return;
  ::close(HeldLock);  // the lock goes with the last descriptor of it
  HeldLock = -1;
}

int HeldLockHandle() { return HeldLock; }
