#include <gtest/gtest.h>

#include <cerrno>

#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "os/fault_seam.h"
#include "os/dos_file.h"
#include "support/scratch.h"

namespace {

TEST(DosErrors, OpenCreateDeleteMapToDosCodes) {
  ScratchDir dir;
  WriteFileBytes(dir / "file", "x");
  MakeDirectory(dir / "sub");
  struct Case {
    const char* Name;
    std::string Path;
    OsOp Op;
    int Error;
  } cases[] = {
      {"missing file, directory exists", dir / "missing", OsOp::Open, DosFileNotFound},
      {"missing directory", dir / "nodir/file", OsOp::Open, DosPathNotFound},
      {"a file used as directory", dir / "file/x", OsOp::Open, DosPathNotFound},
      {"a directory opened as a file", dir / "sub", OsOp::Open, DosAccessDenied},
      {"create in a missing directory", dir / "nodir/new", OsOp::Create, DosPathNotFound},
      {"create over a directory", dir / "sub", OsOp::Create, DosAccessDenied},
      {"delete a missing file", dir / "missing", OsOp::Remove, DosFileNotFound},
      {"delete in a missing directory", dir / "nodir/x", OsOp::Remove, DosPathNotFound},
      {"delete a directory", dir / "sub", OsOp::Remove, DosAccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    int error = 0;
    if (c.Op == OsOp::Open) {
      DosResult r = DosOpen(c.Path, DosReadOnly);
      EXPECT_EQ(r.Value, -1);
      error = r.Error;
    } else if (c.Op == OsOp::Create) {
      DosResult r = DosCreate(c.Path);
      EXPECT_EQ(r.Value, -1);
      error = r.Error;
    } else {
      error = DosDelete(c.Path);
    }
    EXPECT_EQ(error, c.Error);
  }
}

TEST(DosFiles, CaseVariantsAreTheSameFile) {
  ScratchDir dir;
  WriteFileBytes(dir / "Messages.Dat", "old");
  WriteFileBytes(dir / "messages.dat", "older");
  EXPECT_EQ(DosResolveName(dir / "MESSAGES.DAT"), dir / "Messages.Dat") << "the first variant in byte order";
  DosResult created = DosCreate(dir / "MESSAGES.DAT");
  ASSERT_EQ(created.Error, DosOk);
  DosWrite(static_cast<int>(created.Value), "new", 3);
  EXPECT_EQ(DosClose(static_cast<int>(created.Value)), DosOk);
  EXPECT_EQ(ReadFileBytes(dir / "Messages.Dat"), "new");
  EXPECT_FALSE(PathExists(dir / "MESSAGES.DAT"));
  EXPECT_EQ(DosDelete(dir / "mESSAGES.dAT"), DosOk);
  EXPECT_FALSE(PathExists(dir / "Messages.Dat"));
  EXPECT_TRUE(PathExists(dir / "messages.dat"));
}

TEST(FaultSeam, ChosenCallsFail) {
  ScratchDir dir;
  WriteFileBytes(dir / "a.dat", "abcdef");
  WriteFileBytes(dir / "b.dat", "abcdef");
  ClearOsFaults();
  OsFault second_read;
  second_read.Op = OsOp::Read;
  second_read.NamePart = "a.dat";
  second_read.Nth = 2;
  second_read.Errno = EIO;
  AddOsFault(second_read);
  OsFault full_disk;
  full_disk.Op = OsOp::Write;
  full_disk.Nth = 1;
  full_disk.FromThenOn = true;
  full_disk.Errno = ENOSPC;
  AddOsFault(full_disk);

  int a = static_cast<int>(DosOpen(dir / "a.dat", DosReadWrite).Value);
  int b = static_cast<int>(DosOpen(dir / "b.dat", DosReadOnly).Value);
  char buffer[2];
  EXPECT_EQ(DosRead(a, buffer, 2).Error, DosOk);
  EXPECT_EQ(DosRead(b, buffer, 2).Error, DosOk) << "only calls on the named file count";
  DosResult failed = DosRead(a, buffer, 2);
  EXPECT_EQ(failed.Error, DosReadFault);
  EXPECT_EQ(failed.Value, -1);
  EXPECT_EQ(DosRead(a, buffer, 2).Error, DosOk) << "only the Nth call fails";
  for (int i = 0; i < 2; ++i) {
    DosResult w = DosWrite(a, "xy", 2);
    EXPECT_EQ(w.Error, DosOk) << "a full disk is a short write, not an error";
    EXPECT_EQ(w.Value, 0);
  }
  EXPECT_EQ(OsCallCount(), 8) << "two opens, four reads, two writes";
  DosClose(a);
  DosClose(b);
  EXPECT_EQ(ReadFileBytes(dir / "a.dat"), "abcdef");

  ClearOsFaults();
  EXPECT_EQ(OsCallCount(), 0);
  OsFault any;
  any.AnyOp = true;
  any.Errno = EACCES;
  AddOsFault(any);
  EXPECT_EQ(DosOpen(dir / "a.dat", DosReadOnly).Error, DosAccessDenied);
  ClearOsFaults();
  DosResult again = DosOpen(dir / "a.dat", DosReadOnly);
  EXPECT_EQ(again.Error, DosOk);
  DosClose(static_cast<int>(again.Value));
}

// The opener of spool and settings files never waits and takes ordinary
// files only; links are followed or refused as asked, and a size cap holds.
TEST(OpenOrdinary, OrdinaryFilesOnlyWithoutWaiting) {
  ScratchDir dir;
  WriteFileBytes(dir / "file", "12345");
  ASSERT_EQ(::symlink((dir / "file").c_str(), (dir / "link").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/zero", (dir / "zero").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  MakeDirectory(dir / "sub");
  struct Case {
    const char* Name;
    std::string Path;
    ::Links LinksAt;
    std::int64_t MaxBytes;
    int Error;
  } cases[] = {
      {"an ordinary file", dir / "file", Links::Refuse, INT64_MAX, DosOk},
      {"a link to it, followed", dir / "link", Links::Follow, INT64_MAX, DosOk},
      {"a link to it, refused", dir / "link", Links::Refuse, INT64_MAX, DosNotOrdinaryFile},
      {"a link to a device", dir / "zero", Links::Follow, INT64_MAX, DosNotOrdinaryFile},
      {"a pipe without a writer", dir / "fifo", Links::Follow, INT64_MAX, DosNotOrdinaryFile},
      {"a directory", dir / "sub", Links::Follow, INT64_MAX, DosNotOrdinaryFile},
      {"missing", dir / "missing", Links::Refuse, INT64_MAX, DosFileNotFound},
      {"at the cap", dir / "file", Links::Follow, 5, DosOk},
      {"past the cap", dir / "file", Links::Follow, 4, DosFileTooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    DosResult r = DosOpenOrdinary(c.Path, c.LinksAt, c.MaxBytes);
    EXPECT_EQ(r.Error, c.Error);
    EXPECT_EQ(r.Value >= 0, c.Error == DosOk);
    if (r.Value >= 0) DosClose(static_cast<int>(r.Value));
  }
}

}  // namespace
