#pragma once
// Who owns a file and who may read it: for files that hold a secret.
#include "os/os_error.h"

struct FileOwnership {
  bool Found = false;         // false: the file cannot be examined (Error says why)
  bool OwnedByUser = false;   // owned by the effective user of this process
  bool Ordinary = false;      // an ordinary file (links followed)
  unsigned Mode = 0;          // permission bits, e.g. 0600
  OsError Error;
};

FileOwnership OwnershipOf(const std::string& path);
