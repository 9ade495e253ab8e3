#include "os/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <unistd.h>

#include <vector>

#include "os/dos_error.h"
#include "os/dos_file.h"

std::string TemporaryNameFor(std::string_view path) {
  std::size_t slash = path.rfind('/');
  std::size_t name_at = slash == std::string_view::npos ? 0 : slash + 1;
  std::string temp(path.substr(0, name_at));
  temp += '.';
  temp += path.substr(name_at);
  temp += ".tmp";
  return temp;
}

int WriteWholeFile(std::string_view path, std::string_view bytes, unsigned mode) {
  std::string temp = TemporaryNameFor(path);
  DosResult created = DosCreateTemporary(temp, mode);
  if (created.Value < 0) return created.Error;
  int handle = static_cast<int>(created.Value);
  int error = DosOk;
  DosResult written = DosWrite(handle, bytes.data(), bytes.size());
  if (written.Value < 0) error = written.Error;
  else if (static_cast<std::size_t>(written.Value) < bytes.size()) error = DosDiskFull;
  // A disk that runs full on the flush, not on the write, still fails here.
  // The flush counts as a write to the fault seam.
  if (!error) error = InjectedFileError(DosOpKind::Write, temp);
  if (!error && ::fsync(handle) != 0) error = DosErrorFromErrno(errno, DosOpKind::Write, temp.c_str());
  int closed = DosClose(handle);
  if (!error) error = closed;
  // The rename makes the final name: a create to the fault seam.
  if (!error) error = InjectedFileError(DosOpKind::Create, path);
  if (!error && std::rename(temp.c_str(), std::string(path).c_str()) != 0)
    error = DosErrorFromErrno(errno, DosOpKind::Create, std::string(path).c_str());
  if (error) DosDelete(temp);
  return error;
}

std::string DosWholeFileReason(std::string_view path, int error) {
  if (error != DosTemporaryTaken) return DosErrorReason(error);
  return "its temporary name " + TemporaryNameFor(path) + " is " + DosErrorReason(error);
}

namespace {
bool IsLeftoverName(std::string_view name) {
  if (name.size() < 1 + 64 + 4 || name[0] != '.' || name.substr(name.size() - 4) != ".tmp") return false;
  std::string_view rest = name.substr(65, name.size() - 65 - 4);
  if (rest != ".art" && rest != ".mail") return false;
  for (char c : name.substr(1, 64))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}
}  // namespace

int RemoveLeftoverTemporaries(std::string_view dir) {
  std::string path = dir.empty() ? std::string(".") : std::string(dir);
  DIR* d = ::opendir(path.c_str());
  if (!d) return 0;
  std::vector<std::string> leftovers;
  while (dirent* e = ::readdir(d))
    if (IsLeftoverName(e->d_name)) leftovers.emplace_back(e->d_name);
  ::closedir(d);
  int removed = 0;
  std::string prefix = dir.empty() ? std::string() : std::string(dir);
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  for (const std::string& name : leftovers)
    if (DosRemoveLeftover(prefix + name)) ++removed;
  return removed;
}
