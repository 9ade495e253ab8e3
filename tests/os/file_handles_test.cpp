// The one file interface by handle: the options of an open, reading,
// writing and the rest, and the listing of a directory.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "os/dir_listing.h"
#include "os/files.h"
#include "support/scratch.h"

namespace {

// A directory with one of each kind an open meets.
struct Kinds {
  ScratchDir Dir;
  Kinds() {
    WriteFileBytes(Dir / "plain", "abc");
    WriteFileBytes(Dir / "Mixed.Case", "mixed");
    EXPECT_EQ(::symlink((Dir / "plain").c_str(), (Dir / "link").c_str()), 0);
    EXPECT_EQ(::symlink((Dir / "gone").c_str(), (Dir / "dangling").c_str()), 0);
    MakeDirectory(Dir / "dir");
    EXPECT_EQ(::mkfifo((Dir / "pipe").c_str(), 0600), 0);
  }
};

FileOptions Options(FileAccess access, FileCreation creation) {
  FileOptions o;
  o.Access = access;
  o.Creation = creation;
  return o;
}

TEST(OpenHandle, EachOptionAsTheCallerAsks) {
  Kinds k;
  FileOptions read;
  FileOptions refuse = read;
  refuse.LinksAt = Links::Refuse;
  FileOptions ordinary = read;
  ordinary.OrdinaryOnly = true;
  FileOptions capped = read;
  capped.MaxBytes = 2;
  FileOptions dos_case = read;
  dos_case.Names = NameMatching::DosCase;
  FileOptions must_be_new = Options(FileAccess::Write, FileCreation::MustBeNew);
  FileOptions truncate = Options(FileAccess::ReadWrite, FileCreation::CreateOrTruncate);
  struct Case {
    const char* What;
    std::string Name;
    FileOptions Options;
    int Errno;         // 0: opened
    OsOp Operation;    // of the failure
    std::string After;  // the file's bytes afterwards ("-": none there)
  } cases[] = {
      {"an ordinary file", "plain", read, 0, OsOp::Open, "abc"},
      {"a link followed", "link", read, 0, OsOp::Open, "abc"},
      {"a link refused", "link", refuse, ELOOP, OsOp::Open, "abc"},
      {"a dangling link", "dangling", read, ENOENT, OsOp::Open, "-"},
      {"a directory never opens", "dir", read, EISDIR, OsOp::Open, "-"},
      {"a pipe refused without waiting", "pipe", ordinary, NotOrdinaryErrno, OsOp::Open, "-"},
      {"over the cap", "plain", capped, EFBIG, OsOp::Open, "abc"},
      {"the exact name only", "mixed.case", read, ENOENT, OsOp::Open, "-"},
      {"DOS case matching", "MIXED.CASE", dos_case, 0, OsOp::Open, "-"},
      {"must be new, and is", "new", must_be_new, 0, OsOp::Create, ""},
      {"must be new, a file is there", "plain", must_be_new, EEXIST, OsOp::Create, "abc"},
      {"must be new, a link to nowhere is there", "dangling", must_be_new, EEXIST, OsOp::Create, "-"},
      {"created or emptied", "plain", truncate, 0, OsOp::Create, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    FileOpened opened = OpenHandle(k.Dir / c.Name, c.Options);
    EXPECT_EQ(opened.Error.Errno, c.Errno) << OsErrorText(opened.Error);
    if (c.Errno) {
      EXPECT_EQ(opened.Handle, -1);
      EXPECT_EQ(opened.Error.Operation, c.Operation);
      EXPECT_EQ(opened.Error.Path, k.Dir / c.Name);
    } else {
      ASSERT_GE(opened.Handle, 0);
      EXPECT_EQ(HandleName(opened.Handle), k.Dir / c.Name);
      EXPECT_FALSE(CloseHandle(opened.Handle));
    }
    if (c.After != "-") {
      EXPECT_EQ(ReadFileBytes(k.Dir / c.Name), c.After);
    }
  }
}

TEST(Handles, ReadWriteSeekTruncateSyncClose) {
  ScratchDir dir;
  FileOpened f = OpenHandle(dir / "f", Options(FileAccess::ReadWrite, FileCreation::CreateOrTruncate));
  ASSERT_FALSE(f.Error);
  EXPECT_EQ(WriteHandle(f.Handle, "hello world", 11).Bytes, 11);
  EXPECT_EQ(SeekHandle(f.Handle, -5, SeekFrom::End).Bytes, 6);
  char got[8] = {};
  EXPECT_EQ(ReadHandle(f.Handle, got, sizeof got).Bytes, 5);
  EXPECT_EQ(std::string(got, 5), "world");
  EXPECT_EQ(ReadHandle(f.Handle, got, sizeof got).Bytes, 0) << "the end";
  EXPECT_FALSE(TruncateHandle(f.Handle, 5));
  EXPECT_FALSE(SyncHandle(f.Handle));
  EXPECT_FALSE(CloseHandle(f.Handle));
  EXPECT_EQ(ReadFileBytes(dir / "f"), "hello");
  EXPECT_FALSE(SyncDirectory(dir.Path));
  EXPECT_EQ(SyncDirectory(dir / "none").Errno, ENOENT);
  // A handle opened for reading fails its writes, with its name.
  FileOpened r = OpenHandle(dir / "f", FileOptions{});
  FileDone w = WriteHandle(r.Handle, "x", 1);
  EXPECT_EQ(w.Error.Errno, EBADF);
  EXPECT_EQ(w.Error.Operation, OsOp::Write);
  EXPECT_EQ(w.Error.Path, dir / "f");
  CloseHandle(r.Handle);
}

TEST(ListDirectory, EveryEntryInByteOrderWithItsOwnKind) {
  Kinds k;
  WriteFileBytes(k.Dir / ".hidden", "h");
  Listing all = ListDirectory(k.Dir.Path);
  ASSERT_FALSE(all.Error);
  std::vector<std::pair<std::string, EntryKind>> got;
  for (const ListedEntry& e : all.Entries) got.emplace_back(e.Name, e.Kind);
  EXPECT_EQ(got, (std::vector<std::pair<std::string, EntryKind>>{
                     {".hidden", EntryKind::Ordinary},
                     {"Mixed.Case", EntryKind::Ordinary},
                     {"dangling", EntryKind::Link},
                     {"dir", EntryKind::Directory},
                     {"link", EntryKind::Link},
                     {"pipe", EntryKind::Other},
                     {"plain", EntryKind::Ordinary},
                 }));
  Listing followed = ListDirectory(k.Dir.Path, {.Hidden = false, .LinksIn = Links::Follow});
  got.clear();
  for (const ListedEntry& e : followed.Entries) got.emplace_back(e.Name, e.Kind);
  EXPECT_EQ(got, (std::vector<std::pair<std::string, EntryKind>>{
                     {"Mixed.Case", EntryKind::Ordinary},
                     {"dangling", EntryKind::Link},  // nothing to follow to
                     {"dir", EntryKind::Directory},
                     {"link", EntryKind::Ordinary},
                     {"pipe", EntryKind::Other},
                     {"plain", EntryKind::Ordinary},
                 }));
  EXPECT_EQ(followed.Entries[3].Stamp, WhatIsAt(k.Dir / "plain").Stamp);
  Listing missing = ListDirectory(k.Dir / "none");
  EXPECT_EQ(missing.Error.Errno, ENOENT);
  EXPECT_EQ(missing.Error.Operation, OsOp::List);
  EXPECT_TRUE(missing.Entries.empty());
}

}  // namespace
