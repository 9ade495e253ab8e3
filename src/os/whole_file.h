#pragma once
// A file written whole or not at all: the bytes go to a hidden temporary
// name in the same directory, are flushed to the disk (fsync), and the file
// is renamed into place, replacing a file of that name. A failure removes the
// temporary file, so the final name either holds the complete file or what it
// held before. The writes go through DosCreate/DosWrite, so the fault seam
// reaches them (a full disk makes a write come up short).
#include <string>
#include <string_view>

// The temporary name used for path: ".NAME.tmp" in the same directory.
std::string TemporaryNameFor(std::string_view path);
// DosOk, or the DOS code of the step that failed (DosDiskFull for a write
// that came up short).
int WriteWholeFile(std::string_view path, std::string_view bytes);
// Removes the temporary files that a run ended by a signal left in dir:
// ".NAME.tmp" where NAME is 64 hexadecimal digits and then ".art" or
// ".mail". Nothing else is touched. The number removed.
int RemoveLeftoverTemporaries(std::string_view dir);
