#pragma once
// Names in directories: what is at a name, and removing, renaming and making
// them. Every call goes through the fault seam (fault_seam.h) and fails
// with an OsError. Names are taken exactly unless a call says otherwise;
// the DOS matching of letter case is NameMatching::DosCase.
#include <cstdint>
#include <string>
#include <string_view>

#include "os/os_error.h"

struct stat;

enum class NameMatching {
  Exact,
  // When no file has the exact name, a file in the same directory whose
  // last component differs only in the case of a to z counts as that file
  // (the first such in byte order).
  DosCase,
};
enum class Links { Follow, Refuse };

enum class EntryKind { Missing, Ordinary, Link, Directory, Other };
// "a directory", "a symbolic link", "a pipe, socket or device" (for messages).
const char* EntryKindName(EntryKind kind);

// What tells a file from another that took its name since: Exists false
// (and the rest 0) when there is none.
struct FileStamp {
  bool Exists = false;
  std::uint64_t Device = 0, Inode = 0;
  std::int64_t Size = 0, ModifiedNs = 0;
  bool operator==(const FileStamp&) const = default;
};
FileStamp FileStampFromStat(const struct stat& st);
EntryKind EntryKindFromMode(unsigned mode);

// What is at a name: with Links::Refuse (the default) a link is a Link with
// the link's own stamp; with Links::Follow the kind and stamp of what it
// points to. A missing name is Missing with no error; Error is set when the
// name cannot be examined (a directory on the way that may not be searched).
struct FileAt {
  EntryKind Kind = EntryKind::Missing;
  FileStamp Stamp;
  OsError Error;
};
FileAt WhatIsAt(std::string_view name, Links links = Links::Refuse, NameMatching names = NameMatching::Exact);
bool IsDirectory(std::string_view name);  // through links; "" is the current one

// The name as it exists on disk (the case variant resolved), or the name itself.
std::string DosCaseName(std::string_view name);
std::string MatchedName(std::string_view name, NameMatching names);

// Removes a name that is not a directory (a directory gives EISDIR).
OsError RemoveName(std::string_view name, NameMatching names = NameMatching::Exact);
// The same, where a name already gone is no failure.
OsError RemoveIfThere(std::string_view name);
// rename(2): replaces what is at to.
OsError RenameName(std::string_view from, std::string_view to);
// A rename in one directory that never replaces: EEXIST when to exists (the
// check and the rename are one step: renameat2 RENAME_NOREPLACE, or link and
// unlink where the file system has no such rename).
OsError RenameNoReplace(std::string_view from, std::string_view to);
// Makes the directory; one that is there already is no error.
OsError CreateDirectory(std::string_view path, unsigned mode = 0777);
// Removes a directory that holds nothing.
OsError RemoveEmptyDirectory(std::string_view path);

// "" when path is a directory this process may create files in; else
// "no such directory", "not a directory" or "not writable": what a check
// before a long run asks, so that it does not fail at its end.
std::string DirectoryWritability(std::string_view path);
// An ordinary file (through links) that this process may read.
bool IsReadableFile(std::string_view path);
