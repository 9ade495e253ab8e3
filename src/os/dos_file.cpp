#include "os/dos_file.h"

#include "base/text.h"
#include "os/write_behind.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>


namespace {

struct ActiveFault {
  FileFault Fault;
  long Seen = 0;
};

std::vector<ActiveFault> Faults;
long CallCount = 0;
std::vector<FileCallRecord>* Trace = nullptr;
long CallCountByKind[static_cast<int>(DosOpKind::Inspect) + 1] = {};
int HeldLock = -1;
std::vector<std::string> HandleNames;

}  // namespace

// Returns the DOS error a fault injects into this call, or 0.
int InjectedFileError(DosOpKind op, std::string_view name) {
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

namespace {

void RememberHandle(int fd, std::string_view name) {
  if (fd < 0) return;
  if (static_cast<std::size_t>(fd) >= HandleNames.size()) HandleNames.resize(fd + 1);
  HandleNames[fd].assign(name);
}

DosResult Failure(int err, DosOpKind op, const std::string& path) {
  return {-1, DosErrorFromErrno(err, op, path.c_str())};
}

}  // namespace

std::string DosResolveName(std::string_view name) {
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

DosResult DosOpen(std::string_view name, int access) {
  if (int e = InjectedFileError(DosOpKind::Open, name)) return {-1, e};
  std::string path = DosResolveName(name);
  int flags = access == DosReadOnly ? O_RDONLY : access == DosWriteOnly ? O_WRONLY : O_RDWR;
  int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) {
    // A directory opened for writing fails with EISDIR; for reading it opens.
    return Failure(errno, DosOpKind::Open, path);
  }
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return {-1, DosAccessDenied};
  }
  RememberHandle(fd, name);
  return {fd, DosOk};
}

DosResult OpenOrdinary(std::string_view name, LinkPolicy links, std::int64_t max_bytes) {
  if (int e = InjectedFileError(DosOpKind::Open, name)) return {-1, e};
  std::string path = DosResolveName(name);
  // O_NONBLOCK: opening a pipe with no writer would wait for one.
  int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (links == LinkPolicy::Refuse ? O_NOFOLLOW : 0);
  int fd = ::open(path.c_str(), flags);
  if (fd < 0 && errno == ELOOP && links == LinkPolicy::Refuse) return {-1, DosNotOrdinaryFile};
  if (fd < 0) return Failure(errno, DosOpKind::Open, path);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return {-1, DosNotOrdinaryFile};
  }
  if (st.st_size > max_bytes) {
    ::close(fd);
    return {-1, DosFileTooLarge};
  }
  RememberHandle(fd, name);
  return {fd, DosOk};
}

DosResult DosCreate(std::string_view name) {
  if (int e = InjectedFileError(DosOpKind::Create, name)) return {-1, e};
  std::string path = DosResolveName(name);
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return Failure(errno, DosOpKind::Create, path);
  RememberHandle(fd, name);
  return {fd, DosOk};
}

void (*BeforeFileReadHook)() = nullptr;

DosResult DosRead(int handle, void* buffer, std::size_t count) {
  if (BeforeFileReadHook) BeforeFileReadHook();
  if (int e = InjectedFileError(DosOpKind::Read, DosHandleName(handle))) return {-1, e};
  for (;;) {
    ssize_t n = ::read(handle, buffer, count);
    if (n >= 0) return {n, DosOk};
    if (errno != EINTR) return Failure(errno, DosOpKind::Read, std::string(DosHandleName(handle)));
  }
}

DosResult DosWrite(int handle, const void* buffer, std::size_t count) {
  if (int e = InjectedFileError(DosOpKind::Write, DosHandleName(handle))) {
    if (e == DosDiskFull) return {0, DosOk};
    return {-1, e};
  }
  return WriteUncounted(handle, buffer, count, DosHandleName(handle));
}

DosResult WriteUncounted(int handle, const void* buffer, std::size_t count, std::string_view name) {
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
    if (DosErrorFromErrno(err, DosOpKind::Write, nullptr) == DosDiskFull) break;  // short, as DOS
    return Failure(err, DosOpKind::Write, std::string(name));
  }
  return {static_cast<std::int64_t>(done), DosOk};
}

DosResult DosSeek(int handle, std::int64_t offset, int origin) {
  if (int e = InjectedFileError(DosOpKind::Seek, DosHandleName(handle))) return {-1, e};
  int whence = origin == DosFromStart ? SEEK_SET : origin == DosFromCurrent ? SEEK_CUR : SEEK_END;
  off_t pos = ::lseek(handle, static_cast<off_t>(offset), whence);
  if (pos < 0) return Failure(errno, DosOpKind::Seek, std::string(DosHandleName(handle)));
  return {static_cast<std::int64_t>(pos), DosOk};
}

