#pragma once
// A whole file read or written at once, on the file interface (files.h), so
// that the fault seam reaches every open, read, write, flush and rename.
#include <cstddef>
#include <string>
#include <string_view>

#include "os/files.h"

inline constexpr std::size_t NoSizeCap = static_cast<std::size_t>(-1) - 1;

struct WholeFileOptions {
  // Refuse wherever a planted link would read another file of the user.
  Links LinksAt = Links::Refuse;
  // A file larger than this is not read, nor one that grows past it while
  // read; never more than MaxBytes + 1 bytes are held.
  std::size_t MaxBytes = NoSizeCap;
  NameMatching Names = NameMatching::Exact;
};

struct WholeRead {
  OsError Error;          // why it was not read (OsErrorText for a message)
  bool Missing = false;   // no file of that name in a directory that is there
  bool TooLarge = false;  // over MaxBytes: no error, nothing held
};

// The whole file into bytes (emptied first, and left empty on failure): an
// ordinary file only (a pipe, device or directory in its place is refused,
// and opening one never waits). The bytes are read straight into bytes,
// which is sized once for the file as it was opened: a secret read so
// leaves no copy behind but in bytes itself.
WholeRead ReadWholeFile(const std::string& path, std::string& bytes, const WholeFileOptions& options);

// A file written whole or not at all: the bytes go to the temporary name of
// path (TemporaryNameFor, made as CreateTemporary makes it), are flushed to
// the disk, and the file is renamed into place, replacing a file of that
// name. A failure removes the temporary file, so the final name either
// holds the complete file or what it held before. mode: the new file's
// permissions (under the umask); 0600 for a file its owner alone may read
// from its first byte on.
OsError WriteWholeFile(std::string_view path, std::string_view bytes, unsigned mode = 0666);
// A file that must not exist yet: created (never over an existing file or
// through a link: EEXIST), written whole and flushed; a file begun here is
// removed again on a failure.
OsError WriteNewFile(std::string_view path, std::string_view bytes, unsigned mode);
