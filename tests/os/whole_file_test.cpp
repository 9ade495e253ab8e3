#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "os/dos_error.h"
#include "os/dos_file.h"
#include "os/whole_file.h"
#include "support/scratch.h"

namespace {

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(WholeFile, TemporaryNameIsHiddenBesideTheFile) {
  EXPECT_EQ(TemporaryNameFor("news/abc.art"), "news/.abc.art.tmp");
  EXPECT_EQ(TemporaryNameFor("abc.mail"), ".abc.mail.tmp");
  EXPECT_EQ(TemporaryNameFor("/a/b/c"), "/a/b/.c.tmp");
}

TEST(WholeFile, WritesOrReplacesAndLeavesNoTemporaryFile) {
  ScratchDir dir;
  EXPECT_EQ(WriteWholeFile(dir / "x.art", "first\n"), DosOk);
  EXPECT_EQ(ReadFileBytes(dir / "x.art"), "first\n");
  EXPECT_EQ(WriteWholeFile(dir / "x.art", "second, longer\n"), DosOk);
  EXPECT_EQ(ReadFileBytes(dir / "x.art"), "second, longer\n");
  EXPECT_EQ(WriteWholeFile(dir / "empty.art", ""), DosOk);
  EXPECT_EQ(Names(dir.Path), (std::vector<std::string>{"empty.art", "x.art"}));
}

TEST(WholeFile, AFailureKeepsWhatTheNameHeld) {
  struct Case {
    const char* Name;
    FileFault Fault;
    int Expected;
  } cases[] = {
      {"a full disk", {DosOpKind::Write, false, "x.art", 1, false, DosDiskFull}, DosDiskFull},
      {"a write fault", {DosOpKind::Write, false, "x.art", 1, false, DosWriteFault}, DosWriteFault},
      {"no room for the temporary file", {DosOpKind::Create, false, "x.art", 1, false, DosAccessDenied},
       DosAccessDenied},
      {"a failed close", {DosOpKind::Close, false, "x.art", 1, false, DosWriteFault}, DosWriteFault},
      {"a full disk on the flush", {DosOpKind::Write, false, "x.art", 2, false, DosDiskFull}, DosDiskFull},
      {"the rename refused", {DosOpKind::Create, false, "x.art", 2, false, DosAccessDenied}, DosAccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ScratchDir dir;
    WriteFileBytes(dir / "x.art", "old\n");
    ClearFileFaults();
    AddFileFault(c.Fault);
    EXPECT_EQ(WriteWholeFile(dir / "x.art", "new text\n"), c.Expected);
    ClearFileFaults();
    EXPECT_EQ(ReadFileBytes(dir / "x.art"), "old\n");
    EXPECT_EQ(Names(dir.Path), std::vector<std::string>{"x.art"});
  }
}

TEST(WholeFile, LeftoverTemporariesGoAndNothingElse) {
  ScratchDir dir;
  std::string digest(64, 'a');
  digest[5] = '7';
  for (const std::string& name : {"." + digest + ".art.tmp", "." + digest + ".mail.tmp", "." + digest + ".txt.tmp",
                                  std::string(".keep.tmp"), digest + ".art", "." + std::string(63, 'a') + ".art.tmp",
                                  "." + std::string(64, 'A') + ".art.tmp"})
    WriteFileBytes(dir / name, "x");
  EXPECT_EQ(RemoveLeftoverTemporaries(dir.Path), 2);
  EXPECT_EQ(Names(dir.Path), (std::vector<std::string>{"." + std::string(64, 'A') + ".art.tmp",
                                                        "." + digest + ".txt.tmp",
                                                        "." + std::string(63, 'a') + ".art.tmp", ".keep.tmp",
                                                        digest + ".art"}));
  EXPECT_EQ(RemoveLeftoverTemporaries(dir / "missing"), 0);
}

TEST(WholeFile, AMissingDirectoryIsAPathError) {
  ScratchDir dir;
  EXPECT_EQ(WriteWholeFile(dir / "none/x.art", "x"), DosPathNotFound);
  EXPECT_FALSE(PathExists(dir / "none"));
}

}  // namespace
