#pragma once
// What qwkfetch knows between runs, in the spool directory: ".newsrc" (the
// numbers done in each group) and ".history" (the Message-IDs stored). Both
// are written whole (temporary file, fsync, rename) after the spool file
// whose articles they record, history first. A run that ends between the
// spool file's rename and those writes leaves a spool file named after the
// history's last one: the next run takes that file's Message-IDs into the
// history, so what it holds is passed over, not fetched twice.
#include <cstdint>
#include <string>

#include "fetch/fetch_history.h"
#include "fetch/newsrc.h"

struct FetchState {
  std::string SpoolDir;  // ends with "/", or "" for the current directory
  Newsrc News;
  FetchHistory History;
};

// Reads both files (a missing one is empty) and the Message-IDs of spool
// files renamed after the history's last. A file that does not read ends
// the run (exit 1) naming it and the line, and is left as it is; so does a
// spool directory that cannot be listed.
void LoadFetchState(FetchState& state, const std::string& spool_dir, std::int64_t now);
// The Message-IDs of the articles of a spool file that qwkfetch wrote.
void TakeSpoolFileIds(std::string_view spool_text, FetchHistory& history, std::int64_t now);
// Writes .history, then .newsrc, and flushes the directory; "" on success,
// else what failed, for a message (naming the file, or its temporary file
// when that was taken).
std::string SaveFetchState(const FetchState& state, std::int64_t now);
