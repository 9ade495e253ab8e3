#include "dos/dos_file.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "dos/terminal.h"

namespace {

struct ActiveFault {
  SysFault Fault;
  long Seen = 0;
};

std::vector<ActiveFault> Faults;
long CallCount = 0;
std::vector<SysCallRecord>* Trace = nullptr;
long CallCountByKind[static_cast<int>(SysOpKind::Delete) + 1] = {};
std::vector<std::string> HandleNames;

// Returns the DOS error a fault injects into this call, or 0.
int InjectedError(SysOpKind op, std::string_view name) {
  ++CallCount;
  if (Trace) Trace->push_back({op, std::string(name)});
  ++CallCountByKind[static_cast<int>(op)];
  int error = 0;
  for (ActiveFault& f : Faults) {
    if (!f.Fault.AnyOp && f.Fault.Op != op) continue;
    if (!f.Fault.NamePart.empty() && name.find(f.Fault.NamePart) == std::string_view::npos) continue;
    ++f.Seen;
    if (f.Seen == f.Fault.Nth || (f.Fault.FromThenOn && f.Seen > f.Fault.Nth)) {
      if (!error) error = f.Fault.Error;
    }
  }
  return error;
}

void RememberHandle(int fd, std::string_view name) {
  if (fd < 0) return;
  if (static_cast<std::size_t>(fd) >= HandleNames.size()) HandleNames.resize(fd + 1);
  HandleNames[fd].assign(name);
}

// Folds only a to z ('a', 97, becomes 65), whatever the locale; all other bytes must be equal.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

SysResult Failure(int err, SysOpKind op, const std::string& path) {
  return {-1, DosErrorFromErrno(err, op, path.c_str())};
}

}  // namespace

std::string SysResolveName(std::string_view name) {
  std::string exact(name);
  struct stat st;
  if (exact.empty() || ::lstat(exact.c_str(), &st) == 0) return exact;
  std::size_t slash = exact.rfind('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : exact.substr(0, slash));
  std::string_view last = std::string_view(exact).substr(slash == std::string::npos ? 0 : slash + 1);
  DIR* d = ::opendir(dir.c_str());
  if (!d) return exact;
  std::string best;
  while (dirent* e = ::readdir(d)) {
    std::string_view entry = e->d_name;
    if (SameIgnoringCase(entry, last) && (best.empty() || entry < best)) best.assign(entry);
  }
  ::closedir(d);
  if (best.empty()) return exact;
  return slash == std::string::npos ? best : exact.substr(0, slash + 1) + best;
}

SysResult SysOpen(std::string_view name, int access) {
  if (int e = InjectedError(SysOpKind::Open, name)) return {-1, e};
  std::string path = SysResolveName(name);
  int flags = access == SysReadOnly ? O_RDONLY : access == SysWriteOnly ? O_WRONLY : O_RDWR;
  int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) {
    // A directory opened for writing fails with EISDIR; for reading it opens.
    return Failure(errno, SysOpKind::Open, path);
  }
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return {-1, DosAccessDenied};
  }
  RememberHandle(fd, name);
  return {fd, DosOk};
}

SysResult SysCreate(std::string_view name) {
  if (int e = InjectedError(SysOpKind::Create, name)) return {-1, e};
  std::string path = SysResolveName(name);
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return Failure(errno, SysOpKind::Create, path);
  RememberHandle(fd, name);
  return {fd, DosOk};
}

SysResult SysRead(int handle, void* buffer, std::size_t count) {
  SysTerminalCatchUp();
  if (int e = InjectedError(SysOpKind::Read, SysHandleName(handle))) return {-1, e};
  for (;;) {
    ssize_t n = ::read(handle, buffer, count);
    if (n >= 0) return {n, DosOk};
    if (errno != EINTR) return Failure(errno, SysOpKind::Read, std::string(SysHandleName(handle)));
  }
}

SysResult SysWrite(int handle, const void* buffer, std::size_t count) {
  if (int e = InjectedError(SysOpKind::Write, SysHandleName(handle))) {
    if (e == DosDiskFull) return {0, DosOk};
    return {-1, e};
  }
  const char* p = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = ::write(handle, p + done, count - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    int err = n == 0 ? ENOSPC : errno;
    if (DosErrorFromErrno(err, SysOpKind::Write, nullptr) == DosDiskFull) break;  // short, as DOS
    return Failure(err, SysOpKind::Write, std::string(SysHandleName(handle)));
  }
  return {static_cast<std::int64_t>(done), DosOk};
}

SysResult SysSeek(int handle, std::int64_t offset, int origin) {
  if (int e = InjectedError(SysOpKind::Seek, SysHandleName(handle))) return {-1, e};
  int whence = origin == SysFromStart ? SEEK_SET : origin == SysFromCurrent ? SEEK_CUR : SEEK_END;
  off_t pos = ::lseek(handle, static_cast<off_t>(offset), whence);
  if (pos < 0) return Failure(errno, SysOpKind::Seek, std::string(SysHandleName(handle)));
  return {static_cast<std::int64_t>(pos), DosOk};
}

int SysClose(int handle) {
  std::string name(SysHandleName(handle));
  int injected = InjectedError(SysOpKind::Close, name);
  if (handle >= 0 && static_cast<std::size_t>(handle) < HandleNames.size()) HandleNames[handle].clear();
  int rc = handle >= 0 ? ::close(handle) : (errno = EBADF, -1);
  if (injected) return injected;
  return rc == 0 ? DosOk : DosErrorFromErrno(errno, SysOpKind::Close, name.c_str());
}

int SysDelete(std::string_view name) {
  if (int e = InjectedError(SysOpKind::Delete, name)) return e;
  std::string path = SysResolveName(name);
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return DosAccessDenied;
  if (::unlink(path.c_str()) == 0) return DosOk;
  return DosErrorFromErrno(errno, SysOpKind::Delete, path.c_str());
}

std::string_view SysHandleName(int handle) {
  if (handle < 0 || static_cast<std::size_t>(handle) >= HandleNames.size()) return {};
  return HandleNames[handle];
}

void SysAddFault(const SysFault& fault) { Faults.push_back({fault, 0}); }

void SysClearFaults() {
  Faults.clear();
  CallCount = 0;
  for (long& n : CallCountByKind) n = 0;
}

long SysCallCount() { return CallCount; }
long SysCallCount(SysOpKind op) { return CallCountByKind[static_cast<int>(op)]; }

void SysTraceCalls(std::vector<SysCallRecord>* trace) { Trace = trace; }
