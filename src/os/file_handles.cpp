#include "os/files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "os/fault_seam.h"
#include "os/write_behind.h"

namespace {
// The names of the open handles, for the seam and for messages: a
// descriptor is the process's own, so is its name.
std::vector<std::string> HandleNames;

int OpenFlags(const FileOptions& o) {
  int flags = o.Access == FileAccess::Read ? O_RDONLY : o.Access == FileAccess::Write ? O_WRONLY : O_RDWR;
  switch (o.Creation) {
    case FileCreation::MustExist: break;
    case FileCreation::OpenOrCreate: flags |= O_CREAT; break;
    case FileCreation::CreateOrTruncate: flags |= O_CREAT | O_TRUNC; break;
    // O_EXCL fails on any link at the name, even one to nowhere.
    case FileCreation::MustBeNew: flags |= O_CREAT | O_EXCL | O_NOFOLLOW; break;
  }
  if (o.LinksAt == Links::Refuse) flags |= O_NOFOLLOW;
  // O_NONBLOCK: opening a pipe with no writer would wait for one.
  if (o.OrdinaryOnly) flags |= O_NONBLOCK;
  return flags | O_CLOEXEC;
}
}  // namespace

void NameHandle(int handle, std::string_view name) {
  if (handle < 0) return;
  if (static_cast<std::size_t>(handle) >= HandleNames.size()) HandleNames.resize(handle + 1);
  HandleNames[handle].assign(name);
}

std::string_view HandleName(int handle) {
  if (handle < 0 || static_cast<std::size_t>(handle) >= HandleNames.size()) return {};
  return HandleNames[handle];
}

FileOpened OpenHandle(std::string_view name, const FileOptions& options) {
  OsOp op = options.Creation == FileCreation::MustExist ? OsOp::Open : OsOp::Create;
  if (int e = InjectedOsError(op, name)) return {-1, OsFailure(e, op, name)};
  std::string path = MatchedName(name, options.Names);
  int fd = ::open(path.c_str(), OpenFlags(options), static_cast<mode_t>(options.Mode));
  if (fd < 0) return {-1, OsFailure(op, path)};
  struct stat st {};
  int refused = 0;
  if (::fstat(fd, &st) != 0) refused = errno;
  else if (S_ISDIR(st.st_mode)) refused = EISDIR;
  else if (options.OrdinaryOnly && !S_ISREG(st.st_mode)) refused = NotOrdinaryErrno;
  else if (st.st_size > options.MaxBytes) refused = EFBIG;
  if (refused) {
    ::close(fd);
    return {-1, OsFailure(refused, op, path)};
  }
  if (options.OrdinaryOnly) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  NameHandle(fd, name);
  return {fd, {}};
}

void (*BeforeFileReadHook)() = nullptr;

FileDone ReadHandle(int handle, void* buffer, std::size_t count) {
  if (BeforeFileReadHook) BeforeFileReadHook();
  if (int e = InjectedOsError(OsOp::Read, HandleName(handle))) return {0, OsFailure(e, OsOp::Read, HandleName(handle))};
  for (;;) {
    ssize_t n = ::read(handle, buffer, count);
    if (n >= 0) return {n, {}};
    if (errno != EINTR) return {0, OsFailure(OsOp::Read, HandleName(handle))};
  }
}

FileDone WriteHandle(int handle, const void* buffer, std::size_t count) {
  if (int e = InjectedOsError(OsOp::Write, HandleName(handle))) return {0, OsFailure(e, OsOp::Write, HandleName(handle))};
  return WriteUncounted(handle, buffer, count, HandleName(handle));
}

FileDone WriteUncounted(int handle, const void* buffer, std::size_t count, std::string_view name) {
  const char* p = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = ::write(handle, p + done, count - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // A write of nothing: the disk is full.
    return {static_cast<std::int64_t>(done), OsFailure(n == 0 ? ENOSPC : errno, OsOp::Write, name)};
  }
  return {static_cast<std::int64_t>(done), {}};
}

FileDone SeekHandle(int handle, std::int64_t offset, SeekFrom from) {
  if (int e = InjectedOsError(OsOp::Seek, HandleName(handle))) return {0, OsFailure(e, OsOp::Seek, HandleName(handle))};
  int whence = from == SeekFrom::Start ? SEEK_SET : from == SeekFrom::Current ? SEEK_CUR : SEEK_END;
  off_t pos = ::lseek(handle, static_cast<off_t>(offset), whence);
  if (pos < 0) return {0, OsFailure(OsOp::Seek, HandleName(handle))};
  return {static_cast<std::int64_t>(pos), {}};
}

OsError TruncateHandle(int handle, std::int64_t size) {
  if (int e = InjectedOsError(OsOp::Truncate, HandleName(handle))) return OsFailure(e, OsOp::Truncate, HandleName(handle));
  if (::ftruncate(handle, static_cast<off_t>(size)) == 0) return {};
  return OsFailure(OsOp::Truncate, HandleName(handle));
}

OsError SyncHandle(int handle) {
  if (int e = InjectedOsError(OsOp::Sync, HandleName(handle))) return OsFailure(e, OsOp::Sync, HandleName(handle));
  if (::fsync(handle) == 0) return {};
  return OsFailure(OsOp::Sync, HandleName(handle));
}

OsError CloseHandle(int handle) {
  WaitForWriteBehindTo(handle);
  std::string name(HandleName(handle));
  int injected = InjectedOsError(OsOp::Close, name);
  if (handle >= 0 && static_cast<std::size_t>(handle) < HandleNames.size()) HandleNames[handle].clear();
  int rc = handle >= 0 ? ::close(handle) : (errno = EBADF, -1);
  if (injected) return OsFailure(injected, OsOp::Close, name);
  return rc == 0 ? OsError{} : OsFailure(OsOp::Close, name);
}

OsError SyncDirectory(std::string_view dir) {
  std::string path = dir.empty() ? std::string(".") : std::string(dir);
  if (int e = InjectedOsError(OsOp::Sync, path)) return OsFailure(e, OsOp::Sync, path);
  int handle = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) return OsFailure(OsOp::Open, path);
  OsError error = ::fsync(handle) == 0 ? OsError{} : OsFailure(OsOp::Sync, path);
  ::close(handle);
  return error;
}

FileStamp FileStampOfHandle(int handle) {
  struct stat st;
  if (::fstat(handle, &st) != 0) return {};
  return FileStampFromStat(st);
}
