/*
 * Exercises the DOS-style open, create, read, write, seek and delete calls on real scratch files,
 * with faults injected in the system layer below them. A test adds a fault, makes the call, and
 * compares the result with the lines and pauses the capture collected. Retry count, last file name
 * and short-write flag are shared by all calls, so the fixture resets them before and after each
 * test. The last tests cover the clock used for pausing, the operation names and the text rules
 * for the retry count.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/clock.h"
#include "dos/dos_file.h"
#include "io/mdosio.h"
#include "support/packet_fixture.h"

namespace {

class MdosioTest : public ::testing::Test {
 protected:
  // Starts from known state: no faults, no RETRY_COUNT from outside, and ten bytes whose digits
  // match their offsets.
  void SetUp() override {
    ResetMdosioForTests();
    SysClearFaults();
    ::unsetenv("RETRY_COUNT");
    WriteFileBytes(dir / "DATA.BIN", "0123456789");
  }
  // Undoes what a test may have set, since faults, counts and environment belong to the whole
  // process.
  void TearDown() override {
    SysClearFaults();
    ::unsetenv("RETRY_COUNT");
    ResetMdosioForTests();
  }
  // Leaves the fault active for all later opens; the retry tests rely on no attempt getting
  // through.
  void FailEveryOpen(int error) {
    SysFault f;
    f.Op = SysOpKind::Open;
    f.FromThenOn = true;
    f.Error = error;
    SysAddFault(f);
  }

  ScratchDir dir;
  FailureCapture capture;
};

// Callers may probe for a file this way: -1 comes back without a message or a three-second wait.
TEST_F(MdosioTest, MissingFileGivesNoLineAndNoPause) {
  EXPECT_EQ(DosOpen(dir / "NONE.DAT", 0), -1);
  EXPECT_TRUE(capture.Lines.empty());
  EXPECT_EQ(capture.Pauses, 0);
}

TEST_F(MdosioTest, MissingDirectoryReportsOnceWithoutRetry) {
  std::string name = dir / "nodir/MESSAGES.DAT";
  EXPECT_EQ(DosOpen(name, 2), -1);
  // A missing directory can't be cured by waiting, so one call is made, with one line and one
  // pause of 3000 ms.
  EXPECT_EQ(SysCallCount(SysOpKind::Open), 1);
  ASSERT_EQ(capture.Lines.size(), 1u);
  EXPECT_EQ(capture.Lines[0], " DOS error [DIR NOT FOUND] on file [" + name + "] during [OPEN]");
  EXPECT_EQ(capture.Pauses, 1);
  EXPECT_EQ(capture.PausedMs, 3000);
}

// Open and read keep trying on access denied as often as RETRY_COUNT says:
// one report line and one pause for every attempt.
TEST_F(MdosioTest, AccessDeniedRetriesAsRetryCountSays) {
  // With "3", three opens fail, giving three lines and three pauses; with "abc" or "0" the default
  // of 5 applies, and "-4" still makes one attempt.
  struct Case {
    const char* env;  // nullptr: unset
    int attempts;
  } cases[] = {{nullptr, 5}, {"1", 1}, {"3", 3}, {"", 5}, {"0", 5}, {"abc", 5}, {"$2", 2}, {"-4", 1}};
  std::string name = dir / "DATA.BIN";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env ? c.env : "unset");
    if (c.env) ::setenv("RETRY_COUNT", c.env, 1); else ::unsetenv("RETRY_COUNT");
    // Loads the count from the environment just changed; the calls below depend on it.
    ReadRetryCount();

    // Call counts restart here, which keeps the opens of earlier rounds out of this round's total.
    SysClearFaults();
    FailEveryOpen(DosAccessDenied);
    // The capture lives for the whole test, so its lines and pauses are emptied before each half
    // of a round.
    capture.Lines.clear();
    capture.Pauses = 0;
    EXPECT_EQ(DosOpen(name, 0), -1);
    EXPECT_EQ(SysCallCount(SysOpKind::Open), c.attempts);
    ASSERT_EQ(static_cast<int>(capture.Lines.size()), c.attempts);
    for (const std::string& line : capture.Lines)
      EXPECT_EQ(line, " DOS error [ACCESS DENIED] on file [" + name + "] during [OPEN]");
    EXPECT_EQ(capture.Pauses, c.attempts);

    // Without this the open would still be denied and there would be no handle to read from.
    SysClearFaults();
    int handle = DosOpen(name, 0);
    ASSERT_GE(handle, 0);
    SysAddFault({SysOpKind::Read, false, "", 1, true, DosAccessDenied});
    capture.Lines.clear();
    capture.Pauses = 0;
    char buffer[4];
    EXPECT_EQ(DosRead(handle, buffer, 4), -1);
    EXPECT_EQ(SysCallCount(SysOpKind::Read), c.attempts);
    ASSERT_EQ(static_cast<int>(capture.Lines.size()), c.attempts);
    for (const std::string& line : capture.Lines)
      EXPECT_EQ(line, " DOS error [ACCESS DENIED] on file [" + name + "] during [READ]");
    EXPECT_EQ(capture.Pauses, c.attempts);
    // Each round opens its own handle and has to give it back.
    DosClose(handle);
  }
}

// One failing attempt followed by a good one: the caller gets a handle, and the single line is the
// only trace of the failure.
TEST_F(MdosioTest, OpenSucceedsOnALaterAttempt) {
  SysAddFault({SysOpKind::Open, false, "", 1, false, DosSharingViolation});
  int handle = DosOpen(dir / "DATA.BIN", 0);
  EXPECT_GE(handle, 0);
  ASSERT_EQ(capture.Lines.size(), 1u);
  EXPECT_NE(capture.Lines[0].find("[32]"), std::string::npos);
  DosClose(handle);
}

// Names that are empty after cutting never reach the system layer; the total over all operations
// stays 0.
TEST_F(MdosioTest, BlankNameMakesNoCallAndNoReport) {
  for (const char* name : {"", "   ", " \t\r\n"}) {
    SysClearFaults();
    EXPECT_EQ(DosOpen(name, 2), -1);
    EXPECT_EQ(DosCreate(name), -1);
    DosDelete(name);
    EXPECT_EQ(SysCallCount(), 0);
  }
  EXPECT_TRUE(capture.Lines.empty());
  EXPECT_EQ(capture.Pauses, 0);
}

TEST_F(MdosioTest, TrailingBlanksAreNotPartOfTheName) {
  std::string name = dir / "DATA.BIN";
  int handle = DosOpen(name + "  \t\x01", 0);
  ASSERT_GE(handle, 0);
  // The remembered name is the cut one, so later read and write reports show it without the
  // blanks.
  EXPECT_EQ(LastFileName, name);
  DosClose(handle);
  // Create gives up after this single fault, although another attempt would have succeeded. Code 4
  // is shown as a number.
  SysAddFault({SysOpKind::Create, false, "", 1, false, DosTooManyOpenFiles});
  EXPECT_EQ(DosCreate(dir / "NEW.NDX  "), -1);
  ASSERT_EQ(capture.Lines.size(), 1u);
  EXPECT_EQ(capture.Lines[0], " DOS error [4] on file [" + (dir / "NEW.NDX") + "] during [CREAT]");
}

TEST_F(MdosioTest, ShortWriteIsSetWithoutReport) {
  int handle = DosCreate(dir / "OUT.BIN");
  ASSERT_GE(handle, 0);
  DosWrite(handle, "abcd", 4);
  EXPECT_FALSE(ShortWrite);
  // A full disk is not treated as an error: no line, no pause, just the flag, which the caller has
  // to check after writing.
  SysAddFault({SysOpKind::Write, false, "", 1, false, DosDiskFull});
  DosWrite(handle, "efgh", 4);
  EXPECT_TRUE(ShortWrite);
  EXPECT_TRUE(capture.Lines.empty());
  EXPECT_EQ(capture.Pauses, 0);
  // A failed write is reported and counts as short too.
  SysAddFault({SysOpKind::Write, false, "", 1, false, DosAccessDenied});
  DosWrite(handle, "ijkl", 4);
  EXPECT_TRUE(ShortWrite);
  ASSERT_EQ(capture.Lines.size(), 1u);
  EXPECT_EQ(capture.Lines[0], " DOS error [ACCESS DENIED] on file [" + (dir / "OUT.BIN") + "] during [WRITE]");
  DosClose(handle);
  // Only the first write reached the file; the full disk and the denied write added nothing.
  EXPECT_EQ(ReadFileBytes(dir / "OUT.BIN"), "abcd");
}

TEST_F(MdosioTest, ReadRetriesOnlyAccessDeniedAndNamesTheLastFileName) {
  // Sets the count directly, without the environment, so three denied reads make three lines.
  RetryCount = 3;
  int handle = DosOpen(dir / "DATA.BIN", 0);
  ASSERT_GE(handle, 0);
  char buffer[16] = {};
  EXPECT_EQ(DosRead(handle, buffer, 4), 4);
  // A later name by name is what the report shows, not the file being read.
  DosDelete(dir / "OTHER.BIN");
  SysAddFault({SysOpKind::Read, false, "", 1, true, DosAccessDenied});
  EXPECT_EQ(DosRead(handle, buffer, 4), -1);
  ASSERT_EQ(capture.Lines.size(), 3u);
  EXPECT_EQ(capture.Lines[2], " DOS error [ACCESS DENIED] on file [" + (dir / "OTHER.BIN") + "] during [READ]");
  SysClearFaults();
  capture.Lines.clear();
  // A lasting fault with another code gives one line, which shows that reads repeat on access
  // denied but not on this.
  SysAddFault({SysOpKind::Read, false, "", 1, true, DosReadFault});
  EXPECT_EQ(DosRead(handle, buffer, 4), -1);
  EXPECT_EQ(capture.Lines.size(), 1u);
  SysClearFaults();
  // Continues at offset 4, because failed reads leave the position alone: 6 bytes remain, then 0
  // marks the end.
  EXPECT_EQ(DosRead(handle, buffer, 16), 6);
  EXPECT_EQ(DosRead(handle, buffer, 16), 0);
  DosClose(handle);
}

TEST_F(MdosioTest, SeeksAndTheirReports) {
  int handle = DosOpen(dir / "DATA.BIN", 2);
  ASSERT_GE(handle, 0);
  // Origin 2 counts from the end, so offset 0 lands at 10, the file's size. Origin 0, used below,
  // counts from the start.
  DosSeek(handle, 0, 2);
  EXPECT_EQ(DosLastPosition(), 10u);
  // 3 times 2 gives offset 6, where the file holds '6'.
  DosSeekRecord(handle, 3, 2, 0);
  EXPECT_EQ(DosLastPosition(), 6u);
  char c = 0;
  EXPECT_EQ(DosRead(handle, &c, 1), 1);
  EXPECT_EQ(c, '6');
  EXPECT_TRUE(capture.Lines.empty());
  // Both seeks meet this fault and report once each, without a retry; the operation name shows
  // which call failed.
  SysAddFault({SysOpKind::Seek, false, "", 1, true, DosSeekError});
  DosSeek(handle, 0, 0);
  DosSeekRecord(handle, 1, 1, 0);
  ASSERT_EQ(capture.Lines.size(), 2u);
  EXPECT_NE(capture.Lines[0].find("[25] on file"), std::string::npos);
  EXPECT_NE(capture.Lines[0].find("during [LSEEK]"), std::string::npos);
  EXPECT_NE(capture.Lines[1].find("during [RSEEK]"), std::string::npos);
  EXPECT_EQ(capture.Pauses, 2);
  DosClose(handle);
}

// Deleting a file that is already gone and closing an invalid handle must not disturb the user
// with a report.
TEST_F(MdosioTest, DeleteRemovesQuietly) {
  DosDelete(dir / "DATA.BIN ");
  EXPECT_FALSE(std::filesystem::exists(dir / "DATA.BIN"));
  DosDelete(dir / "DATA.BIN");
  DosClose(-1);
  EXPECT_TRUE(capture.Lines.empty());
}

// Shared by the three clock functions below, which have no other way to reach the test's data.
struct ClockLog {
  int Reads = 0;
  std::vector<int> Sleeps;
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
// Records the line count at the moment of sleeping instead of waiting, so the order can be checked
// afterwards.
void LoggedSleep(int ms) {
  Log.Sleeps.push_back(ms);
  Log.LinesAtSleep.push_back(Log.Lines->size());
}

// The pause follows its line and is one sleep of 3,000 ms on the program's
// clock: it never polls the clock, so a test clock makes it instant.
TEST_F(MdosioTest, EachReportLineIsFollowedByOneSleepOnTheClock) {
  Log = {};
  // Has to be set before the first failing call, because the sleep function follows this pointer.
  Log.Lines = &capture.Lines;
  Clock = {LoggedNow, LoggedMonotonic, LoggedSleep};
  RetryCount = 2;
  FailEveryOpen(DosAccessDenied);
  EXPECT_EQ(DosOpen(dir / "DATA.BIN", 2), -1);
  // The open fault remains but doesn't affect create. Create is denied once and not repeated,
  // giving the third sleep after two from open.
  SysAddFault({SysOpKind::Create, false, "", 1, false, DosAccessDenied});
  EXPECT_EQ(DosCreate(dir / "NEW.BIN"), -1);
  EXPECT_EQ(Log.Sleeps, (std::vector<int>{3000, 3000, 3000}));
  // The first sleep saw 1 line, the second 2, the third 3: each line was out before its pause
  // began.
  EXPECT_EQ(Log.LinesAtSleep, (std::vector<std::size_t>{1, 2, 3}));
  EXPECT_EQ(Log.Reads, 0);
}

TEST(MdosioNames, OperationNameTable) {
  // The position in this list is the operation's number, so a new or moved operation must change
  // the list and the loop's limit together.
  const char* expected[] = {"OPEN", "CREAT", "CLOSE", "TIMES", "READ", "WRITE", "RSEEK", "LSEEK", "LOCK", "UNLCK"};
  for (int i = 0; i < 10; ++i) EXPECT_STREQ(DosOperationNames[i], expected[i]);
  EXPECT_EQ(DosErrorLine(2, "X", DosOpOpen), " DOS error [FILE NOT FOUND] on file [X] during [OPEN]");
  EXPECT_EQ(DosErrorLine(65535, "", DosOpRead), " DOS error [65535] on file [] during [READ]");
}

// The whole text must be a number: "12x" and "3 " fall back to 5, while leading spaces are allowed
// and a tab is not. "$A" is hexadecimal 10, "-$10" is negative and becomes 1, and "$FFFF", or
// 65535, is held at 32767.
TEST(RetryCount, NumberRules) {
  struct Case {
    const char* text;
    int count;
  } cases[] = {
      {nullptr, 5}, {"", 5},     {"abc", 5},    {"3 ", 5},   {"0", 5},     {"-0", 5},   {"1", 1},
      {"3", 3},     {"  7", 7},  {"+2", 2},     {"$A", 10},  {"$1f", 31},  {"$", 5},    {"$G", 5},
      {"+", 5},     {"12x", 5},  {"-3", 1},     {"-$10", 1}, {"40000", 32767}, {"$FFFF", 32767},
      {"32767", 32767}, {"99999999999999999999", 32767}, {"\t4", 5},
  };
  for (const Case& c : cases) EXPECT_EQ(RetryCountFrom(c.text), c.count) << (c.text ? c.text : "(unset)");
}

}  // namespace
