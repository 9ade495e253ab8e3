#include <gtest/gtest.h>

#include <cerrno>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "os/fault_seam.h"
#include "os/clock.h"
#include "os/dos_file.h"
#include "io/file_ops.h"
#include "support/packet_fixture.h"

namespace {

class MdosioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFileOpsForTests();
    ClearOsFaults();
    ::unsetenv("RETRY_COUNT");
    WriteFileBytes(dir / "DATA.BIN", "0123456789");
  }
  void TearDown() override {
    ClearOsFaults();
    ::unsetenv("RETRY_COUNT");
    ResetFileOpsForTests();
  }
  void FailEveryOpen(int error) {
    OsFault f;
    f.Op = OsOp::Open;
    f.FromThenOn = true;
    f.Errno = error;
    AddOsFault(f);
  }

  ScratchDir dir;
  FailureCapture capture;
};

// A missing file is an ordinary answer: the caller gets -1 and the user sees nothing.
TEST_F(MdosioTest, MissingFileGivesNoLineAndNoPause) {
  EXPECT_EQ(FileOpen(dir / "NONE.DAT", 0), -1);
  EXPECT_TRUE(capture.Lines.empty());
  EXPECT_EQ(capture.Pauses, 0);
}

TEST_F(MdosioTest, MissingDirectoryReportsOnceWithoutRetry) {
  std::string name = dir / "nodir/MESSAGES.DAT";
  EXPECT_EQ(FileOpen(name, 2), -1);
  EXPECT_EQ(OsCallCount(OsOp::Open), 1);
  ASSERT_EQ(capture.Lines.size(), 1u);
  EXPECT_EQ(capture.Lines[0], " DOS error [DIR NOT FOUND] on file [" + name + "] during [OPEN]");
  EXPECT_EQ(capture.Pauses, 1);
  EXPECT_EQ(capture.PausedMs, 3000);
}

// Open and read keep trying on access denied as often as RETRY_COUNT says:
// one report line and one pause for every attempt.
TEST_F(MdosioTest, AccessDeniedRetriesAsRetryCountSays) {
  struct Case {
    const char* env;  // nullptr: unset
    int attempts;
  } cases[] = {{nullptr, 5}, {"1", 1}, {"3", 3}, {"", 5}, {"0", 5}, {"abc", 5}, {"$2", 2}, {"-4", 1}};
  std::string name = dir / "DATA.BIN";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env ? c.env : "unset");
    if (c.env) ::setenv("RETRY_COUNT", c.env, 1); else ::unsetenv("RETRY_COUNT");
    ReadRetryCount();

    ClearOsFaults();
    FailEveryOpen(EACCES);
    capture.Lines.clear();
    capture.Pauses = 0;
    EXPECT_EQ(FileOpen(name, 0), -1);
    EXPECT_EQ(OsCallCount(OsOp::Open), c.attempts);
    ASSERT_EQ(static_cast<int>(capture.Lines.size()), c.attempts);
    for (const std::string& line : capture.Lines)
      EXPECT_EQ(line, " DOS error [ACCESS DENIED] on file [" + name + "] during [OPEN]");
    EXPECT_EQ(capture.Pauses, c.attempts);
  }
}

TEST_F(MdosioTest, OpenSucceedsOnALaterAttempt) {
  AddOsFault({OsOp::Open, false, "", 1, false, EBUSY});
  int handle = FileOpen(dir / "DATA.BIN", 0);
  EXPECT_GE(handle, 0);
  ASSERT_EQ(capture.Lines.size(), 1u);
  EXPECT_NE(capture.Lines[0].find("[32]"), std::string::npos);
  FileClose(handle);
}

TEST_F(MdosioTest, BlankNameMakesNoCallAndNoReport) {
  for (const char* name : {"", "   ", " \t\r\n"}) {
    ClearOsFaults();
    EXPECT_EQ(FileOpen(name, 2), -1);
    EXPECT_EQ(FileCreate(name), -1);
    FileDelete(name);
    EXPECT_EQ(OsCallCount(), 0);
  }
  EXPECT_TRUE(capture.Lines.empty());
  EXPECT_EQ(capture.Pauses, 0);
}

TEST_F(MdosioTest, TrailingBlanksAreNotPartOfTheName) {
  std::string name = dir / "DATA.BIN";
  int handle = FileOpen(name + "  \t\x01", 0);
  ASSERT_GE(handle, 0);
  EXPECT_EQ(LastFileName, name);
  FileClose(handle);
  AddOsFault({OsOp::Create, false, "", 1, false, EMFILE});
  EXPECT_EQ(FileCreate(dir / "NEW.NDX  "), -1);
  ASSERT_EQ(capture.Lines.size(), 1u);
  EXPECT_EQ(capture.Lines[0], " DOS error [4] on file [" + (dir / "NEW.NDX") + "] during [CREAT]");
}

TEST_F(MdosioTest, ShortWriteIsSetWithoutReport) {
  int handle = FileCreate(dir / "OUT.BIN");
  ASSERT_GE(handle, 0);
  FileWrite(handle, "abcd", 4);
  EXPECT_FALSE(ShortWrite);
  AddOsFault({OsOp::Write, false, "", 1, false, ENOSPC});
  FileWrite(handle, "efgh", 4);
  EXPECT_TRUE(ShortWrite);
  EXPECT_TRUE(capture.Lines.empty());
  EXPECT_EQ(capture.Pauses, 0);
  // A failed write is reported and counts as short too.
  AddOsFault({OsOp::Write, false, "", 1, false, EACCES});
  FileWrite(handle, "ijkl", 4);
  EXPECT_TRUE(ShortWrite);
  ASSERT_EQ(capture.Lines.size(), 1u);
  EXPECT_EQ(capture.Lines[0], " DOS error [ACCESS DENIED] on file [" + (dir / "OUT.BIN") + "] during [WRITE]");
  FileClose(handle);
  EXPECT_EQ(ReadFileBytes(dir / "OUT.BIN"), "abcd");
}

