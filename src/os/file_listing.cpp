#include "os/file_listing.h"

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

namespace {
DosFileStamp StampOf(const struct stat& st) {
  return {true, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::int64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}
}  // namespace

std::vector<DosListedFile> DosListOrdinaryFiles(std::string_view dir, int& error) {
  std::vector<DosListedFile> found;
  std::string prefix = dir.empty() ? std::string() : std::string(dir);
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  error = DosInjectedError(DosOpKind::Inspect, dir);
  if (error) return found;
  DIR* d = ::opendir(prefix.empty() ? "." : prefix.c_str());
  if (!d) {
    error = DosErrorFromErrno(errno, DosOpKind::Inspect, prefix.c_str());
    return found;
  }
  while (dirent* e = ::readdir(d)) {
    if (e->d_name[0] == '.') continue;
    struct stat st;
    if (::stat((prefix + e->d_name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    found.push_back({e->d_name, StampOf(st)});
  }
  ::closedir(d);
  std::sort(found.begin(), found.end(), [](const DosListedFile& a, const DosListedFile& b) { return a.Name < b.Name; });
  return found;
}

DosFileStamp DosStampOfHandle(int handle) {
  struct stat st;
  if (::fstat(handle, &st) != 0) return {};
  return StampOf(st);
}
