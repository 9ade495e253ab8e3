#pragma once
// A file that must not exist yet: created (never opened over an existing
// file or through a symbolic link), written whole and flushed to the disk.
#include <string>
#include <string_view>

// "" when written; else why not, and a file begun here is removed again.
std::string DosWriteNewFile(const std::string& path, std::string_view bytes, unsigned mode);
// Removes a directory when it is empty (what a failed setup made); "" when
// removed.
std::string DosRemoveEmptyDirectory(const std::string& path);
