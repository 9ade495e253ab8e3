#pragma once
// The spool files of one run. Articles go into a hidden file (".fetch-NAME.tmp",
// which zt never reads); finishing it flushes it to the disk, renames it to
// its final name and flushes the directory, so that the name appears only
// with the whole file behind it. Final names "fetch-YYYYMMDD-hhmmss-NNNNNN"
// (UTC) sort in byte order after every earlier one in the directory, even
// when two runs fall in one second or the clock went back, so that zt reads
// them in fetch order.
#include <string>
#include <string_view>

#include "os/os_error.h"

struct SpoolWriter {
  std::string Dir;       // ends with "/" (or is "", the current directory)
  std::string TempPath;  // the hidden file being written, "" when none
  std::string LastName;  // the name last given, for the next one
  int Handle = -1;
  std::string Buffer;    // bytes not yet written to the file
  long Articles = 0;     // in the file being written
  long long Bytes = 0;   // the same
};

// The final name after `last` (a name of this form, or "") for a file made at
// `stamp` ("YYYYMMDD-hhmmss").
std::string NextSpoolName(std::string_view last, std::string_view stamp);
// Removes the hidden files that a run ended by a signal left (".fetch-*.tmp"),
// regular files of this user only: a link there is left, and its name fails
// the run that would write it.
void RemoveSpoolLeftovers(const std::string& dir);
// Opens a new hidden file, never through a link (CreateTemporary); the
// message (OsErrorText, naming the hidden file), or "" on success.
std::string BeginSpoolFile(SpoolWriter& w, long long unix_seconds);
// Adds bytes in spool form (see spool_article.h); the failure of a write.
OsError AddToSpoolFile(SpoolWriter& w, std::string_view bytes);
// Writes the rest, fsync, renames to the next name, fsync of the directory.
// The failure, if any. final_path is set once the rename is done
// (the articles are then stored, whatever the directory's flush gave);
// when it failed before, the hidden file is removed.
OsError FinishSpoolFile(SpoolWriter& w, long long unix_seconds, std::string& final_path);
// Removes the hidden file, its articles not stored.
void AbandonSpoolFile(SpoolWriter& w);
