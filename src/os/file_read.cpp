#include "os/file_read.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FileRead Failed(int err, DosOpKind op, const std::string& path) {
  FileRead r;
  r.Reason = std::strerror(err);
  r.Error = DosErrorFromErrno(err, op, path.c_str());
  r.Missing = r.Error == DosFileNotFound;
  return r;
}

FileRead Injected(int error) {
  FileRead r;
  r.Reason = DosErrorReason(error);
  r.Error = error;
  r.Missing = error == DosFileNotFound;
  return r;
}

FileRead NotOrdinary(const char* reason) {
  FileRead r;
  r.Reason = reason;
  r.Error = DosNotOrdinaryFile;
  return r;
}

// The open file's bytes, as ReadWholeFile gives them.
FileRead ReadOpen(int fd, const std::string& path, std::string& bytes, std::size_t max_bytes) {
  FileRead r;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return NotOrdinary("it is not an ordinary file");
  if (static_cast<std::uint64_t>(st.st_size) > max_bytes) {
    r.TooLarge = true;
    return r;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  char buffer[65536];
  for (;;) {
    if (int e = InjectedFileError(DosOpKind::Read, path)) return Injected(e);
    std::size_t room = std::min(sizeof buffer, max_bytes + 1 - bytes.size());
    ssize_t n = ::read(fd, buffer, room);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Failed(errno, DosOpKind::Read, path);
    if (n == 0) return r;
    bytes.append(buffer, static_cast<std::size_t>(n));
    if (bytes.size() > max_bytes) {  // grown since it was examined
      r.TooLarge = true;
      return r;
    }
  }
}

}  // namespace

FileRead ReadWholeFile(const std::string& path, std::string& bytes, const FileReadOptions& options) {
  bytes.clear();
  if (int e = InjectedFileError(DosOpKind::Open, path)) return Injected(e);
  // O_NONBLOCK: a pipe put in the file's place must not hold the run.
  int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (options.Links == LinkPolicy::Refuse ? O_NOFOLLOW : 0);
  int fd = ::open(path.c_str(), flags);
  if (fd < 0 && errno == ELOOP && options.Links == LinkPolicy::Refuse) return NotOrdinary("it is a symbolic link");
  if (fd < 0) return Failed(errno, DosOpKind::Open, path);
  FileRead r = ReadOpen(fd, path, bytes, options.MaxBytes);
  ::close(fd);
  if (!r.Reason.empty() || r.TooLarge) bytes.clear();
  return r;
}
