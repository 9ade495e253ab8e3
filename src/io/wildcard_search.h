#pragma once
// The converter's door to the DOS wildcard search (os/dir_search.h):
// DosFindFiles lists the ordinary files that "dir/NAME" matches, "*" and "?"
// with letter case ignored, in byte order. The converter lists the spool
// files, its leftover work files and the files it deletes with it; only src/os and src/io include the DOS adapter itself
// (scripts/check-stack holds the other folders to this door).
#include "os/dir_search.h"
