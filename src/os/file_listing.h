#pragma once
// The ordinary files of one directory with their full 64-bit sizes, and the
// stamp of an open file, for the packer, which must see a file of 4 GiB or
// more as what it is and tell a file that changed while it was read.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "os/dos_file.h"

struct ListedFile {
  std::string Name;  // the name alone
  FileStamp Stamp;
};

// Every ordinary file of dir ("" is the current one), a symbolic link to one
// included, in byte order of the names; hidden names (a leading ".") are
// left out. error: DosOk, or the code when the directory cannot be read.
std::vector<ListedFile> ListOrdinaryFiles(std::string_view dir, int& error);
// What the open file is now (Exists false when the handle is bad).
FileStamp FileStampOfHandle(int handle);
