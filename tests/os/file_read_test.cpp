#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "os/dos_error.h"
#include "os/dos_file.h"
#include "os/file_read.h"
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
  constexpr LinkPolicy Refuse = LinkPolicy::Refuse, Follow = LinkPolicy::Follow;
  struct Case {
    const char* Name;
    LinkPolicy Links;
    std::string Bytes;
    const char* Reason;  // "" read, "*" any errno text
    int Error;
    bool Missing;
  } cases[] = {
      {"plain", Refuse, "abc\ndef\n", "", DosOk, false},
      {"plain", Follow, "abc\ndef\n", "", DosOk, false},
      {"link", Refuse, "", "it is a symbolic link", DosNotOrdinaryFile, false},
      {"link", Follow, "another file of the user\n", "", DosOk, false},
      {"dangling", Refuse, "", "it is a symbolic link", DosNotOrdinaryFile, false},
      {"dangling", Follow, "", "*", DosFileNotFound, true},
      {"gone", Refuse, "", "*", DosFileNotFound, true},
      {"no-dir/gone", Refuse, "", "*", DosPathNotFound, false},
      {"dir", Follow, "", "it is not an ordinary file", DosNotOrdinaryFile, false},
      // A pipe with no writer: refused at once, not waited on.
      {"pipe", Follow, "", "it is not an ordinary file", DosNotOrdinaryFile, false},
  };
  for (const Case& c : cases) {
    std::string bytes = "left from before";
    FileRead r = ReadWholeFile(f.Dir / c.Name, bytes, {c.Links});
    std::string what = std::string(c.Name) + (c.Links == Follow ? " followed" : " refused");
    EXPECT_EQ(bytes, c.Bytes) << what;
    if (std::string(c.Reason) == "*") EXPECT_FALSE(r.Reason.empty()) << what;
    else EXPECT_EQ(r.Reason, c.Reason) << what;
    EXPECT_EQ(r.Error, c.Error) << what;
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
    FileRead r = ReadWholeFile(dir / "f", bytes, {LinkPolicy::Refuse, c.Cap});
    EXPECT_EQ(r.TooLarge, c.TooLarge) << c.Cap;
    EXPECT_EQ(r.Reason, "") << c.Cap;
    EXPECT_EQ(bytes.size(), c.TooLarge ? 0u : 70000u) << c.Cap;
  }
  std::string bytes;
  WriteFileBytes(dir / "empty", "");
  FileRead r = ReadWholeFile(dir / "empty", bytes, {LinkPolicy::Refuse, 0});
  EXPECT_FALSE(r.TooLarge);
  EXPECT_EQ(r.Reason, "");
}

// The fault seam reaches the open and each read, and a failed read leaves
// nothing of what came before it.
TEST(FileRead, FaultsOfTheSeamComeBackAsFailures) {
  ScratchDir dir;
  WriteFileBytes(dir / "f", std::string(200000, 'x'));
  struct Case {
    DosOpKind Op;
    long Nth;
    int Error;
  } cases[] = {{DosOpKind::Open, 1, DosAccessDenied}, {DosOpKind::Read, 1, DosReadFault}, {DosOpKind::Read, 3, DosReadFault}};
  for (const Case& c : cases) {
    AddFileFault({c.Op, false, "/f", c.Nth, false, c.Error});
    std::string bytes;
    FileRead r = ReadWholeFile(dir / "f", bytes, {LinkPolicy::Refuse});
    ClearFileFaults();
    EXPECT_EQ(r.Error, c.Error) << c.Nth;
    EXPECT_EQ(r.Reason, DosErrorReason(c.Error)) << c.Nth;
    EXPECT_TRUE(bytes.empty()) << c.Nth;
  }
  std::string bytes;
  EXPECT_EQ(ReadWholeFile(dir / "f", bytes, {LinkPolicy::Refuse}).Reason, "");
  EXPECT_EQ(bytes.size(), 200000u);
}
