#include "os/directory_access.h"

#include <sys/stat.h>
#include <unistd.h>

std::string DirectoryWritability(const std::string& path) {
  struct stat st {};
  const std::string& dir = path.empty() ? std::string(".") : path;
  if (::stat(dir.c_str(), &st) != 0) return "no such directory";
  if (!S_ISDIR(st.st_mode)) return "not a directory";
  if (::access(dir.c_str(), W_OK | X_OK) != 0) return "not writable";
  return "";
}
