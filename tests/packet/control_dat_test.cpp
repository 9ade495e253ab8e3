#include <gtest/gtest.h>

#include <cerrno>

#include <string>

#include "os/fault_seam.h"
#include "os/clock.h"
#include "os/dos_file.h"
#include "packet/control_dat.h"
#include "packet/message_file.h"
#include "setup/conference_table.h"
#include "setup/config.h"
#include "support/conversion_fixture.h"
#include "support/in_process_run.h"

namespace {
LocalTime Readings[2];
int ReadingsTaken = 0;
// Alternates between the two readings, while the counter runs on so that a test can check how
// often the clock was read.
LocalTime NextReading() { return Readings[ReadingsTaken++ % 2]; }

struct ControlDatTest : ::testing::Test {
  ScratchDir Scratch;
  std::string dir = Scratch.Path;
  void SetUp() override {
    ResetConversionState();
    Config.WorkDir = dir + "/";
    Config.BbsName = "Home BBS ";
    Config.BbsCity = "Springfield, IL";
    Config.BbsPhone = "555-1234";
    Config.BbsId = "HOMEBBS";
    Config.UserName = "John Doe";
    // Date read at 23:59:59.99 on 3 June, time read a moment later: each
    // line part has its own reading.
    Readings[0] = {1995, 6, 3, 23, 59, 59, 99};
    Readings[1] = {1995, 6, 4, 9, 5, 7, 0};
    ReadingsTaken = 0;
    Clock.Now = NextReading;
  }
  void TearDown() override {
    // Clock is global, so without this NextReading would stay installed after the test.
    UseSystemClock();
  }
  std::string Written() { return ReadFileBytes(dir + "/CONTROL.DAT"); }
};

std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}
}  // namespace

TEST_F(ControlDatTest, ConferenceZeroOnly) {
  WriteControlDat();
  EXPECT_EQ(Written(), Lines({"Home BBS ", "Springfield, IL", "555-1234", "SysOp, Sysop", "00000 ,HOMEBBS",
                              "06-03-1995, 09:05:07", "John Doe", "MENU", "0", "0", "0", "0", "electronic.mail"}));
  EXPECT_EQ(PacketFiles.ControlDatPath, dir + "/CONTROL.DAT");
  EXPECT_EQ(ReadingsTaken, 2);
}

TEST_F(ControlDatTest, ThreeConferencesEmptyCityAndReplacement) {
  // The old file is longer than the new one, so leftover bytes would show if it were not
  // truncated.
  WriteFileBytes(dir + "/CONTROL.DAT", std::string(5000, 'o'));
  for (const std::string& name : {std::string("comp.a"), std::string("comp.b"), std::string(70, 'c')})
    FindOrAddConference(name);
  Config.BbsCity = "";
  WriteControlDat();
  // An empty city still takes up a line, and the 70-character name is cut to 60.
  EXPECT_EQ(Written(), Lines({"Home BBS ", "", "555-1234", "SysOp, Sysop", "00000 ,HOMEBBS", "06-03-1995, 09:05:07",
                              "John Doe", "MENU", "0", "0", "3", "0", "electronic.mail", "1", "comp.a", "2", "comp.b",
                              "3", std::string(60, 'c')}));
}

TEST_F(ControlDatTest, TwoDigitsDateAndTimeTexts) {
  struct Case {
    int n;
    // Only the last two digits are kept: 123 gives "23".
    const char* text;
  } cases[] = {{0, "00"}, {7, "07"}, {10, "10"}, {99, "99"}, {123, "23"}};
  for (const Case& c : cases) EXPECT_EQ(TwoDigits(c.n).View(), c.text) << c.n;
  Readings[0] = {2031, 12, 31, 0, 0, 0, 0};
  Readings[1] = {2031, 1, 1, 0, 0, 0, 50};
  ReadingsTaken = 0;
  // DateText takes the first reading and TimeText the second, whose 50 hundredths are dropped.
  EXPECT_EQ(DateText().View(), "12-31-2031");
  EXPECT_EQ(TimeText().View(), "00:00:00");
}

TEST_F(ControlDatTest, CannotCreate) {
  Config.WorkDir = dir + "/missing/";
  EXPECT_EQ(ExitCodeOf(WriteControlDat), 1);
  EXPECT_EQ(CapturedFailureText, "Unable to create: " + dir + "/missing/CONTROL.DAT: path not found (DOS error 3)\n");
}

TEST_F(ControlDatTest, WriteAndCloseErrorsStopTheRun) {
  struct Case {
    OsFault fault;
    int exit_code;
    std::size_t lines_kept;
  } cases[] = {
      {{OsOp::Write, false, "CONTROL.DAT", 6, false, ENOSPC}, 101, 5},
      {{OsOp::Write, false, "CONTROL.DAT", 1, false, EACCES}, 5, 0},
      {{OsOp::Close, false, "CONTROL.DAT", 1, false, EIO}, 29, 13},
  };
  for (const Case& c : cases) {
    ClearOsFaults();
    AddOsFault(c.fault);
    CapturedFailureText.clear();
    EXPECT_EQ(ExitCodeOf(WriteControlDat), c.exit_code);
    EXPECT_EQ(CapturedFailureText.rfind("Runtime error " + std::to_string(c.exit_code), 0), 0u) << CapturedFailureText;
    std::string kept = Written();
    std::size_t lines = 0;
    for (std::size_t at = kept.find("\r\n"); at != std::string::npos; at = kept.find("\r\n", at + 2)) ++lines;
    EXPECT_EQ(lines, c.lines_kept) << c.exit_code;
  }
}
