#include "support/lock_probe.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

bool FlockFree(const std::string& path) {
  // Read-only opens a directory as well as a file, and flock needs no more.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}
