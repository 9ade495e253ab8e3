/*
 * Splits paths by searching for the last "/" and for dots, without touching the file system.
 */
#include "base/paths.h"

std::string DirectoryOf(std::string_view path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return "./";
  return std::string(path.substr(0, slash + 1));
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
  // A dot before the last component belongs to a directory, so "/a.b/c" comes back whole.
  if (dot == std::string_view::npos || dot < start) return std::string(path);
  return std::string(path.substr(0, dot));
}

bool NameHasDot(std::string_view path) {
  return path.find('.', LastComponentStart(path)) != std::string_view::npos;
}
