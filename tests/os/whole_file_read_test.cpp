#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "os/fault_seam.h"
#include "os/whole_file.h"
#include "support/scratch.h"

namespace {

struct Fixture {
  ScratchDir Dir;
  Fixture() {
    WriteFileBytes(Dir / "plain", "abc\ndef\n");
    WriteFileBytes(Dir / "other", "another file of the user\n");
    EXPECT_EQ(::symlink((Dir / "other").c_str(), (Dir / "link").c_str()), 0);
    EXPECT_EQ(::symlink((Dir / "gone").c_str(), (Dir / "dangling").c_str()), 0);
    MakeDirectory(Dir / "dir");
    EXPECT_EQ(::mkfifo((Dir / "pipe").c_str(), 0600), 0);
  }
};

}  // namespace

TEST(FileRead, TakesOrdinaryFilesAndFollowsLinksOnlyWhenAsked) {
  Fixture f;
  constexpr Links Refuse = Links::Refuse, Follow = Links::Follow;
  struct Case {
    const char* Name;
    ::Links LinksAt;
    std::string Bytes;
    int Errno;  // 0: read
    bool Missing;
  } cases[] = {
      {"plain", Refuse, "abc\ndef\n", 0, false},
      {"plain", Follow, "abc\ndef\n", 0, false},
      {"link", Refuse, "", ELOOP, false},
      {"link", Follow, "another file of the user\n", 0, false},
      {"dangling", Refuse, "", ELOOP, false},
      {"dangling", Follow, "", ENOENT, true},
      {"gone", Refuse, "", ENOENT, true},
      {"no-dir/gone", Refuse, "", ENOENT, false},
      {"dir", Follow, "", NotOrdinaryErrno, false},
      // A pipe with no writer: refused at once, not waited on.
      {"pipe", Follow, "", NotOrdinaryErrno, false},
  };
  for (const Case& c : cases) {
    std::string bytes = "left from before";
    WholeRead r = ReadWholeFile(f.Dir / c.Name, bytes, {c.LinksAt});
    std::string what = std::string(c.Name) + (c.LinksAt == Follow ? " followed" : " refused");
    EXPECT_EQ(bytes, c.Bytes) << what;
    EXPECT_EQ(r.Error.Errno, c.Errno) << what;
    if (c.Errno) {
      EXPECT_EQ(r.Error.Path, f.Dir / c.Name) << what;
    }
    EXPECT_EQ(r.Missing, c.Missing) << what;
    EXPECT_FALSE(r.TooLarge) << what;
  }
}

TEST(FileRead, ACapLeavesALargerFileUnread) {
  ScratchDir dir;
  WriteFileBytes(dir / "f", std::string(70000, 'x'));
  struct Case {
    std::size_t Cap;
    bool TooLarge;
  } cases[] = {{70000, false}, {69999, true}, {0, true}, {NoSizeCap, false}};
  for (const Case& c : cases) {
    std::string bytes;
    WholeRead r = ReadWholeFile(dir / "f", bytes, {Links::Refuse, c.Cap});
    EXPECT_EQ(r.TooLarge, c.TooLarge) << c.Cap;
    EXPECT_FALSE(r.Error) << c.Cap;
    EXPECT_EQ(bytes.size(), c.TooLarge ? 0u : 70000u) << c.Cap;
  }
  std::string bytes;
  WriteFileBytes(dir / "empty", "");
  WholeRead r = ReadWholeFile(dir / "empty", bytes, {Links::Refuse, 0});
  EXPECT_FALSE(r.TooLarge);
  EXPECT_FALSE(r.Error);
}

// The fault seam reaches the open and each read, and a failed read leaves
// nothing of what came before it.
TEST(FileRead, FaultsOfTheSeamComeBackAsFailures) {
  ScratchDir dir;
  WriteFileBytes(dir / "f", std::string(200000, 'x'));
  struct Case {
    OsOp Op;
    long Nth;
    int Error;
  } cases[] = {{OsOp::Open, 1, EACCES}, {OsOp::Read, 1, EIO}, {OsOp::Read, 3, EIO}};
  for (const Case& c : cases) {
    AddOsFault({c.Op, false, "/f", c.Nth, false, c.Error});
    std::string bytes;
    WholeRead r = ReadWholeFile(dir / "f", bytes, {Links::Refuse});
    ClearOsFaults();
    EXPECT_EQ(r.Error.Errno, c.Error) << c.Nth;
    EXPECT_EQ(r.Error.Operation, c.Op) << c.Nth;
    EXPECT_TRUE(bytes.empty()) << c.Nth;
  }
  std::string bytes;
  EXPECT_FALSE(ReadWholeFile(dir / "f", bytes, {Links::Refuse}).Error);
  EXPECT_EQ(bytes.size(), 200000u);
}
