#include "os/new_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::string DosWriteNewFile(const std::string& path, std::string_view bytes, unsigned mode) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return errno == EEXIST ? "it exists already" : std::strerror(errno);
  // The umask may narrow the mode, never widen it.
  std::string error;
  std::size_t done = 0;
  while (error.empty() && done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = std::strerror(errno);
    else done += static_cast<std::size_t>(n);
  }
  if (error.empty() && ::fsync(fd) != 0) error = std::strerror(errno);
  if (::close(fd) != 0 && error.empty()) error = std::strerror(errno);
  if (!error.empty()) ::unlink(path.c_str());
  return error;
}

std::string DosRemoveEmptyDirectory(const std::string& path) {
  return ::rmdir(path.c_str()) == 0 ? "" : std::strerror(errno);
}