TEST_F(MdosioTest, SeeksAndTheirReports) {
  int handle = FileOpen(dir / "DATA.BIN", 2);
  ASSERT_GE(handle, 0);
  FileSeek(handle, 0, DosFromEnd);
  EXPECT_EQ(FileLastPosition(), 10u);
  FileSeekRecord(handle, 3, 2, DosFromStart);
  EXPECT_EQ(FileLastPosition(), 6u);
  EXPECT_TRUE(capture.Lines.empty());
  AddOsFault({OsOp::Seek, false, "", 1, true, ESPIPE});
  FileSeek(handle, 0, DosFromStart);
  FileSeekRecord(handle, 1, 1, DosFromStart);
  ASSERT_EQ(capture.Lines.size(), 2u);
  EXPECT_NE(capture.Lines[0].find("[25] on file"), std::string::npos);
  EXPECT_NE(capture.Lines[0].find("during [LSEEK]"), std::string::npos);
  EXPECT_NE(capture.Lines[1].find("during [RSEEK]"), std::string::npos);
  EXPECT_EQ(capture.Pauses, 2);
  FileClose(handle);
}

// The trailing blank is cut, so the file goes. Deleting it again and closing handle -1 are both
// silent.
TEST_F(MdosioTest, DeleteRemovesQuietly) {
  FileDelete(dir / "DATA.BIN ");
  EXPECT_FALSE(std::filesystem::exists(dir / "DATA.BIN"));
  FileDelete(dir / "DATA.BIN");
  FileClose(-1);
  EXPECT_TRUE(capture.Lines.empty());
}

// Kept outside the test because the clock functions take no argument that could carry it. Lines
// must be set before the first sleep, which reads through it.
struct ClockLog {
  int Reads = 0;
  std::vector<int> Sleeps;
  // How many report lines existed as each sleep began; this shows that the line came first.
  std::vector<std::size_t> LinesAtSleep;
  const std::vector<std::string>* Lines = nullptr;
} Log;
LocalTime LoggedNow() {
  ++Log.Reads;
  return {1993, 5, 1, 12, 0, 0, 0};
}
std::int64_t LoggedMonotonic() {
  ++Log.Reads;
  return 0;
}
void LoggedSleep(int ms) {
  Log.Sleeps.push_back(ms);
  Log.LinesAtSleep.push_back(Log.Lines->size());
}

// The pause follows its line and is one sleep of 3,000 ms on the program's
// clock: it never polls the clock, so a test clock makes it instant.
TEST_F(MdosioTest, EachReportLineIsFollowedByOneSleepOnTheClock) {
  Log = {};
  Log.Lines = &capture.Lines;
  Clock = {LoggedNow, LoggedMonotonic, LoggedSleep};
  RetryCount = 2;
  FailEveryOpen(EACCES);
  EXPECT_EQ(FileOpen(dir / "DATA.BIN", 2), -1);
  AddOsFault({OsOp::Create, false, "", 1, false, EACCES});
  EXPECT_EQ(FileCreate(dir / "NEW.BIN"), -1);
  EXPECT_EQ(Log.Sleeps, (std::vector<int>{3000, 3000, 3000}));
  EXPECT_EQ(Log.LinesAtSleep, (std::vector<std::size_t>{1, 2, 3}));
  EXPECT_EQ(Log.Reads, 0);
}

TEST(MdosioNames, OperationNameTable) {
  struct Case {
    FileOperation op;
    const char* name;
  } cases[] = {{FileOpOpen, "OPEN"},   {FileOpCreate, "CREAT"},     {FileOpClose, "CLOSE"},
               {FileOpWrite, "WRITE"}, {FileOpSeekRecord, "RSEEK"}, {FileOpSeek, "LSEEK"}};
  static_assert(std::size(cases) == FileOperationCount);
  for (const Case& c : cases) EXPECT_STREQ(FileOperationNames[c.op], c.name) << c.name;
  EXPECT_EQ(FileErrorLine(2, "X", FileOpOpen), " DOS error [FILE NOT FOUND] on file [X] during [OPEN]");
  EXPECT_EQ(FileErrorLine(65535, "", FileOpWrite), " DOS error [65535] on file [] during [WRITE]");
}

TEST(RetryCount, NumberRules) {
  struct Case {
    const char* text;
    int count;
  } cases[] = {
      {nullptr, 5}, {"", 5},     {"abc", 5},    {"3 ", 5},   {"0", 5},     {"-0", 5},   {"1", 1},
      {"3", 3},     {"  7", 7},  {"+2", 2},     {"$A", 10},  {"$1f", 31},  {"$", 5},    {"$G", 5},
      {"+", 5},     {"12x", 5},  {"-3", 1},     {"-$10", 1}, {"40000", 32767}, {"$FFFF", 32767},
      {"32767", 32767}, {"99999999999999999999", 32767}, {"\t4", 5},
      {"--3", 5}, {"+-3", 5}, {"$-1", 5}, {"$+1", 5},
  };
  for (const Case& c : cases) EXPECT_EQ(RetryCountFrom(c.text), c.count) << (c.text ? c.text : "(unset)");
}

}  // namespace
