#pragma once
// An exclusive lock held on a named file (flock), for as long as its
// descriptor stays open: the end of the process, a kill included, lets it go.
#include <string>

struct FileLock {
  int Fd = -1;        // open (close-on-exec) while held
  bool Busy = false;  // another process holds it
  std::string Error;  // why it could not be taken (not Busy)
};

// Creates the file when it is missing; never waits.
FileLock TakeFileLock(const std::string& path);
void ReleaseFileLock(FileLock& lock);
// A lock handed down by the parent: fd must be open on the file at path
// (same device and inode) and hold its lock (flock on a description shared
// with the holder succeeds at once). Close-on-exec is set again, so it goes
// no further. Never released with LOCK_UN: that would free the holder's lock.
FileLock AdoptFileLock(int fd, const std::string& path);
