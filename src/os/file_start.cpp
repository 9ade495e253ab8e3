#include "os/file_start.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Not through the fault seam: a look at a file that its reader opens next,
// which reports what fails; the converter's fault sweeps aim at the reader.
OsError ReadFileStart(const std::string& path, std::size_t n, std::string& bytes) {
  bytes.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return OsFailure(OsOp::Open, path);
  struct stat st {};
  OsError error;
  if (::fstat(fd, &st) != 0) error = OsFailure(OsOp::Inspect, path);
  else if (!S_ISREG(st.st_mode)) error = OsFailure(NotOrdinaryErrno, OsOp::Open, path);
  bytes.resize(error ? 0 : n);
  std::size_t got = 0;
  while (!error && got < n) {
    ssize_t r = ::read(fd, bytes.data() + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) error = OsFailure(OsOp::Read, path);
    if (r <= 0) break;
    got += static_cast<std::size_t>(r);
  }
  ::close(fd);
  bytes.resize(error ? 0 : got);
  return error;
}
