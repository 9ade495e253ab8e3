#pragma once
// One fetch at a time per spool: an exclusive flock on ".lock" in the spool
// directory, held for the whole run and let go by the system when the
// process ends, however it ends.
//
// For a program that holds the lock itself and runs qwkfetch inside it (the
// qwksync round): open the spool's ".lock", take flock(fd, LOCK_EX) on it,
// leave the descriptor open across exec (no O_CLOEXEC) and set the
// environment variable ZT_SPOOL_LOCK_FD to its number for the child.
// qwkfetch then checks that the descriptor is open on that same file and
// takes the flock through it, which succeeds because it is the holder's own
// open file; anyone else still finds the spool locked. A descriptor that is
// not that file, or a variable that is not a number, ends the run (exit 2):
// it would otherwise fetch beside its caller.
#include <string>

#include "os/file_lock.h"

constexpr const char* SpoolLockVariable = "ZT_SPOOL_LOCK_FD";

// Takes the lock of the spool directory (ending with "/", or ""). Ends the
// run when it cannot: exit 1 with "another qwkfetch ..." when it is held,
// exit 1 when the file cannot be opened, exit 2 for a wrong variable.
void LockSpool(const std::string& spool_dir, FileLock& lock);
