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
// Opens an ordinary file for reading, never through a link and never
// waiting on a pipe in its place; -1 on error.
int OpenOrdinaryFile(const std::string& path, std::string& error);
void CloseFile(int fd);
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
FileStamp IdentityOf(const std::string& path);
