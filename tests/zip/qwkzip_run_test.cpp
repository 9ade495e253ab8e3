// The failures of a run that only the fault seam reaches in-process: each
// ends the run with exit code 1 and a reason, the old archive as it was and
// no temporary file beside it.
#include <gtest/gtest.h>

#include <cerrno>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/run_end.h"
#include "os/fault_seam.h"
#include "os/dos_file.h"
#include "support/scratch.h"
#include "zip/qwkzip_run.h"
#include "zip/zip_writer.h"

namespace fs = std::filesystem;

namespace {

struct Ended {
  int ExitCode = 0;  // 0: the run returned
  std::string Err;
};

Ended RunInProcess(const std::vector<std::string>& arguments) {
  Ended ended;
  testing::internal::CaptureStderr();
  try {
    RunQwkZip(arguments);
  } catch (const RunEnded& end) {
    ended.ExitCode = end.ExitCode;
  }
  ended.Err = testing::internal::GetCapturedStderr();
  ClearOsFaults();
  return ended;
}

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST(QwkZipRun, EveryFailedFileCallEndsTheRunAndLeavesTheOldArchive) {
  ScratchDir tree;
  WriteFileBytes(tree / "work/MESSAGES.DAT", std::string(600000, 'm'));
  WriteFileBytes(tree / "work/CONTROL.DAT", "control");
  struct Case {
    const char* What;
    OsFault Fault;
    const char* Reason;
  } cases[] = {
      {"the temporary file cannot be created", {OsOp::Create, false, ".qwkzip.", 1, false, EACCES},
       "cannot create '"},
      {"an input cannot be opened", {OsOp::Open, false, "MESSAGES.DAT", 1, false, EACCES},
       "cannot open '"},
      {"an input cannot be read", {OsOp::Read, false, "MESSAGES.DAT", 2, false, EIO},
       "cannot pack '"},
      {"the disk runs full", {OsOp::Write, false, ".qwkzip.", 3, true, ENOSPC}, "no space left on device"},
      {"a write fails", {OsOp::Write, false, ".qwkzip.", 1, false, EIO}, "cannot write the archive"},
      {"the size cannot be put back", {OsOp::Seek, false, ".qwkzip.", 1, true, ESPIPE},
       "cannot write the archive"},
      {"the archive cannot be closed", {OsOp::Close, false, ".qwkzip.", 1, false, EIO},
       "cannot write the archive"},
      {"the rename fails", {OsOp::Rename, false, "OLD.QWK", 1, false, EACCES},
       "cannot rename the new archive to '"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    WriteFileBytes(tree / "out/OLD.QWK", "old packet");
    AddOsFault(c.Fault);
    Ended ended = RunInProcess({tree / "out/OLD.QWK", tree / "work/*.*"});
    EXPECT_EQ(ended.ExitCode, 1);
    EXPECT_EQ(ended.Err.rfind("qwkzip: ", 0), 0u) << ended.Err;
    EXPECT_NE(ended.Err.find(c.Reason), std::string::npos) << ended.Err;
    EXPECT_EQ(ReadFileBytes(tree / "out/OLD.QWK"), "old packet");
    EXPECT_EQ(Names(tree / "out"), std::vector<std::string>{"OLD.QWK"});
  }
  // Without a fault the same run replaces the old archive.
  Ended ended = RunInProcess({tree / "out/OLD.QWK", tree / "work/*.*"});
  EXPECT_EQ(ended.ExitCode, 0) << ended.Err;
  EXPECT_EQ(ReadFileBytes(tree / "out/OLD.QWK").substr(0, 2), "PK");
  EXPECT_EQ(Names(tree / "out"), std::vector<std::string>{"OLD.QWK"});
}

// No write may take the archive past 4 GiB: without zip64 its offsets
// would wrap. Shown on an archive that stands just below the limit.
TEST(QwkZipRun, AnArchiveThatWouldPassFourGibibytesIsRefused) {
  ScratchDir tree;
  ZipOutput out;
  ASSERT_TRUE(ZipCreate(out, tree / "A.ZIP"));
  ASSERT_TRUE(ZipBeginEntry(out, "MESSAGES.DAT", 0));
  out.Position = ZipLimitBytes - 1000;
  std::string deflated(200000, '\0');
  bool put = ZipPutDeflated(out, reinterpret_cast<const unsigned char*>(deflated.data()), deflated.size());
  EXPECT_FALSE(put && ZipEndEntry(out, 1, 0) && ZipFinish(out));
  EXPECT_TRUE(out.TooLarge);
  EXPECT_NE(ZipFailureReason(out).find("4 GiB"), std::string::npos) << ZipFailureReason(out);
  ZipAbandon(out);
}
