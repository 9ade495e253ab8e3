#pragma once
// The one listing of a directory: every entry but "." and "..", in byte
// order of the names, each with its own kind and stamp. A link is listed as
// a link, never followed, unless the caller asks for what it points to.
#include <string>
#include <string_view>
#include <vector>

#include "os/file_names.h"
#include "os/os_error.h"

struct ListedEntry {
  std::string Name;  // the name alone
  EntryKind Kind = EntryKind::Other;
  FileStamp Stamp;
};

struct ListOptions {
  bool Hidden = true;          // false: names that begin with "." are left out
  Links LinksIn = Links::Refuse;  // Follow: a link's kind and stamp are its target's
};

struct Listing {
  std::vector<ListedEntry> Entries;
  OsError Error;  // the directory could not be read; Entries is empty
};

// dir "" is the current directory.
Listing ListDirectory(std::string_view dir, const ListOptions& options = {});
