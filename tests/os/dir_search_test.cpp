#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include <string>
#include <vector>

#include "os/dir_search.h"
#include "os/fault_seam.h"
#include "support/scratch.h"

namespace {

std::vector<std::string> Names(const std::vector<DosDirEntry>& entries) {
  std::vector<std::string> names;
  for (const DosDirEntry& e : entries) names.push_back(e.Name);
  return names;
}

struct SpoolDir {
  ScratchDir Dir;
  SpoolDir() {
    WriteFileBytes(Dir / "b.news", "bb");
    WriteFileBytes(Dir / "A.NEWS", "a");
    WriteFileBytes(Dir / "noext", "nnn");
    WriteFileBytes(Dir / "Zed", "");
    WriteFileBytes(Dir / "\xc3\xa9t\xc3\xa9", "e");
    WriteFileBytes(Dir / ".hidden", "h");
    MakeDirectory(Dir / "subdir");
    MakeDirectory(Dir / "dir.news");
    ::symlink((Dir / "b.news").c_str(), (Dir / "link.news").c_str());
    ::symlink((Dir / "subdir").c_str(), (Dir / "dirlink.news").c_str());
    ::symlink((Dir / "gone").c_str(), (Dir / "dangling.news").c_str());
    ::mkfifo((Dir / "pipe.news").c_str(), 0600);
  }
};

TEST(DosFindFiles, OrdinaryFilesOnlyInByteOrder) {
  SpoolDir spool;
  struct Case {
    std::string Pattern;
    std::vector<std::string> Names;
  } cases[] = {
      {"*.*", {"A.NEWS", "Zed", "b.news", "link.news", "noext", "\xc3\xa9t\xc3\xa9"}},
      {"*", {"A.NEWS", "Zed", "b.news", "link.news", "noext", "\xc3\xa9t\xc3\xa9"}},
      {"*.news", {"A.NEWS", "b.news", "link.news"}},
      {"?.NEWS", {"A.NEWS", "b.news"}},
      {"noext.*", {"noext"}},
      {"z*", {"Zed"}},
      {"B.NEWS", {"b.news"}},
      {"subdir", {}},
      {"pipe.news", {}},
      {".hidden", {}},
      {"missing", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Pattern);
    EXPECT_EQ(Names(DosFindFiles(spool.Dir / c.Pattern)), c.Names);
  }
}

TEST(DosFindFiles, SizesAndLimit) {
  SpoolDir spool;
  auto found = DosFindFiles(spool.Dir / "*.news");
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].Size, 1u);
  EXPECT_EQ(found[2].Size, 2u) << "a link counts with the size of its file";
  EXPECT_EQ(Names(DosFindFiles(spool.Dir / "*.*", 2)), (std::vector<std::string>{"A.NEWS", "Zed"}));
}

TEST(DosFindFiles, MissingOrUnusableDirectoryFindsNothing) {
  ScratchDir dir;
  WriteFileBytes(dir / "file", "x");
  EXPECT_TRUE(DosFindFiles(dir / "nodir/*.*").empty());
  EXPECT_TRUE(DosFindFiles(dir / "file/*.*").empty());
  EXPECT_TRUE(DosFindFiles(dir.Path + "/").empty());
}

TEST(DosFindFiles, SaysWhyADirectoryDidNotList) {
  ScratchDir dir;
  WriteFileBytes(dir / "A.NEWS", "x");
  struct Case {
    std::string Pattern;
    bool Fault;
    int Errno;  // of the failure; 0: it listed
    std::size_t Found;
  } cases[] = {
      {dir / "*.*", false, 0, 1},
      {dir / "nodir/*.*", false, ENOENT, 0},
      {(dir / "A.NEWS") + "/*", false, ENOTDIR, 0},
      {dir / "*.*", true, EACCES, 0},
      // A name without a wildcard is looked for, not listed.
      {dir / "a.news", true, 0, 1},
  };
  for (const Case& c : cases) {
    ClearOsFaults();
    if (c.Fault) AddOsFault({OsOp::List, false, dir.Path, 1, false, EACCES});
    OsError failure{EIO, OsOp::Read, "stale"};
    std::vector<DosDirEntry> found = DosFindFiles(c.Pattern, SIZE_MAX, &failure);
    EXPECT_EQ(failure.Errno, c.Errno) << c.Pattern;
    if (failure) {
      EXPECT_EQ(failure.Operation, OsOp::List) << c.Pattern;
    }
    EXPECT_EQ(found.size(), c.Found) << c.Pattern;
  }
  ClearOsFaults();
}

}  // namespace
