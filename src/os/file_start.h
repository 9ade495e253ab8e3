#pragma once
// The first bytes of a file (through links), to tell what kind of file it
// is without reading it whole. Only an ordinary file is read: a pipe or a
// device would block or never end.
#include <cstddef>
#include <string>

#include "os/os_error.h"

// Up to n bytes into bytes (fewer for a shorter file), or the failure
// (NotOrdinaryErrno for anything but an ordinary file).
OsError ReadFileStart(const std::string& path, std::size_t n, std::string& bytes);