int DosClose(int handle) {
  WaitForWriteBehindTo(handle);
  std::string name(DosHandleName(handle));
  int injected = InjectedFileError(DosOpKind::Close, name);
  if (handle >= 0 && static_cast<std::size_t>(handle) < HandleNames.size()) HandleNames[handle].clear();
  int rc = handle >= 0 ? ::close(handle) : (errno = EBADF, -1);
  if (injected) return injected;
  return rc == 0 ? DosOk : DosErrorFromErrno(errno, DosOpKind::Close, name.c_str());
}

int DosDelete(std::string_view name) {
  if (int e = InjectedFileError(DosOpKind::Delete, name)) return e;
  std::string path = DosResolveName(name);
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return DosAccessDenied;
  if (::unlink(path.c_str()) == 0) return DosOk;
  return DosErrorFromErrno(errno, DosOpKind::Delete, path.c_str());
}

namespace {
bool IsOwnRegularFile(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}
}  // namespace

DosResult DosCreateTemporary(std::string_view name, unsigned mode) {
  if (int e = InjectedFileError(DosOpKind::Create, name)) return {-1, e};
  const std::string path(name);
  for (int attempt = 0; attempt < 2; ++attempt) {
    // O_EXCL fails on any link at the name, even one to nowhere.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd >= 0) {
      RememberHandle(fd, name);
      return {fd, DosOk};
    }
    if (errno != EEXIST) return Failure(errno, DosOpKind::Create, path);
    // unlink takes the name away, whatever took its place since the look.
    if (attempt > 0 || !IsOwnRegularFile(path)) break;
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return Failure(errno, DosOpKind::Delete, path);
  }
  return {-1, DosTemporaryTaken};
}

bool DosRemoveLeftover(std::string_view name) {
  if (InjectedFileError(DosOpKind::Delete, name)) return false;
  const std::string path(name);
  return IsOwnRegularFile(path) && ::unlink(path.c_str()) == 0;
}

FileStamp FileStampOf(std::string_view name) {
  std::string path = DosResolveName(name);
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return {};
  return FileStampFromStat(st);
}

FileStamp FileStampFromStat(const struct stat& st) {
  return {true, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::int64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

int DosTruncate(int handle, std::int64_t size) {
  if (int e = InjectedFileError(DosOpKind::Truncate, DosHandleName(handle))) return e;
  if (::ftruncate(handle, static_cast<off_t>(size)) == 0) return DosOk;
  return DosErrorFromErrno(errno, DosOpKind::Write, nullptr);
}

int DosCheckDirectory(std::string_view name) {
  if (int e = InjectedFileError(DosOpKind::Inspect, name)) return e;
  std::string path = name.empty() ? std::string(".") : DosResolveName(name);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? DosPathNotFound : DosErrorFromErrno(errno, DosOpKind::Open, path.c_str());
  return S_ISDIR(st.st_mode) ? DosOk : DosPathNotFound;
}

int LockDirectory(std::string_view name) {
  if (int e = InjectedFileError(DosOpKind::Lock, name)) return e;
  std::string path = name.empty() ? std::string(".") : DosResolveName(name);
  // A run that holds the directory already ("/OUT" then "/IN") keeps its
  // lock: letting it go in between would let another run in.
  struct stat held, wanted;
  if (HeldLock >= 0 && ::fstat(HeldLock, &held) == 0 && ::stat(path.c_str(), &wanted) == 0 &&
      held.st_dev == wanted.st_dev && held.st_ino == wanted.st_ino)
    return DosOk;
  UnlockDirectory();
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return DosErrorFromErrno(errno, DosOpKind::Open, path.c_str());
  if (int e = FlockNow(fd, DosOpKind::Open, path.c_str())) {
    ::close(fd);
    return e;
  }
  HeldLock = fd;
  return DosOk;
}

int FlockNow(int handle, DosOpKind kind, const char* path) {
  int rc;
  while ((rc = ::flock(handle, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (rc == 0) return DosOk;
  return errno == EWOULDBLOCK ? DosSharingViolation : DosErrorFromErrno(errno, kind, path);
}

void UnlockDirectory() {
  if (HeldLock < 0) return;
  ::close(HeldLock);  // the lock goes with the last descriptor of it
  HeldLock = -1;
}

int HeldLockHandle() { return HeldLock; }

std::string_view DosHandleName(int handle) {
  if (handle < 0 || static_cast<std::size_t>(handle) >= HandleNames.size()) return {};
  return HandleNames[handle];
}

void AddFileFault(const FileFault& fault) { Faults.push_back({fault, 0}); }

void ClearFileFaults() {
  Faults.clear();
  CallCount = 0;
  for (long& n : CallCountByKind) n = 0;
}

long FileCallCount() { return CallCount; }
long FileCallCount(DosOpKind op) { return CallCountByKind[static_cast<int>(op)]; }

void TraceFileCalls(std::vector<FileCallRecord>* trace) { Trace = trace; }
