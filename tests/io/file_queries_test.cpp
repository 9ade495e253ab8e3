/*
 * Checks file lookups by name in a scratch directory, where letter case is ignored and wildcards
 * are allowed, and a delete that follows the same case rule.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "io/file_queries.h"
#include "support/scratch.h"

namespace {

// Directories and dot files never match, even through a wildcard, and size 0 goes with every name
// not found.
TEST(FileQueries, FileExistsAndFileSizeOf) {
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

TEST(FileQueries, DeleteFileFindsCaseVariantsAndIgnoresTrailingControls) {
  ScratchDir dir;
  WriteFileBytes(dir / "control.dat", "x");
  WriteFileBytes(dir / "keep", "x");
  // Finds the lower-case file once the blank, CR and LF are cut.
  DeleteFileUnreported(dir / "CONTROL.DAT \r\n");
  EXPECT_FALSE(PathExists(dir / "control.dat"));
  // Blank names must delete nothing, so "keep" survives.
  DeleteFileUnreported(" \t");
  DeleteFileUnreported("");
  EXPECT_TRUE(PathExists(dir / "keep"));
}

}  // namespace
