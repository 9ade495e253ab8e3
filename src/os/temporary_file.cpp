#include "os/temporary_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/dir_listing.h"
#include "os/fault_seam.h"

namespace {
bool IsOwnRegularFile(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

bool IsLeftoverName(std::string_view name) {
  if (name.size() < 1 + 64 + 4 || name[0] != '.' || name.substr(name.size() - 4) != ".tmp") return false;
  std::string_view rest = name.substr(65, name.size() - 65 - 4);
  if (rest != ".art" && rest != ".mail") return false;
  for (char c : name.substr(1, 64))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}
}  // namespace

FileOpened CreateTemporary(std::string_view name, unsigned mode) {
  if (int e = InjectedOsError(OsOp::Create, name)) return {-1, OsFailure(e, OsOp::Create, name)};
  const std::string path(name);
  for (int attempt = 0; attempt < 2; ++attempt) {
    // O_EXCL fails on any link at the name, even one to nowhere.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd >= 0) {
      NameHandle(fd, name);
      return {fd, {}};
    }
    if (errno != EEXIST) return {-1, OsFailure(OsOp::Create, path)};
    // unlink takes the name away, whatever took its place since the look.
    if (attempt > 0 || !IsOwnRegularFile(path)) break;
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return {-1, OsFailure(OsOp::Remove, path)};
  }
  return {-1, OsFailure(EEXIST, OsOp::Create, path)};
}

bool RemoveLeftover(std::string_view name) {
  if (InjectedOsError(OsOp::Remove, name)) return false;
  const std::string path(name);
  return IsOwnRegularFile(path) && ::unlink(path.c_str()) == 0;
}

std::string TemporaryNameFor(std::string_view path) {
  std::size_t slash = path.rfind('/');
  std::size_t name_at = slash == std::string_view::npos ? 0 : slash + 1;
  std::string temp(path.substr(0, name_at));
  temp += '.';
  temp += path.substr(name_at);
  temp += ".tmp";
  return temp;
}

int RemoveLeftoverTemporaries(std::string_view dir) {
  Listing listing = ListDirectory(dir);
  int removed = 0;
  std::string prefix(dir);
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  for (const ListedEntry& e : listing.Entries)
    if (e.Kind == EntryKind::Ordinary && IsLeftoverName(e.Name) && RemoveLeftover(prefix + e.Name)) ++removed;
  return removed;
}
