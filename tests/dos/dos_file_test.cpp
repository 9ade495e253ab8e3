#include <gtest/gtest.h>

#include <string>

#include "dos/dos_file.h"
#include "support/scratch.h"

namespace {

TEST(DosErrors, OpenCreateDeleteMapToDosCodes) {
  ScratchDir dir;
  WriteFileBytes(dir / "file", "x");
  MakeDirectory(dir / "sub");
  struct Case {
    const char* Name;
    std::string Path;
    SysOpKind Op;
    int Error;
  } cases[] = {
      {"missing file, directory exists", dir / "missing", SysOpKind::Open, DosFileNotFound},
      {"missing directory", dir / "nodir/file", SysOpKind::Open, DosPathNotFound},
      {"a file used as directory", dir / "file/x", SysOpKind::Open, DosPathNotFound},
      {"a directory opened as a file", dir / "sub", SysOpKind::Open, DosAccessDenied},
      {"create in a missing directory", dir / "nodir/new", SysOpKind::Create, DosPathNotFound},
      {"create over a directory", dir / "sub", SysOpKind::Create, DosAccessDenied},
      {"delete a missing file", dir / "missing", SysOpKind::Delete, DosFileNotFound},
      {"delete in a missing directory", dir / "nodir/x", SysOpKind::Delete, DosPathNotFound},
      {"delete a directory", dir / "sub", SysOpKind::Delete, DosAccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    int error = 0;
    if (c.Op == SysOpKind::Open) {
      SysResult r = SysOpen(c.Path, SysReadOnly);
      EXPECT_EQ(r.Value, -1);
      error = r.Error;
    } else if (c.Op == SysOpKind::Create) {
      SysResult r = SysCreate(c.Path);
      EXPECT_EQ(r.Value, -1);
      error = r.Error;
    } else {
      error = SysDelete(c.Path);
    }
    EXPECT_EQ(error, c.Error);
  }
}

TEST(DosFiles, CaseVariantsAreTheSameFile) {
  ScratchDir dir;
  WriteFileBytes(dir / "Messages.Dat", "old");
  WriteFileBytes(dir / "messages.dat", "older");
  EXPECT_EQ(SysResolveName(dir / "MESSAGES.DAT"), dir / "Messages.Dat") << "the first variant in byte order";
  SysResult created = SysCreate(dir / "MESSAGES.DAT");
  ASSERT_EQ(created.Error, DosOk);
  SysWrite(static_cast<int>(created.Value), "new", 3);
  EXPECT_EQ(SysClose(static_cast<int>(created.Value)), DosOk);
  EXPECT_EQ(ReadFileBytes(dir / "Messages.Dat"), "new");
  EXPECT_FALSE(PathExists(dir / "MESSAGES.DAT"));
  EXPECT_EQ(SysDelete(dir / "mESSAGES.dAT"), DosOk);
  EXPECT_FALSE(PathExists(dir / "Messages.Dat"));
  EXPECT_TRUE(PathExists(dir / "messages.dat"));
}

TEST(FaultSeam, ChosenCallsFail) {
  ScratchDir dir;
  WriteFileBytes(dir / "a.dat", "abcdef");
  WriteFileBytes(dir / "b.dat", "abcdef");
  SysClearFaults();
  SysFault second_read;
  second_read.Op = SysOpKind::Read;
  second_read.NamePart = "a.dat";
  second_read.Nth = 2;
  second_read.Error = DosReadFault;
  SysAddFault(second_read);
  SysFault full_disk;
  full_disk.Op = SysOpKind::Write;
  full_disk.Nth = 1;
  full_disk.FromThenOn = true;
  full_disk.Error = DosDiskFull;
  SysAddFault(full_disk);

  int a = static_cast<int>(SysOpen(dir / "a.dat", SysReadWrite).Value);
  int b = static_cast<int>(SysOpen(dir / "b.dat", SysReadOnly).Value);
  char buffer[2];
  EXPECT_EQ(SysRead(a, buffer, 2).Error, DosOk);
  EXPECT_EQ(SysRead(b, buffer, 2).Error, DosOk) << "only calls on the named file count";
  SysResult failed = SysRead(a, buffer, 2);
  EXPECT_EQ(failed.Error, DosReadFault);
  EXPECT_EQ(failed.Value, -1);
  EXPECT_EQ(SysRead(a, buffer, 2).Error, DosOk) << "only the Nth call fails";
  for (int i = 0; i < 2; ++i) {
    SysResult w = SysWrite(a, "xy", 2);
    EXPECT_EQ(w.Error, DosOk) << "a full disk is a short write, not an error";
    EXPECT_EQ(w.Value, 0);
  }
  EXPECT_EQ(SysCallCount(), 8) << "two opens, four reads, two writes";
  SysClose(a);
  SysClose(b);
  EXPECT_EQ(ReadFileBytes(dir / "a.dat"), "abcdef");

  SysClearFaults();
  EXPECT_EQ(SysCallCount(), 0);
  SysFault any;
  any.AnyOp = true;
  any.Error = DosAccessDenied;
  SysAddFault(any);
  EXPECT_EQ(SysOpen(dir / "a.dat", SysReadOnly).Error, DosAccessDenied);
  SysClearFaults();
  SysResult again = SysOpen(dir / "a.dat", SysReadOnly);
  EXPECT_EQ(again.Error, DosOk);
  SysClose(static_cast<int>(again.Value));
}

}  // namespace
