#include "os/file_names.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/text.h"
#include "os/fault_seam.h"

namespace {
std::string Dot(std::string_view path) { return path.empty() ? std::string(".") : std::string(path); }
}  // namespace

const char* EntryKindName(EntryKind kind) {
  switch (kind) {
    case EntryKind::Missing: return "missing";
    case EntryKind::Ordinary: return "an ordinary file";
    case EntryKind::Link: return "a symbolic link";
    case EntryKind::Directory: return "a directory";
    case EntryKind::Other: break;
  }
  return "a pipe, socket or device";
}

FileStamp FileStampFromStat(const struct stat& st) {
  return {true, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::int64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

EntryKind EntryKindFromMode(unsigned mode) {
  if (S_ISREG(mode)) return EntryKind::Ordinary;
  if (S_ISLNK(mode)) return EntryKind::Link;
  if (S_ISDIR(mode)) return EntryKind::Directory;
  return EntryKind::Other;
}

std::string DosCaseName(std::string_view name) {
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

std::string MatchedName(std::string_view name, NameMatching names) {
  return names == NameMatching::DosCase ? DosCaseName(name) : std::string(name);
}

FileAt WhatIsAt(std::string_view name, Links links, NameMatching names) {
  FileAt at;
  if (int e = InjectedOsError(OsOp::Inspect, name)) {
    at.Error = OsFailure(e, OsOp::Inspect, name);
    return at;
  }
  std::string path = name.empty() ? std::string(".") : MatchedName(name, names);
  struct stat st {};
  int rc = links == Links::Follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
  if (rc != 0) {
    if (errno != ENOENT && errno != ENOTDIR) at.Error = OsFailure(OsOp::Inspect, path);
    return at;
  }
  at.Kind = EntryKindFromMode(st.st_mode);
  at.Stamp = FileStampFromStat(st);
  return at;
}

bool IsDirectory(std::string_view name) { return WhatIsAt(name, Links::Follow).Kind == EntryKind::Directory; }

OsError RemoveName(std::string_view name, NameMatching names) {
  if (int e = InjectedOsError(OsOp::Remove, name)) return OsFailure(e, OsOp::Remove, name);
  std::string path = MatchedName(name, names);
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return OsFailure(EISDIR, OsOp::Remove, path);
  if (::unlink(path.c_str()) == 0) return {};
  return OsFailure(OsOp::Remove, path);
}

OsError RemoveIfThere(std::string_view name) {
  OsError error = RemoveName(name);
  return error.Errno == ENOENT ? OsError{} : error;
}

OsError RenameName(std::string_view from, std::string_view to) {
  if (int e = InjectedOsError(OsOp::Rename, to)) return OsFailure(e, OsOp::Rename, to);
  if (std::rename(std::string(from).c_str(), std::string(to).c_str()) == 0) return {};
  return OsFailure(OsOp::Rename, to);
}

OsError RenameNoReplace(std::string_view from, std::string_view to) {
  std::string f(from), t(to);
  if (int e = InjectedOsError(OsOp::Rename, t)) return OsFailure(e, OsOp::Rename, t);
  if (::renameat2(AT_FDCWD, f.c_str(), AT_FDCWD, t.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno != EINVAL && errno != ENOSYS) return OsFailure(OsOp::Rename, t);
  if (::link(f.c_str(), t.c_str()) != 0) return OsFailure(OsOp::Rename, t);
  ::unlink(f.c_str());
  return {};
}

OsError CreateDirectory(std::string_view path, unsigned mode) {
  if (int e = InjectedOsError(OsOp::MakeDirectory, path)) return OsFailure(e, OsOp::MakeDirectory, path);
  std::string p(path);
  if (::mkdir(p.c_str(), static_cast<mode_t>(mode)) == 0) return {};
  int err = errno;
  struct stat st {};
  if (err == EEXIST && ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return {};
  return OsFailure(err, OsOp::MakeDirectory, p);
}

OsError RemoveEmptyDirectory(std::string_view path) {
  if (int e = InjectedOsError(OsOp::RemoveDirectory, path)) return OsFailure(e, OsOp::RemoveDirectory, path);
  if (::rmdir(std::string(path).c_str()) == 0) return {};
  return OsFailure(OsOp::RemoveDirectory, path);
}

std::string DirectoryWritability(std::string_view path) {
  std::string dir = Dot(path);
  struct stat st {};
  // "file/" fails with ENOTDIR: a file stands where the directory should.
  if (::stat(dir.c_str(), &st) != 0) return errno == ENOTDIR ? "not a directory" : "no such directory";
  if (!S_ISDIR(st.st_mode)) return "not a directory";
  if (::access(dir.c_str(), W_OK | X_OK) != 0) return "not writable";
  return "";
}

bool IsReadableFile(std::string_view path) {
  std::string p(path);
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), R_OK) == 0;
}
