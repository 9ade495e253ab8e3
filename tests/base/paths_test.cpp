#include <gtest/gtest.h>

#include <string>

#include "base/paths.h"
#include "support/scratch.h"

namespace {

TEST(Paths, DirectoryOfAndWithoutExtension) {
  struct Case {
    std::string Path, Directory, WithoutExtension;
    bool HasDot;
  } cases[] = {
      {"/opt/zt/zt", "/opt/zt", "/opt/zt/zt", false},
      {"/zt", "", "/zt", false},
      {"zt", "", "zt", false},
      {"conf/homebbs.CFG", "conf", "conf/homebbs", true},
      {"/opt/zt-1.0/homebbs", "/opt/zt-1.0", "/opt/zt-1.0/homebbs", false},
      {"/opt/zt-1.0/homebbs.cfg", "/opt/zt-1.0", "/opt/zt-1.0/homebbs", true},
      {"a/b.tar.gz", "a", "a/b.tar", true},
      {"c:/x:y", "c:", "c:/x:y", false},
      {"dir/", "dir", "dir/", false},
      {"/home/u/.zt/cfg", "/home/u/.zt", "/home/u/.zt/cfg", false},
      {".hidden", "", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(DirectoryOf(c.Path), c.Directory);
    EXPECT_EQ(WithoutExtension(c.Path), c.WithoutExtension);
    EXPECT_EQ(NameHasDot(c.Path), c.HasDot);
  }
  std::string long_path = "/" + std::string(120, 'd') + "/" + std::string(30, 'f') + ".ext";
  EXPECT_EQ(DirectoryOf(long_path), "/" + std::string(120, 'd')) << "no cut to a DOS length";
  EXPECT_EQ(WithoutExtension(long_path), "/" + std::string(120, 'd') + "/" + std::string(30, 'f'));
}

TEST(Paths, FileExistsAndFileSizeOf) {
  ScratchDir dir;
  WriteFileBytes(dir / "homebbs.cfg", "12345");
  WriteFileBytes(dir / "b.txt", "1234567");
  WriteFileBytes(dir / ".hidden", "x");
  MakeDirectory(dir / "sub.dir");
  struct Case {
    std::string Name;
    bool Exists;
    std::uint32_t Size;
  } cases[] = {
      {"homebbs.cfg", true, 5},
      {"HOMEBBS.CFG", true, 5},
      {"homebbs.CFG", true, 5},
      {"homebbs", false, 0},
      {"*.cfg", true, 5},
      {"*.*", true, 7},  // the first in byte order: b.txt
      {"?.TXT", true, 7},
      {"*.dir", false, 0},
      {"sub.dir", false, 0},
      {".hidden", false, 0},
      {"missing/x", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(FileExists(dir / c.Name), c.Exists);
    EXPECT_EQ(FileSizeOf(dir / c.Name), c.Size);
  }
}

TEST(Paths, DeleteFileFindsCaseVariantsAndIgnoresTrailingControls) {
  ScratchDir dir;
  WriteFileBytes(dir / "control.dat", "x");
  WriteFileBytes(dir / "keep", "x");
  DeleteFile(dir / "CONTROL.DAT \r\n");
  EXPECT_FALSE(PathExists(dir / "control.dat"));
  DeleteFile(" \t");
  DeleteFile("");
  EXPECT_TRUE(PathExists(dir / "keep"));
}

}  // namespace
