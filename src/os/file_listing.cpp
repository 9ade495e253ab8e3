#include "os/file_listing.h"

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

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
    found.push_back({e->d_name, DosStampFromStat(st)});
  }
  ::closedir(d);
  std::sort(found.begin(), found.end(), [](const DosListedFile& a, const DosListedFile& b) { return a.Name < b.Name; });
  return found;
}

DosFileStamp DosStampOfHandle(int handle) {
  struct stat st;
  if (::fstat(handle, &st) != 0) return {};
  return DosStampFromStat(st);
}
