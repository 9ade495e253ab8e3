#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/console_text.h"
#include "console/message_box.h"
#include "console/screen.h"
#include "terminal/keyboard.h"
#include "os/std_streams.h"
#include "base/run_end.h"
#include "io/memory_block.h"
#include "support/stepping_clock.h"
#include "support/console_reset.h"

namespace {
const Cell& At(int column, int row) { return Screen.Cells[(column - 1) + 80 * (row - 1)]; }

std::string Errors;
void CaptureErrors(std::string_view text) { Errors += text; }

// What the screen showed while the box waited (taken at the first sleep).
struct MidWait {
  bool Seen = false;
  Cell Cells[ScreenCells];
  bool CursorVisible = true;
} Mid;
void TakeMidWait() {
  if (Mid.Seen) return;
  Mid.Seen = true;
  std::memcpy(Mid.Cells, Screen.Cells, sizeof Screen.Cells);
  Mid.CursorVisible = CursorVisible();
}
const Cell& MidAt(int column, int row) { return Mid.Cells[(column - 1) + 80 * (row - 1)]; }

struct MessageBox : ::testing::Test {
  void SetUp() override {
    ResetConsoleState();
    ResetKeyboardForTests();
    UseSteppingClock(12 * 3600000);
    Mid = MidWait{};
    Errors.clear();
    PlainErrorSink = CaptureErrors;
    TextDriver.Mode = ConsoleMode::Terminal;
    // A main screen to draw over.
    Screen.Attr = 0x17;
    ClearScreen();
    DrawFrame(1, 1, 80, 25, 2);
    WriteAt(3, 20, 0x1E, "information line under the box");
    SetConsoleWindow(1, 1, 80, 25);
    GotoXY(1, 25);
  }
  void TearDown() override {
    UseSystemClock();
    ResetKeyboardForTests();
    TextDriver.Mode = ConsoleMode::Plain;
    PlainErrorSink = WritePlainStderr;
    ResetConsoleState();
  }
};
}  // namespace

TEST_F(MessageBox, BoxShowsDuringTheWaitAndTheDisplayComesBack) {
  Cell before[ScreenCells];
  std::memcpy(before, Screen.Cells, sizeof before);
  std::size_t held = MemoryBytesHeld();
  TestClock.OnSleep = TakeMidWait;
  std::string text = "Unable to open CFG file: /home/bbs/zt/homebbs.CFG";  // 49 characters

  ShowMessage(text);

  ASSERT_TRUE(Mid.Seen);
  EXPECT_FALSE(Mid.CursorVisible);
  EXPECT_EQ(MidAt(4, 17).Char, 0xC9);
  EXPECT_EQ(MidAt(77, 17).Char, 0xBB);
  EXPECT_EQ(MidAt(4, 23).Char, 0xC8);
  EXPECT_EQ(MidAt(77, 23).Char, 0xBC);
  EXPECT_EQ(MidAt(40, 17).Char, 0xCD);
  EXPECT_EQ(MidAt(4, 20).Char, 0xBA);
  EXPECT_EQ(MidAt(4, 17).Attr, 0x4F);
  EXPECT_EQ(MidAt(30, 19).Char, ' ');  // the inside is blank in 0x4F
  EXPECT_EQ(MidAt(30, 19).Attr, 0x4F);
  // 72 - 49 = 23: 11 blanks before, 12 after, all in 0x4E.
  for (int x = 5; x <= 76; ++x) EXPECT_EQ(MidAt(x, 20).Attr, 0x4E) << x;
  std::string row20;
  for (int x = 5; x <= 76; ++x) row20 += static_cast<char>(MidAt(x, 20).Char);
  EXPECT_EQ(row20, std::string(11, ' ') + text + std::string(12, ' '));
  EXPECT_EQ(MidAt(3, 20).Char, 'i');  // what stands beside the box stays
  EXPECT_EQ(MidAt(3, 20).Attr, 0x1E);
  EXPECT_EQ(MidAt(40, 16).Attr, 0x17);

  // Five seconds, then everything as it was, the cursor at column 1, row 6.
  EXPECT_GE(TestClock.SleptMs, 5000);
  EXPECT_LE(TestClock.SleptMs, 5100);
  EXPECT_EQ(std::memcmp(before, Screen.Cells, sizeof before), 0);
  EXPECT_EQ(Screen.Attr, 0x17);
  EXPECT_TRUE(CursorVisible());
  EXPECT_EQ(TextDriver.CursorColumn, 1);
  EXPECT_EQ(TextDriver.CursorRow, 6);
  EXPECT_EQ(MemoryBytesHeld(), held);
}

