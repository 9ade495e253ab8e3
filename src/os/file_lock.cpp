#include "dos/file_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

FileLock TakeFileLock(const std::string& path) {
  FileLock lock;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    lock.Error = std::strerror(errno);
    return lock;
  }
  int rc;
  while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (rc != 0) {
    if (errno == EWOULDBLOCK) lock.Busy = true;
    else lock.Error = std::strerror(errno);
    ::close(fd);
    return lock;
  }
  lock.Fd = fd;
  return lock;
}

void ReleaseFileLock(FileLock& lock) {
  if (lock.Fd >= 0) ::close(lock.Fd);
  lock.Fd = -1;
}

FileLock AdoptFileLock(int fd, const std::string& path) {
  FileLock lock;
  struct stat held {}, named {};
  if (fd < 0 || ::fstat(fd, &held) != 0 || ::stat(path.c_str(), &named) != 0 || held.st_dev != named.st_dev ||
      held.st_ino != named.st_ino) {
    lock.Error = "the lock handed down is not " + path;
    return lock;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    lock.Busy = errno == EWOULDBLOCK;
    lock.Error = std::strerror(errno);
    return lock;
  }
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  lock.Fd = fd;
  return lock;
}
