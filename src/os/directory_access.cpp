#include "os/directory_access.h"

#include <sys/stat.h>

#include <cerrno>
#include <unistd.h>

std::string DirectoryWritability(const std::string& path) {
  struct stat st {};
  const std::string& dir = path.empty() ? std::string(".") : path;
  // "file/" fails with ENOTDIR: a file stands where the directory should.
  if (::stat(dir.c_str(), &st) != 0) return errno == ENOTDIR ? "not a directory" : "no such directory";
  if (!S_ISDIR(st.st_mode)) return "not a directory";
  if (::access(dir.c_str(), W_OK | X_OK) != 0) return "not writable";
  return "";
}