TEST_F(MessageBox, CentringAndTheCutOfLongMessages) {
  // The text area is 72 columns wide, 5 to 76. A text of 62 characters leaves 10 blanks, 5 on each
  // side; one of 31, once its trailing blanks are dropped, leaves 41, split 20 and 21. Column 77
  // is the frame and column 78 is already outside the box.
  struct Case {
    std::string Text;
    std::string Row;  // columns 5 to 78 of row 20 while the box waits
  } cases[] = {
      {"Sorry, this portion of the program has not yet been completed!",
       std::string(5, ' ') + "Sorry, this portion of the program has not yet been completed!" + std::string(5, ' ') +
           "\xBA "},
      {"centred without trailing blanks   \t", std::string(20, ' ') + "centred without trailing blanks" +
                                                 std::string(21, ' ') + "\xBA "},
      // 74 characters and more keep the 72 columns inside the frame.
      {std::string(72, 'a') + "bcdef", std::string(72, 'a') + "\xBA "},
      {std::string(71, 'a') + "b", std::string(71, 'a') + "b\xBA "},
  };
  for (const Case& c : cases) {
    // Without this reset Seen would still be true from the previous case and the old picture would
    // be compared again.
    Mid = MidWait{};
    TestClock.OnSleep = TakeMidWait;
    ShowMessage(c.Text);
    ASSERT_TRUE(Mid.Seen);
    std::string row;
    for (int x = 5; x <= 78; ++x) row += static_cast<char>(MidAt(x, 20).Char);
    EXPECT_EQ(row, c.Row) << c.Text;
    EXPECT_EQ(MidAt(78, 20).Attr, 0x17) << c.Text;
  }
}

TEST_F(MessageBox, WaitingKeyEndsTheWaitAtOnceAndIsConsumed) {
  InjectKeyInputForTests("x");
  ShowMessage("Unable to create: CONTROL.DAT");
  EXPECT_LE(TestClock.SleptMs, 20);  // two time slices at most
  EXPECT_FALSE(KeyWaiting());
  EXPECT_EQ(At(40, 17).Char, ' ');  // the box is gone
  EXPECT_EQ(At(40, 17).Attr, 0x17);
}

TEST_F(MessageBox, ExtendedKeyGivingCodeZeroWaitsAgain) {
  // Ctrl-Left arrow: 0 then 115 gives 1; scan code 114 gives (114 + 142) mod 256 = 0.
  InjectKeyInputForTests(std::string("\0\x72", 2));
  EXPECT_EQ(WaitKeyOrTimeout(5000), 0);
  InjectKeyInputForTests(std::string("\0\x72", 2));
  ShowMessage("again");
  EXPECT_GE(TestClock.SleptMs, 5000);  // the key's 0 answer did not end the box
}

TEST_F(MessageBox, WaitEndsAtMidnight) {
  UseSteppingClock(86400000 - 1000);  // one second before midnight
  // Of the 5000 ms asked for only 1000 remain in the day, and the answer is 255 because no key
  // came.
  EXPECT_EQ(WaitKeyOrTimeout(5000), 255);
  EXPECT_GE(TestClock.SleptMs, 1000);
  EXPECT_LE(TestClock.SleptMs, 1100);
}

TEST_F(MessageBox, TimeOfDayFromTheClock) {
  // 13:07:09.450 is 47229 seconds and 450 ms, hence 47229450.
  UseSteppingClock(((13 * 60 + 7) * 60 + 9) * 1000 + 450);
  EXPECT_EQ(TimeOfDayMs(), 47229450);
  UseSteppingClock(86399990);
  EXPECT_EQ(TimeOfDayMs(), 86399990);
}

TEST_F(MessageBox, PlainModeWritesOneLineAndDoesNotWait) {
  TextDriver.Mode = ConsoleMode::Plain;
  std::string path = "/srv/news/" + std::string(80, 'd') + "/homebbs.LST";
  ShowMessage("Unable to open/read conflist file: " + path);
  EXPECT_EQ(Errors, "Unable to open/read conflist file: " + path + "\n");
  EXPECT_EQ(TestClock.Sleeps, 0);
  EXPECT_EQ(At(4, 17).Char, ' ');  // nothing drawn
  EXPECT_EQ(At(4, 17).Attr, 0x17);
}

// A stop in the middle of the wait (a signal, say) unwinds through the box:
// the saved screen goes with it.
TEST_F(MessageBox, AStopDuringTheWaitLetsTheSavedScreenGo) {
  std::size_t held = MemoryBytesHeld();
  TestClock.OnSleep = [] { EndRun(130); };
  int code = -1;
  try {
    ShowMessage("Stopped in the box");
  } catch (const RunEnded& e) {
    code = e.ExitCode;
  }
  EXPECT_EQ(code, 130);
  EXPECT_EQ(MemoryBytesHeld(), held);
}
