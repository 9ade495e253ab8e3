#pragma once
// Questions about files by name. Names are matched as DOS matches them (see
// os/dos_file.h), so FileExists("x/HOMEBBS.CFG") also finds x/homebbs.cfg.
#include <cstdint>
#include <string_view>

// True when a search for the name (wildcards honoured) finds an ordinary file.
bool FileExists(std::string_view name);
// 32-bit size of the first ordinary file the search finds; 0 when none.
std::uint32_t FileSizeOf(std::string_view name);
// Deletes the file, trailing characters of code 32 or below removed from the
// name; an empty name deletes nothing. Unlike FileDelete, the outcome is not
// reported and the name of the latest file operation stays as it was.
void DeleteFileUnreported(std::string_view name);
