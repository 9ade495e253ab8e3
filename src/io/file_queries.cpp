#include "io/file_queries.h"

#include "base/text.h"
#include "os/dir_search.h"
#include "os/dos_file.h"

bool FileExists(std::string_view name) { return !DosFindFiles(name, 1).empty(); }

std::uint32_t FileSizeOf(std::string_view name) {
  auto found = DosFindFiles(name, 1);
  return found.empty() ? 0 : found.front().Size;
}

void DeleteFileUnreported(std::string_view name) {
  name = WithoutTrailingControls(name);
  if (!name.empty()) DosDelete(name);
}
