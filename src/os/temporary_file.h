#pragma once
// Files made under a temporary name of ours and renamed into place when
// complete. The name is taken exactly and made new (O_CREAT | O_EXCL |
// O_NOFOLLOW), never through a link nor into a file that is there: a regular
// file of this user at the name, left by a run that was killed, is removed
// first; anything else there (a link, a directory, another user's file) is
// left alone and gives EEXIST.
#include <string>
#include <string_view>

#include "os/files.h"

// Opened for reading and writing.
FileOpened CreateTemporary(std::string_view name, unsigned mode = 0666);
// Removes a temporary file of ours that a killed run left: only a regular
// file of this user, never a link or what it points to. True when removed.
bool RemoveLeftover(std::string_view name);
// The temporary name used for path: ".NAME.tmp" in the same directory.
std::string TemporaryNameFor(std::string_view path);
// Removes the temporary files that a run ended by a signal left in dir:
// ".NAME.tmp" where NAME is 64 hexadecimal digits and then ".art" or
// ".mail", regular files of this user only (a link is left). Nothing else
// is touched. The number removed.
int RemoveLeftoverTemporaries(std::string_view dir);
