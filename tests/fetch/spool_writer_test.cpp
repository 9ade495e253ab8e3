#include <gtest/gtest.h>

#include <cerrno>

#include <filesystem>
#include <string>

#include "os/fault_seam.h"
#include "fetch/spool_writer.h"
#include "support/scratch.h"

namespace fs = std::filesystem;

TEST(SpoolWriter, NamesSortAfterEveryEarlierOne) {
  struct Case {
    const char* last;
    const char* stamp;
    const char* next;
  } cases[] = {
      {"", "20270101-100000", "fetch-20270101-100000-000001"},
      {"fetch-20270101-090000-000007", "20270101-100000", "fetch-20270101-100000-000001"},
      {"fetch-20270101-100000-000001", "20270101-100000", "fetch-20270101-100000-000002"},  // same second
      {"fetch-20270101-100000-000009", "20270101-100000", "fetch-20270101-100000-000010"},
      {"fetch-20270101-100000-000199", "20261231-235959", "fetch-20270101-100000-000200"},  // clock went back
      {"fetch-2026", "20270101-100000", "fetch-20270101-100000-000001"},  // not of the form: not counted
  };
  for (const Case& c : cases) {
    std::string next = NextSpoolName(c.last, c.stamp);
    EXPECT_EQ(next, c.next) << c.last;
    EXPECT_GT(next, std::string(c.last));
  }
}

TEST(SpoolWriter, AFileAppearsOnlyWholeUnderItsFinalName) {
  ScratchDir dir;
  const std::string spool = dir.Path + "/";
  WriteFileBytes(dir / "fetch-20270101-100000-000004", "earlier\n");
  SpoolWriter w;
  w.Dir = spool;
  const long long t = 1798794000;  // 2027-01-01 09:00:00, before the earlier file's second
  ASSERT_EQ(BeginSpoolFile(w, t), "");
  ASSERT_FALSE(AddToSpoolFile(w, "one\n"));
  ASSERT_FALSE(AddToSpoolFile(w, std::string(3 << 20, 'x')));  // past the flush size
  EXPECT_EQ(fs::path(w.TempPath).filename().string(), ".fetch-20270101-100000-000005.tmp");
  EXPECT_FALSE(PathExists(dir / "fetch-20270101-100000-000005"));
  std::string path;
  ASSERT_FALSE(FinishSpoolFile(w, t, path));
  EXPECT_EQ(path, spool + "fetch-20270101-100000-000005");
  EXPECT_EQ(ReadFileBytes(path), "one\n" + std::string(3 << 20, 'x'));
  EXPECT_FALSE(PathExists(dir / ".fetch-20270101-100000-000005.tmp"));

  // An abandoned file leaves nothing; a leftover of a killed run goes.
  ASSERT_EQ(BeginSpoolFile(w, t + 3600), "");
  AddToSpoolFile(w, "two\n");
  AbandonSpoolFile(w);
  WriteFileBytes(dir / ".fetch-20270101-100000-000009.tmp", "killed");
  WriteFileBytes(dir / ".newsrc", "kept\n");
  RemoveSpoolLeftovers(spool);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.Path)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".newsrc", "fetch-20270101-100000-000004", "fetch-20270101-100000-000005"}));
}

TEST(SpoolWriter, AFailedWriteRemovesTheHiddenFile) {
  ScratchDir dir;
  SpoolWriter w;
  w.Dir = dir.Path + "/";
  ASSERT_EQ(BeginSpoolFile(w, 1798794000), "");
  AddToSpoolFile(w, "one\n");
  AddOsFault({OsOp::Write, false, ".fetch-", 1, true, ENOSPC});
  std::string path;
  EXPECT_EQ(FinishSpoolFile(w, 1798794000, path).Errno, ENOSPC);
  ClearOsFaults();
  EXPECT_EQ(path, "");
  EXPECT_TRUE(fs::is_empty(dir.Path));
}
