#include "base/paths.h"

#include "dos/dir_search.h"
#include "dos/dos_file.h"

std::string DirectoryOf(std::string_view path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  return std::string(path.substr(0, slash));
}

namespace {
std::size_t LastComponentStart(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}
}  // namespace

std::string WithoutExtension(std::string_view path) {
  std::size_t start = LastComponentStart(path);
  std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || dot < start) return std::string(path);
  return std::string(path.substr(0, dot));
}

bool NameHasDot(std::string_view path) {
  return path.find('.', LastComponentStart(path)) != std::string_view::npos;
}

bool FileExists(std::string_view name) { return !SysFindFiles(name, 1).empty(); }

std::uint32_t FileSizeOf(std::string_view name) {
  auto found = SysFindFiles(name, 1);
  return found.empty() ? 0 : found.front().Size;
}

void DeleteFile(std::string_view name) {
  std::size_t n = name.size();
  while (n > 0 && static_cast<unsigned char>(name[n - 1]) <= 32) --n;
  if (n == 0) return;
  SysDelete(name.substr(0, n));
}
