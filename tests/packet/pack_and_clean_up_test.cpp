#include <gtest/gtest.h>

#include <cerrno>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "console/console_text.h"
#include "console/program_window.h"
#include "console/screen.h"
#include "os/fault_seam.h"
#include "os/dos_file.h"
#include "os/std_streams.h"
#include "packet/control_dat.h"
#include "packet/message_file.h"
#include "packet/pack_and_clean_up.h"
#include "setup/config.h"
#include "setup/run_values.h"
#include "support/in_process_run.h"
#include "support/scratch.h"
#include "support/shell_run.h"
#include "support/console_reset.h"

namespace fs = std::filesystem;

namespace {

const std::string FakeArchiver = ZT_HELPER_DIR "/fake_archiver";

std::string Out, Err;
void CaptureOut(std::string_view text) { Out += text; }
void CaptureErr(std::string_view text) { Err += text; }

class PackAndCleanUpTest : public ::testing::Test {
 protected:
  ScratchDir Tree;
  // Declared after Tree because it is built from Tree's path. The relative names WORK and QWK used
  // below resolve inside the scratch tree only while that is the current directory.
  WorkingDirectory InTree{Tree.Path};
  std::string Log = Tree / "archiver.log";

  void SetUp() override {
    ResetConsoleState();
    Out.clear();
    Err.clear();
    PlainOutputSink = CaptureOut;
    PlainErrorSink = CaptureErr;
    fs::create_directory("WORK");
    fs::create_directory("QWK");
    Config = ConfigRecord{};
    Config.WorkDir = "WORK/";
    Config.OutputDir = "QWK/";
    Config.BbsId = "HOMEBBS";
    Config.ArchiverPath = FakeArchiver;
    MessagesPath = "WORK/MESSAGES.DAT";
    PacketFiles.ControlDatPath = "WORK/CONTROL.DAT";
    RunValues.IndexWanted = false;
    for (const char* name : {"MESSAGES.DAT", "CONTROL.DAT", "000.NDX", "PERSONAL.NDX", "005.ndx", "NOTES.TXT"})
      WriteFileBytes(std::string("WORK/") + name, "x");
    setenv("FAKE_ARCHIVER_LOG", Log.c_str(), 1);
    setenv("FAKE_ARCHIVER_MAKE", "1", 1);
    unsetenv("FAKE_ARCHIVER_EXIT");
    unsetenv("FAKE_ARCHIVER_KILLED");
  }
  void TearDown() override {
    PlainOutputSink = WritePlainStdout;
    PlainErrorSink = WritePlainStderr;
    ClearOsFaults();
    Config = ConfigRecord{};
    MessagesPath.clear();
    PacketFiles.ControlDatPath.clear();
    RunValues.IndexWanted = false;
    unsetenv("FAKE_ARCHIVER_LOG");
    unsetenv("FAKE_ARCHIVER_MAKE");
    unsetenv("FAKE_ARCHIVER_EXIT");
    unsetenv("FAKE_ARCHIVER_KILLED");
  }

  // The exit code, or -1 when the run went on.
  int Pack() { return ExitCodeOf(PackAndCleanUp); }

