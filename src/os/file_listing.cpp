#include "os/file_listing.h"

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

std::vector<ListedFile> ListOrdinaryFiles(std::string_view dir, int& error) {
  std::vector<ListedFile> found;
  std::string prefix = dir.empty() ? std::string() : std::string(dir);
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  error = InjectedFileError(DosOpKind::Inspect, dir);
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
    found.push_back({e->d_name, FileStampFromStat(st)});
  }
  ::closedir(d);
  std::sort(found.begin(), found.end(), [](const ListedFile& a, const ListedFile& b) { return a.Name < b.Name; });
  return found;
}

FileStamp FileStampOfHandle(int handle) {
  struct stat st;
  if (::fstat(handle, &st) != 0) return {};
  return FileStampFromStat(st);
}
