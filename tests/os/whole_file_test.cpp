#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "os/fault_seam.h"
#include "os/dos_error.h"
#include "os/dos_file.h"
#include "os/temporary_file.h"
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
  EXPECT_FALSE(WriteWholeFile(dir / "x.art", "first\n"));
  EXPECT_EQ(ReadFileBytes(dir / "x.art"), "first\n");
  EXPECT_FALSE(WriteWholeFile(dir / "x.art", "second, longer\n"));
  EXPECT_EQ(ReadFileBytes(dir / "x.art"), "second, longer\n");
  EXPECT_FALSE(WriteWholeFile(dir / "empty.art", ""));
  EXPECT_EQ(Names(dir.Path), (std::vector<std::string>{"empty.art", "x.art"}));
}

// The mode asked for holds from the first byte: under a umask that would let
// others read, a 0600 file is its owner's alone, the temporary too (it is the
// same file, renamed), and a file that was there before gets the new mode.
TEST(WholeFile, TheModeAskedForHoldsFromTheStart) {
  ScratchDir dir;
  mode_t old_mask = ::umask(022);
  struct Case {
    unsigned Mode;
    unsigned Expected;
  } cases[] = {{0666, 0644}, {0600, 0600}};
  for (const Case& c : cases) {
    EXPECT_FALSE(WriteWholeFile(dir / "x.reason", "said\n", c.Mode));
    struct stat st {};
    ASSERT_EQ(::stat((dir / "x.reason").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, c.Expected) << std::oct << c.Mode;
  }
  ::umask(old_mask);
}

TEST(WholeFile, AFailureKeepsWhatTheNameHeld) {
  struct Case {
    const char* Name;
    OsFault Fault;
    int Expected;
  } cases[] = {
      {"a full disk", {OsOp::Write, false, "x.art", 1, false, ENOSPC}, DosDiskFull},
      {"a write fault", {OsOp::Write, false, "x.art", 1, false, EIO}, DosWriteFault},
      {"no room for the temporary file", {OsOp::Create, false, "x.art", 1, false, EACCES},
       DosAccessDenied},
      {"a failed close", {OsOp::Close, false, "x.art", 1, false, EIO}, DosWriteFault},
      {"a full disk on the flush", {OsOp::Sync, false, "x.art", 1, false, ENOSPC}, DosDiskFull},
      {"the rename refused", {OsOp::Rename, false, "x.art", 1, false, EACCES}, DosAccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ScratchDir dir;
    WriteFileBytes(dir / "x.art", "old\n");
    ClearOsFaults();
    AddOsFault(c.Fault);
    OsError error = WriteWholeFile(dir / "x.art", "new text\n");
    EXPECT_EQ(error.Errno, c.Fault.Errno);
    EXPECT_EQ(error.Operation, c.Fault.Op);
    ClearOsFaults();
    EXPECT_EQ(ReadFileBytes(dir / "x.art"), "old\n");
    EXPECT_EQ(Names(dir.Path), std::vector<std::string>{"x.art"});
    // The converter's form of the same failure: its DOS code.
    AddOsFault(c.Fault);
    EXPECT_EQ(DosWriteWholeFile(dir / "x.art", "new text\n"), c.Expected);
    ClearOsFaults();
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
  EXPECT_EQ(DosWriteWholeFile(dir / "none/x.art", "x"), DosPathNotFound);
  EXPECT_EQ(WriteWholeFile(dir / "none/x.art", "x").Errno, ENOENT);
  EXPECT_FALSE(PathExists(dir / "none"));
}

}  // namespace

// What may lie at the temporary name: a leftover of ours is replaced, any
// link or directory fails the write naming it, and is left as it was, and
// nothing outside the directory changes.
TEST(WholeFile, TheTemporaryNameIsMadeNewNeverThroughALink) {
  namespace fs = std::filesystem;
  enum Outcome { Written, Taken };
  struct Case {
    const char* Name;
    void (*Plant)(const std::string& temp, const std::string& outside);
    Outcome Expected;
  } cases[] = {
      {"nothing", [](const std::string&, const std::string&) {}, Written},
      {"a leftover of a killed run", [](const std::string& t, const std::string&) { WriteFileBytes(t, "left"); },
       Written},
      {"a hard link to an outside file of ours",
       [](const std::string& t, const std::string& o) { fs::create_hard_link(o, t); }, Written},
      {"a link to an outside file", [](const std::string& t, const std::string& o) { fs::create_symlink(o, t); },
       Taken},
      {"a link to a name outside that is not there",
       [](const std::string& t, const std::string& o) { fs::create_symlink(o + ".new", t); }, Taken},
      {"a link to a directory outside",
       [](const std::string& t, const std::string& o) { fs::create_directory_symlink(fs::path(o).parent_path(), t); },
       Taken},
      {"a link to itself", [](const std::string& t, const std::string&) { fs::create_symlink(t, t); }, Taken},
      {"a directory", [](const std::string& t, const std::string&) { MakeDirectory(t); }, Taken},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ScratchDir dir;
    const std::string final_path = dir / "state/.newsrc", temp = dir / "state/..newsrc.tmp",
                      outside = dir / "outside/file";
    WriteFileBytes(final_path, "old\n");
    WriteFileBytes(outside, "outside\n");
    c.Plant(temp, outside);
    const fs::file_status planted = fs::symlink_status(temp);
    const int error = DosWriteWholeFile(final_path, "new\n");
    EXPECT_EQ(ReadFileBytes(outside), "outside\n");
    EXPECT_FALSE(PathExists(outside + ".new"));
    EXPECT_EQ(Names(dir / "outside"), std::vector<std::string>{"file"});
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(final_path)));
    if (c.Expected == Written) {
      EXPECT_EQ(error, DosOk);
      EXPECT_EQ(ReadFileBytes(final_path), "new\n");
      EXPECT_EQ(Names(dir / "state"), std::vector<std::string>{".newsrc"});
    } else {
      EXPECT_EQ(error, DosTemporaryTaken);
      EXPECT_EQ(ReadFileBytes(final_path), "old\n");
      EXPECT_EQ(fs::symlink_status(temp).type(), planted.type()) << "left as it was";
      EXPECT_NE(DosWholeFileReason(final_path, error).find(temp), std::string::npos)
          << DosWholeFileReason(final_path, error);
    }
  }
}

TEST(WholeFile, LeftoverSweepsTakeRegularFilesOfOursOnly) {
  ScratchDir dir;
  const std::string digest(64, 'b');
  WriteFileBytes(dir / "outside", "outside\n");
  WriteFileBytes(dir / ("news/." + digest + ".art.tmp"), "left");
  std::filesystem::create_symlink(dir / "outside", dir / ("news/." + digest + ".mail.tmp"));
  EXPECT_EQ(RemoveLeftoverTemporaries(dir / "news"), 1);
  EXPECT_EQ(Names(dir / "news"), std::vector<std::string>{"." + digest + ".mail.tmp"});
  EXPECT_EQ(ReadFileBytes(dir / "outside"), "outside\n");
  EXPECT_FALSE(RemoveLeftover(dir / ("news/." + digest + ".mail.tmp")));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / ("news/." + digest + ".mail.tmp")));
  EXPECT_FALSE(RemoveLeftover(dir / "missing.tmp"));
}
