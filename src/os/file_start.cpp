#include "os/file_start.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string ReadFileStart(const std::string& path, std::size_t n, std::string& bytes) {
  bytes.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::strerror(errno);
  struct stat st {};
  std::string error;
  if (::fstat(fd, &st) != 0) error = std::strerror(errno);
  else if (!S_ISREG(st.st_mode)) error = "not an ordinary file";
  bytes.resize(error.empty() ? n : 0);
  std::size_t got = 0;
  while (error.empty() && got < n) {
    ssize_t r = ::read(fd, bytes.data() + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) error = std::strerror(errno);
    if (r <= 0) break;
    got += static_cast<std::size_t>(r);
  }
  ::close(fd);
  bytes.resize(error.empty() ? got : 0);
  return error;
}