  // Directory iteration has no fixed order, so the names are sorted before they are compared.
  // Subdirectories are listed but not entered.
  std::vector<std::string> WorkFiles() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator("WORK")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

using Names = std::vector<std::string>;

}  // namespace

TEST_F(PackAndCleanUpTest, ArchiverGetsTheArchiveThenThePatternAndTheBoxShowsIt) {
  EXPECT_EQ(ArchiverArguments(), (std::vector<std::string>{"QWK/HOMEBBS.QWK", "WORK/*.*"}));
  EXPECT_EQ(Pack(), -1);
  EXPECT_EQ(ReadFileBytes(Log), "QWK/HOMEBBS.QWK\nWORK/*.*\n--\n");
  EXPECT_EQ(Out, "Exec: " + FakeArchiver + " QWK/HOMEBBS.QWK WORK/*.*\r\npacking\r\n");
  EXPECT_EQ(Err, "");
  EXPECT_TRUE(fs::exists("QWK/HOMEBBS.QWK"));
}

TEST_F(PackAndCleanUpTest, EachPathIsOneWholeArgument) {
  // Not cut to a DOS length, and a blank splits nothing: each line of the
  // log is one argument.
  for (const std::string& deep : {std::string(150, 'd') + "/", std::string("my packets/ two  blanks /")}) {
    SCOPED_TRACE(deep);
    fs::remove(Log);
    fs::create_directories("WORK/" + deep);
    Config.WorkDir = "WORK/" + deep;
    Config.OutputDir = "QWK/" + deep;
    fs::create_directories("QWK/" + deep);
    MessagesPath = Config.WorkDir.Str() + "MESSAGES.DAT";
    PacketFiles.ControlDatPath = Config.WorkDir.Str() + "CONTROL.DAT";
    WriteFileBytes(PacketFiles.ControlDatPath, "x");
    EXPECT_EQ(Pack(), -1);
    EXPECT_EQ(ReadFileBytes(Log), "QWK/" + deep + "HOMEBBS.QWK\nWORK/" + deep + "*.*\n--\n");
    EXPECT_TRUE(fs::exists("QWK/" + deep + "HOMEBBS.QWK"));
  }
}

TEST_F(PackAndCleanUpTest, DeletesTheWorkFilesAndTheIndexFilesOnlyWithIndex) {
  fs::create_directory("WORK/sub");
  WriteFileBytes("WORK/sub/001.NDX", "x");
  WriteFileBytes("002.NDX", "x");
  struct Case {
    bool Index;
    Names Left;
  } cases[] = {
      {false, {"000.NDX", "005.ndx", "NOTES.TXT", "PERSONAL.NDX", "sub"}},
      {true, {"NOTES.TXT", "sub"}},
  };
  for (const Case& c : cases) {
    for (const char* name : {"MESSAGES.DAT", "CONTROL.DAT", "000.NDX", "PERSONAL.NDX", "005.ndx"})
      WriteFileBytes(std::string("WORK/") + name, "x");
    RunValues.IndexWanted = c.Index;
    EXPECT_EQ(Pack(), -1) << c.Index;
    EXPECT_EQ(WorkFiles(), c.Left) << c.Index;
  }
  EXPECT_TRUE(fs::exists("WORK/sub/001.NDX"));
  EXPECT_TRUE(fs::exists("002.NDX"));
}

TEST_F(PackAndCleanUpTest, EmptyWorkDirCleansTheCurrentDirectoryOnly) {
  fs::current_path("WORK");
  Config.WorkDir = "";
  Config.OutputDir = "../QWK/";
  MessagesPath = "MESSAGES.DAT";
  PacketFiles.ControlDatPath = "CONTROL.DAT";
  RunValues.IndexWanted = true;
  WriteFileBytes("../003.NDX", "x");
  EXPECT_EQ(Pack(), -1);
  EXPECT_EQ(ReadFileBytes(Log), "../QWK/HOMEBBS.QWK\n*.*\n--\n");
  fs::current_path("..");
  EXPECT_EQ(WorkFiles(), Names{"NOTES.TXT"});
  EXPECT_TRUE(fs::exists("003.NDX"));
}

TEST_F(PackAndCleanUpTest, ControlDatThatCannotBeErasedStopsTheRunWithItsError) {
  struct Case {
    const char* What;
    bool Missing;
    int ExitCode;
  } cases[] = {{"missing", true, 2}, {"access denied", false, 5}};
  for (const Case& c : cases) {
    WriteFileBytes("WORK/MESSAGES.DAT", "x");
    if (c.Missing) {
      fs::remove("WORK/CONTROL.DAT");
    } else {
      WriteFileBytes("WORK/CONTROL.DAT", "x");
      AddOsFault({.Op = OsOp::Remove, .NamePart = "CONTROL.DAT", .Errno = EACCES});
    }
    RunValues.IndexWanted = true;
    Err.clear();
    EXPECT_EQ(Pack(), c.ExitCode) << c.What;
    EXPECT_EQ(Err.rfind("Runtime error " + std::to_string(c.ExitCode), 0), 0u) << Err;
    EXPECT_EQ(Err.find("Unable to create packet"), std::string::npos);
    EXPECT_FALSE(fs::exists("WORK/MESSAGES.DAT")) << c.What;
    EXPECT_EQ(fs::exists("WORK/CONTROL.DAT"), !c.Missing) << c.What;
    EXPECT_TRUE(fs::exists("WORK/000.NDX") && fs::exists("WORK/PERSONAL.NDX")) << c.What;
    ClearOsFaults();
  }
}

TEST_F(PackAndCleanUpTest, NoPacketEndsTheRunWithCodeOneAfterTheCleanUp) {
  struct Case {
    const char* What;
    std::string Archiver;
    const char* ExitCode;
    bool Makes;
    bool Killed;
    bool OldPacket;  // a packet of an earlier run stands in the output directory
    std::string Reason;
  } cases[] = {
      {"archiver fails", FakeArchiver, "3", true, false, false, FakeArchiver + " ended with exit code 3"},
      {"archiver killed", FakeArchiver, "0", true, true, false, FakeArchiver + " was ended by signal 15"},
      {"archiver makes nothing", FakeArchiver, "0", false, false, false, FakeArchiver + " made no archive"},
      {"archiver makes nothing new", FakeArchiver, "0", false, false, true, FakeArchiver + " made no new archive"},
      {"no archiver configured", "", "0", true, false, false, "no archiver is configured"},
      {"archiver missing", Tree / "no-zip", "0", true, false, false, "cannot start " + (Tree / "no-zip") + ": file not found"},
      {"archiver not executable", Tree / "QWK", "0", true, false, true, "cannot start " + (Tree / "QWK") + ": access denied"},
      {"/bin/true with an old packet", "/bin/true", "0", false, false, true, "/bin/true made no new archive"},
  };
  for (const Case& c : cases) {
    for (const char* name : {"MESSAGES.DAT", "CONTROL.DAT", "000.NDX", "PERSONAL.NDX", "005.ndx"})
      WriteFileBytes(std::string("WORK/") + name, "x");
    fs::remove("QWK/HOMEBBS.QWK");
    if (c.OldPacket) WriteFileBytes("QWK/HOMEBBS.QWK", "PK old");
    Config.ArchiverPath = c.Archiver;
    setenv("FAKE_ARCHIVER_EXIT", c.ExitCode, 1);
    if (c.Makes) {
      setenv("FAKE_ARCHIVER_MAKE", "1", 1);
    } else {
      unsetenv("FAKE_ARCHIVER_MAKE");
    }
    if (c.Killed) {
      setenv("FAKE_ARCHIVER_KILLED", "1", 1);
    } else {
      unsetenv("FAKE_ARCHIVER_KILLED");
    }
    RunValues.IndexWanted = true;
    Err.clear();
    EXPECT_EQ(Pack(), 1) << c.What;
    EXPECT_EQ(Err, "Unable to create packet: QWK/HOMEBBS.QWK: " + c.Reason + "\n") << c.What;
    EXPECT_EQ(WorkFiles(), Names{"NOTES.TXT"}) << c.What;
    if (c.OldPacket && !c.Makes) {
      EXPECT_EQ(ReadFileBytes("QWK/HOMEBBS.QWK"), "PK old") << c.What;
    }
  }
}

// A new archive counts, also in place of an old one: written over in place
// (same file, new contents) or renamed over it (another file).
TEST_F(PackAndCleanUpTest, ANewArchiveOverAnOldOneIsAPacket) {
  struct Case {
    const char* What;
    const char* Script;
  } cases[] = {
      {"written over in place", "#!/bin/sh\nprintf 'PK newer' > \"$1\"\n"},
      {"renamed over it", "#!/bin/sh\nprintf 'PK old' > \"$1.tmp\" && mv \"$1.tmp\" \"$1\"\n"},
  };
  for (const Case& c : cases) {
    WriteFileBytes("QWK/HOMEBBS.QWK", "PK old");
    WriteExecutable(Tree / "rewriter", c.Script);
    Config.ArchiverPath = Tree / "rewriter";
    for (const char* name : {"MESSAGES.DAT", "CONTROL.DAT"}) WriteFileBytes(std::string("WORK/") + name, "x");
    RunValues.IndexWanted = false;
    Err.clear();
    EXPECT_EQ(Pack(), -1) << c.What << Err;
    EXPECT_EQ(Err, "") << c.What;
  }
}
