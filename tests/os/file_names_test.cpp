// The one file interface by name: what is at a name and the changes to
// names, the temporary-file rules, a file that must be new, and the fault
// seam under every call.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "os/dir_listing.h"
#include "os/fault_seam.h"
#include "os/file_lock.h"
#include "os/files.h"
#include "os/temporary_file.h"
#include "os/whole_file.h"
#include "support/scratch.h"

namespace {

FileOptions Options(FileAccess access, FileCreation creation) {
  FileOptions o;
  o.Access = access;
  o.Creation = creation;
  return o;
}

TEST(Names, RemoveRenameMakeAndLook) {
  ScratchDir dir;
  WriteFileBytes(dir / "a", "a");
  WriteFileBytes(dir / "b", "b");
  MakeDirectory(dir / "sub");
  ASSERT_EQ(::symlink((dir / "a").c_str(), (dir / "to-a").c_str()), 0);

  EXPECT_EQ(WhatIsAt(dir / "to-a").Kind, EntryKind::Link) << "links not followed unless asked";
  FileAt through = WhatIsAt(dir / "to-a", Links::Follow);
  EXPECT_EQ(through.Kind, EntryKind::Ordinary);
  EXPECT_EQ(through.Stamp, WhatIsAt(dir / "a").Stamp);
  EXPECT_EQ(through.Stamp.Size, 1);
  EXPECT_EQ(WhatIsAt(dir / "missing").Kind, EntryKind::Missing);
  EXPECT_FALSE(WhatIsAt(dir / "missing").Error);
  EXPECT_FALSE(WhatIsAt(dir / "missing").Stamp.Exists);
  EXPECT_EQ(WhatIsAt(dir / "sub").Kind, EntryKind::Directory);
  EXPECT_EQ(WhatIsAt(dir / "A", Links::Refuse, NameMatching::DosCase).Kind, EntryKind::Ordinary);

  EXPECT_EQ(RenameNoReplace(dir / "a", dir / "b").Errno, EEXIST);
  EXPECT_EQ(ReadFileBytes(dir / "b"), "b") << "never replaced";
  EXPECT_FALSE(RenameNoReplace(dir / "a", dir / "c"));
  EXPECT_FALSE(PathExists(dir / "a"));
  EXPECT_FALSE(RenameName(dir / "c", dir / "b"));
  EXPECT_EQ(ReadFileBytes(dir / "b"), "a") << "rename replaces";

  EXPECT_EQ(RemoveName(dir / "sub").Errno, EISDIR);
  EXPECT_TRUE(PathExists(dir / "sub"));
  EXPECT_FALSE(RemoveName(dir / "to-a")) << "the link itself goes";
  EXPECT_EQ(RemoveName(dir / "to-a").Errno, ENOENT);
  EXPECT_FALSE(RemoveIfThere(dir / "to-a"));

  EXPECT_FALSE(CreateDirectory(dir / "sub")) << "one that is there";
  EXPECT_EQ(CreateDirectory(dir / "b").Errno, EEXIST) << "a file is not one";
  WriteFileBytes(dir / "sub/x", "x");
  EXPECT_EQ(RemoveEmptyDirectory(dir / "sub").Errno, ENOTEMPTY);
  ::unlink((dir / "sub/x").c_str());
  EXPECT_FALSE(RemoveEmptyDirectory(dir / "sub"));
}

TEST(CreateTemporary, OursIsReplacedAnythingElseIsLeftAndRefused) {
  ScratchDir dir;
  WriteFileBytes(dir / "other", "someone's");
  WriteFileBytes(dir / ".left.tmp", "a killed run's");
  ASSERT_EQ(::symlink((dir / "other").c_str(), (dir / ".link.tmp").c_str()), 0);
  MakeDirectory(dir / ".dir.tmp");
  FileOpened left = CreateTemporary(dir / ".left.tmp");
  ASSERT_FALSE(left.Error);
  EXPECT_EQ(ReadFileBytes(dir / ".left.tmp"), "") << "a leftover of ours is made new";
  CloseHandle(left.Handle);
  for (const char* taken : {".link.tmp", ".dir.tmp"}) {
    SCOPED_TRACE(taken);
    FileOpened r = CreateTemporary(dir / taken);
    EXPECT_EQ(r.Error.Errno, EEXIST);
    EXPECT_EQ(r.Error.Operation, OsOp::Create);
  }
  EXPECT_EQ(ReadFileBytes(dir / "other"), "someone's") << "never through the link";
  EXPECT_TRUE(WhatIsAt(dir / ".link.tmp").Kind == EntryKind::Link);
  EXPECT_FALSE(RemoveLeftover(dir / ".link.tmp"));
  EXPECT_FALSE(RemoveLeftover(dir / ".dir.tmp"));
  EXPECT_TRUE(RemoveLeftover(dir / ".left.tmp"));
  EXPECT_EQ(TemporaryNameFor("/a/b/NAME"), "/a/b/.NAME.tmp");
  EXPECT_EQ(TemporaryNameFor("NAME"), ".NAME.tmp");
}

TEST(WriteNewFile, MadeWholeOrNotAtAll) {
  ScratchDir dir;
  EXPECT_FALSE(WriteNewFile(dir / "new", "text\n", 0600));
  EXPECT_EQ(ReadFileBytes(dir / "new"), "text\n");
  struct stat st {};
  ASSERT_EQ(::stat((dir / "new").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(WriteNewFile(dir / "new", "again\n", 0600).Errno, EEXIST);
  EXPECT_EQ(ReadFileBytes(dir / "new"), "text\n");
  AddOsFault({OsOp::Write, false, "other", 1, false, ENOSPC});
  OsError full = WriteNewFile(dir / "other", "text\n", 0600);
  ClearOsFaults();
  EXPECT_EQ(full.Errno, ENOSPC);
  EXPECT_FALSE(PathExists(dir / "other")) << "a file begun is removed again";
}

// Every call of the interface asks the seam first, by its operation and
// name, and fails as the fault says.
TEST(FileSeam, ReachesEveryCall) {
  ScratchDir dir;
  WriteFileBytes(dir / "f", "bytes");
  MakeDirectory(dir / "d");
  FileOpened open = OpenHandle(dir / "f", Options(FileAccess::ReadWrite, FileCreation::MustExist));
  ASSERT_FALSE(open.Error);
  const int h = open.Handle;
  const std::string f = dir / "f";
  char buffer[4];
  FileLock lock;
  struct Case {
    OsOp Op;
    std::string Name;
    OsError (*Call)(int, const std::string&, const std::string&, char*, FileLock&);
  } cases[] = {
      {OsOp::Open, f, [](int, const std::string& f, const std::string&, char*, FileLock&) {
         return OpenHandle(f, FileOptions{}).Error; }},
      {OsOp::Create, f, [](int, const std::string& f, const std::string&, char*, FileLock&) {
         return OpenHandle(f, Options(FileAccess::Write, FileCreation::OpenOrCreate)).Error; }},
      {OsOp::Read, f, [](int h, const std::string&, const std::string&, char* b, FileLock&) {
         return ReadHandle(h, b, 4).Error; }},
      {OsOp::Write, f, [](int h, const std::string&, const std::string&, char*, FileLock&) {
         return WriteHandle(h, "x", 1).Error; }},
      {OsOp::Seek, f, [](int h, const std::string&, const std::string&, char*, FileLock&) {
         return SeekHandle(h, 0, SeekFrom::Start).Error; }},
      {OsOp::Truncate, f, [](int h, const std::string&, const std::string&, char*, FileLock&) {
         return TruncateHandle(h, 5); }},
      {OsOp::Sync, f, [](int h, const std::string&, const std::string&, char*, FileLock&) { return SyncHandle(h); }},
      {OsOp::Sync, "/d", [](int, const std::string&, const std::string& d, char*, FileLock&) {
         return SyncDirectory(d + "/d"); }},
      {OsOp::Remove, f, [](int, const std::string& f, const std::string&, char*, FileLock&) { return RemoveName(f); }},
      {OsOp::Rename, "/g", [](int, const std::string& f, const std::string& d, char*, FileLock&) {
         return RenameName(f, d + "/g"); }},
      {OsOp::Rename, "/g", [](int, const std::string& f, const std::string& d, char*, FileLock&) {
         return RenameNoReplace(f, d + "/g"); }},
      {OsOp::MakeDirectory, "/e", [](int, const std::string&, const std::string& d, char*, FileLock&) {
         return CreateDirectory(d + "/e"); }},
      {OsOp::RemoveDirectory, "/d", [](int, const std::string&, const std::string& d, char*, FileLock&) {
         return RemoveEmptyDirectory(d + "/d"); }},
      {OsOp::Inspect, f, [](int, const std::string& f, const std::string&, char*, FileLock&) {
         return WhatIsAt(f).Error; }},
      {OsOp::List, "/d", [](int, const std::string&, const std::string& d, char*, FileLock&) {
         return ListDirectory(d + "/d").Error; }},
      {OsOp::Create, "/t", [](int, const std::string&, const std::string& d, char*, FileLock&) {
         return CreateTemporary(d + "/t").Error; }},
      {OsOp::Lock, "/l", [](int, const std::string&, const std::string& d, char*, FileLock& lock) {
         return LockFile(d + "/l", -1, lock); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(OsOpVerb(c.Op)) + " " + c.Name);
    ClearOsFaults();
    AddOsFault({c.Op, false, c.Name, 1, false, EIO});
    OsError e = c.Call(h, f, dir.Path, buffer, lock);
    EXPECT_EQ(e.Errno, EIO);
    EXPECT_EQ(e.Operation, c.Op);
    EXPECT_NE(e.Path.find(c.Name), std::string::npos) << e.Path;
    EXPECT_EQ(OsCallCount(c.Op), 1);
  }
  ClearOsFaults();
  EXPECT_EQ(ReadFileBytes(f), "bytes") << "no faulted call touched the file";
  EXPECT_TRUE(PathExists(dir / "d"));
  // The close lets the handle go even when it fails.
  AddOsFault({OsOp::Close, false, "/f", 1, false, EIO});
  EXPECT_EQ(CloseHandle(h).Errno, EIO);
  ClearOsFaults();
  EXPECT_EQ(::fcntl(h, F_GETFD), -1);
}

}  // namespace
