#include "os/exact_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/whole_file.h"

namespace {

std::string Reason() { return std::strerror(errno); }

EntryKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::Ordinary;
  if (S_ISLNK(mode)) return EntryKind::Link;
  if (S_ISDIR(mode)) return EntryKind::Directory;
  return EntryKind::Other;
}

}  // namespace

std::vector<DirEntry> ListEntries(const std::string& dir, std::string& error) {
  std::vector<DirEntry> entries;
  error.clear();
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) {
    error = Reason();
    return entries;
  }
  int dfd = ::dirfd(d);
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    DirEntry entry{name, EntryKind::Other, 0};
    if (::fstatat(dfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      entry.Kind = KindOf(st.st_mode);
      entry.Size = st.st_size;
    } else if (errno == ENOENT) {
      continue;  // gone since it was listed
    }
    entries.push_back(std::move(entry));
  }
  ::closedir(d);
  std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) { return a.Name < b.Name; });
  return entries;
}

const char* EntryKindName(EntryKind kind) {
  switch (kind) {
    case EntryKind::Ordinary: return "an ordinary file";
    case EntryKind::Link: return "a symbolic link";
    case EntryKind::Directory: return "a directory";
    case EntryKind::Other: break;
  }
  return "a pipe, socket or device";
}

int OpenOrdinaryFile(const std::string& path, std::string& error) {
  // O_NONBLOCK: a pipe put in the file's place must not hold the run.
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = errno == ELOOP ? "it is a symbolic link" : Reason();
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = "it is not an ordinary file";
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

void CloseFile(int fd) {
  if (fd >= 0) ::close(fd);
}

std::string RenameFile(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? "" : Reason();
}

std::string RemoveFile(const std::string& path) {
  return ::unlink(path.c_str()) == 0 || errno == ENOENT ? "" : Reason();
}

std::string RemoveEmptyDirectory(const std::string& path) {
  return ::rmdir(path.c_str()) == 0 || errno == ENOENT ? "" : Reason();
}

std::string MakeDirectoryHere(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && IsDirectory(path))) return "";
  return Reason();
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsReadableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

FileStamp IdentityOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return FileStampFromStat(st);
}
