#include "os/whole_file.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

#include "os/temporary_file.h"

namespace {

// ENOENT in a directory that is there: the file alone is missing.
bool ParentIsDirectory(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return true;
  std::string dir = slash == 0 ? "/" : path.substr(0, slash);
  struct stat st {};
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The open file's bytes, as ReadWholeFile gives them.
WholeRead ReadOpen(int fd, std::string& bytes, std::size_t max_bytes) {
  WholeRead r;
  for (;;) {
    std::size_t room = std::min<std::size_t>(65536, max_bytes + 1 - bytes.size());
    std::size_t had = bytes.size();
    bytes.resize(had + room);
    FileDone got = ReadHandle(fd, bytes.data() + had, room);
    bytes.resize(had + (got.Error ? 0 : static_cast<std::size_t>(got.Bytes)));
    if (got.Error) {
      r.Error = got.Error;
      return r;
    }
    if (got.Bytes == 0) return r;
    if (bytes.size() > max_bytes) {  // grown since it was examined
      r.TooLarge = true;
      return r;
    }
  }
}

OsError WriteAndSync(int handle, std::string_view bytes) {
  if (FileDone written = WriteHandle(handle, bytes.data(), bytes.size()); written.Error) return written.Error;
  // A disk that runs full on the flush, not on the write, still fails here.
  return SyncHandle(handle);
}

}  // namespace

WholeRead ReadWholeFile(const std::string& path, std::string& bytes, const WholeFileOptions& options) {
  bytes.clear();
  FileOptions o;
  o.LinksAt = options.LinksAt;
  o.OrdinaryOnly = true;
  o.Names = options.Names;
  FileOpened opened = OpenHandle(path, o);
  WholeRead r;
  if (opened.Error.Errno == EISDIR) opened.Error.Errno = NotOrdinaryErrno;
  if (opened.Error) {
    r.Error = opened.Error;
    r.Missing = opened.Error.Errno == ENOENT && ParentIsDirectory(path);
    return r;
  }
  FileStamp stamp = FileStampOfHandle(opened.Handle);
  if (static_cast<std::uint64_t>(stamp.Size) > options.MaxBytes) r.TooLarge = true;
  else {
    bytes.reserve(std::min<std::size_t>(static_cast<std::size_t>(stamp.Size), options.MaxBytes) + 65536);
    r = ReadOpen(opened.Handle, bytes, options.MaxBytes);
  }
  CloseHandle(opened.Handle);  // read only: nothing to lose
  if (r.Error || r.TooLarge) {
    std::fill(bytes.begin(), bytes.end(), '\0');  // it may be a secret
    bytes.clear();
  }
  return r;
}

OsError WriteWholeFile(std::string_view path, std::string_view bytes, unsigned mode) {
  std::string temp = TemporaryNameFor(path);
  FileOpened created = CreateTemporary(temp, mode);
  if (created.Error) return created.Error;
  OsError error = WriteAndSync(created.Handle, bytes);
  OsError closed = CloseHandle(created.Handle);
  if (!error) error = closed;
  if (!error) error = RenameName(temp, path);
  if (error) RemoveName(temp);
  return error;
}

OsError WriteNewFile(std::string_view path, std::string_view bytes, unsigned mode) {
  FileOptions o;
  o.Access = FileAccess::Write;
  o.Creation = FileCreation::MustBeNew;
  o.Mode = mode;  // the umask may narrow it, never widen it
  FileOpened created = OpenHandle(path, o);
  if (created.Error) return created.Error;
  OsError error = WriteAndSync(created.Handle, bytes);
  OsError closed = CloseHandle(created.Handle);
  if (!error) error = closed;
  if (error) RemoveName(path);
  return error;
}
