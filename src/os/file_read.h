#pragma once
// The one reader of a whole file, by its exact name: an ordinary file only
// (a pipe, device or directory in its place is refused, and opening one
// never waits), links followed or refused as the caller says, with or
// without a cap on the size. The fault seam (AddFileFault) sits under the
// open and every read.
#include <cstddef>
#include <string>

#include "os/dos_file.h"

inline constexpr std::size_t NoSizeCap = static_cast<std::size_t>(-1) - 1;

struct FileReadOptions {
  // Refuse wherever a planted link would read another file of the user.
  LinkPolicy Links = LinkPolicy::Refuse;
  // A file larger than this is not read, nor one that grows past it while
  // read; never more than MaxBytes + 1 bytes are held.
  std::size_t MaxBytes = NoSizeCap;
};

struct FileRead {
  std::string Reason;     // "" when read; else why not, for a message
  int Error = DosOk;      // the same failure as a DOS code
  bool Missing = false;   // no file of that name in a directory that is there
  bool TooLarge = false;  // over MaxBytes: no error, nothing held
};

// The whole file into bytes (emptied first, and left empty on failure).
FileRead ReadWholeFile(const std::string& path, std::string& bytes, const FileReadOptions& options);
