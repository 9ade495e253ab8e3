#pragma once
// Path helpers. The directory separator is "/"; names are matched as DOS
// matches them (see dos/dos_file.h), so FileExists("x/HOMEBBS.CFG") also
// finds x/homebbs.cfg.
#include <cstdint>
#include <string>
#include <string_view>

// Everything up to and including the last "/", then one trailing "/" removed.
// "/opt/zt/zt" gives "/opt/zt"; "/zt" gives ""; "zt" gives "".
std::string DirectoryOf(std::string_view path);
// Removes the last "." of the last path component and what follows it.
std::string WithoutExtension(std::string_view path);
// True when the last path component holds a ".".
bool NameHasDot(std::string_view path);
// True when a search for the name (wildcards honoured) finds an ordinary file.
bool FileExists(std::string_view name);
// 32-bit size of the first ordinary file the search finds; 0 when none.
std::uint32_t FileSizeOf(std::string_view name);
// Removes trailing characters of code 32 or below and deletes the file;
// an empty name deletes nothing. The outcome is not reported.
void DeleteFile(std::string_view name);
