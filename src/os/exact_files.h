#pragma once
// Files by their exact names, for the poster and the round: no DOS matching
// of letter case, symbolic links never followed. Failures come back as
// errno-style reasons (strerror text), "" on success.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "os/dos_file.h"

enum class EntryKind { Ordinary, Link, Directory, Other };

struct DirEntry {
  std::string Name;
  EntryKind Kind = EntryKind::Other;
  std::int64_t Size = 0;
};

// Every entry of dir but "." and "..", in byte order of the names, each as
// it is itself (a link is a link). An error leaves the list empty.
std::vector<DirEntry> ListEntries(const std::string& dir, std::string& error);
// "a directory", "a symbolic link", "a pipe, socket or device" (for messages).
const char* EntryKindName(EntryKind kind);
// The whole of an ordinary file, not through a link: a name that is a link,
// or that turned into something other than an ordinary file, is refused.
std::string ReadOrdinaryFile(const std::string& path, std::string& bytes);
// The same for a file that may be larger than the reader takes: one whose
// size is over max_bytes is not read (too_large set, bytes empty), nor one
// that grows past it while read; never more than max_bytes + 1 are held.
std::string ReadOrdinaryFileUpTo(const std::string& path, std::size_t max_bytes, std::string& bytes,
                                 bool& too_large);
// Opens an ordinary file for reading as ReadOrdinaryFile does; -1 on error.
int OpenOrdinaryFile(const std::string& path, std::string& error);
void CloseFile(int fd);
// Writes the file whole (a temporary name beside it, then a rename), readable
// and writable by its owner alone from its first byte on: for files that may
// quote what a server said to a user's login.
std::string WriteOwnerOnlyFile(const std::string& path, std::string_view bytes);
std::string RenameFile(const std::string& from, const std::string& to);
// Removing a name that is already gone is no error.
std::string RemoveFile(const std::string& path);
// Removes a directory that holds nothing (one already gone is no error).
std::string RemoveEmptyDirectory(const std::string& path);
// Creates the directory unless it is there.
std::string MakeDirectoryHere(const std::string& path);
bool IsDirectory(const std::string& path);
// An ordinary file (through links) that this process may read.
bool IsReadableFile(const std::string& path);
// What tells the file at path (the name exactly, through links) from
// another that took its name since.
DosFileStamp IdentityOf(const std::string& path);
