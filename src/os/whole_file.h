#pragma once
// A file written whole or not at all: the bytes go to a hidden temporary
// name in the same directory, made new (never through a link, see
// DosCreateTemporary), are flushed to the disk (fsync), and the file is
// renamed into place, replacing a file of that name. A failure removes the
// temporary file, so the final name either holds the complete file or what it
// held before. The writes go through DosCreate/DosWrite, so the fault seam
// reaches them (a full disk makes a write come up short).
#include <string>
#include <string_view>

// The temporary name used for path: ".NAME.tmp" in the same directory.
std::string TemporaryNameFor(std::string_view path);
// DosOk, or the DOS code of the step that failed (DosDiskFull for a write
// that came up short). mode: the new file's permissions (under the umask);
// 0600 for a file its owner alone may read from its first byte on, one that
// may quote what a server said to the user's login.
int WriteWholeFile(std::string_view path, std::string_view bytes, unsigned mode = 0666);
// The reason of a failed WriteWholeFile of path for a message: it names
// the temporary file when that was taken.
std::string DosWholeFileReason(std::string_view path, int error);
// Removes the temporary files that a run ended by a signal left in dir:
// ".NAME.tmp" where NAME is 64 hexadecimal digits and then ".art" or
// ".mail", regular files of this user only (a link is left). Nothing else
// is touched. The number removed.
int RemoveLeftoverTemporaries(std::string_view dir);
