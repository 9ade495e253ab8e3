#pragma once
// Directory search with a wildcard pattern: "dir/NAME" where NAME may hold
// "*" and "?" (letter case ignored, as on DOS); "*.*" matches every name,
// with or without a ".". Only ordinary files are returned (a symbolic link to
// a regular file counts); hidden files (names that begin with "."),
// directories, devices, pipes and sockets never are. Entries come in byte
// order of their names, so runs are reproducible. The directory is read
// through the one listing (dir_listing.h).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "os/os_error.h"

struct DosDirEntry {
  std::string Name;     // the name alone, without the directory
  std::uint32_t Size;   // 32-bit, as the program reads sizes
};

// At most max_entries entries (the first ones in byte order). A directory
// that cannot be read finds nothing, as on DOS; failure, when given, then
// says why.
std::vector<DosDirEntry> DosFindFiles(std::string_view pattern, std::size_t max_entries = SIZE_MAX,
                                      OsError* failure = nullptr);
