#include "os/durable_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/dos_error.h"
#include "os/dos_file.h"

int SyncHandle(int handle) {
  if (int error = InjectedFileError(DosOpKind::Write, DosHandleName(handle))) return error;
  if (::fsync(handle) != 0) return DosErrorFromErrno(errno, DosOpKind::Write, nullptr);
  return DosOk;
}

int SyncDirectory(std::string_view dir) {
  std::string path = dir.empty() ? std::string(".") : std::string(dir);
  int handle = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) return DosErrorFromErrno(errno, DosOpKind::Open, path.c_str());
  int error = ::fsync(handle) == 0 ? DosOk : DosErrorFromErrno(errno, DosOpKind::Write, path.c_str());
  ::close(handle);
  return error;
}

int RenameNoReplace(std::string_view from, std::string_view to) {
  std::string f(from), t(to);
  if (int error = InjectedFileError(DosOpKind::Create, t)) return error;
  if (::renameat2(AT_FDCWD, f.c_str(), AT_FDCWD, t.c_str(), RENAME_NOREPLACE) == 0) return DosOk;
  if (errno != EINVAL && errno != ENOSYS) return DosErrorFromErrno(errno, DosOpKind::Create, t.c_str());
  if (::link(f.c_str(), t.c_str()) != 0) return DosErrorFromErrno(errno, DosOpKind::Create, t.c_str());
  ::unlink(f.c_str());
  return DosOk;
}

int LockFile(std::string_view path, int inherited_handle, FileLock& lock) {
  std::string p(path);
  lock = FileLock{};
  int handle = inherited_handle;
  if (handle >= 0) {
    struct stat held {}, named {};
    if (::fstat(handle, &held) != 0 || ::stat(p.c_str(), &named) != 0 || held.st_dev != named.st_dev ||
        held.st_ino != named.st_ino)
      return DosInvalidHandle;
  } else {
    // Never through a link: one planted there would make or open its target.
    handle = ::open(p.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (handle < 0 && errno == ELOOP) return DosNotOrdinaryFile;
    if (handle < 0) return DosErrorFromErrno(errno, DosOpKind::Lock, p.c_str());
  }
  if (int error = FlockNow(handle, DosOpKind::Lock, p.c_str())) {
    if (handle != inherited_handle) ::close(handle);
    return error;
  }
  lock.Handle = handle;
  lock.Inherited = handle == inherited_handle;
  return DosOk;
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
