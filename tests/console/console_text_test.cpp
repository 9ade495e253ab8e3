#include <gtest/gtest.h>

#include <string>

#include "console/console_text.h"
#include "console/screen.h"
#include "os/std_streams.h"
#include "support/console_reset.h"

namespace {
const Cell& At(int column, int row) { return Screen.Cells[(column - 1) + 80 * (row - 1)]; }

std::string Captured;
void Capture(std::string_view text) { Captured += text; }

struct ConsoleText : ::testing::Test {
  void SetUp() override {
    ResetConsoleState();
    Captured.clear();
    PlainOutputSink = Capture;
    PlainErrorSink = Capture;
    TextDriver.Mode = ConsoleMode::Terminal;
  }
  void TearDown() override {
    TextDriver.Mode = ConsoleMode::Plain;
    PlainOutputSink = WritePlainStdout;
    PlainErrorSink = WritePlainStderr;
    ResetConsoleState();
  }
};
}  // namespace

TEST_F(ConsoleText, ScrollsOnlyInsideTheWindow) {
  WriteAt(1, 4, 0x07, "above");
  WriteAt(1, 8, 0x07, "below");
  SetConsoleWindow(3, 5, 10, 7);
  Screen.Attr = 0x1E;
  ConsoleWrite("one\r\ntwo\r\nthree\r\nfour");
  // Three rows: "one" scrolled away, the rest moved up; outside nothing moved.
  EXPECT_EQ(At(3, 5).Char, 't');
  EXPECT_EQ(At(4, 5).Char, 'w');
  EXPECT_EQ(At(3, 6).Char, 't');
  EXPECT_EQ(At(5, 6).Char, 'r');
  EXPECT_EQ(At(3, 7).Char, 'f');
  EXPECT_EQ(At(3, 7).Attr, 0x1E);
  EXPECT_EQ(At(10, 7).Attr, 0x1E);  // the new bottom row is blank in Screen.Attr
  EXPECT_EQ(At(1, 4).Char, 'a');
  EXPECT_EQ(At(1, 8).Char, 'b');
  EXPECT_EQ(At(2, 5).Char, ' ');
  EXPECT_EQ(WhereX(), 5);
  EXPECT_EQ(WhereY(), 3);
  EXPECT_TRUE(Captured.empty());  // a terminal shows it; nothing goes to the plain sink
}

TEST_F(ConsoleText, WrapsAtTheWindowsRightEdge) {
  SetConsoleWindow(5, 2, 8, 3);
  ConsoleWrite("abcdef");
  EXPECT_EQ(At(8, 2).Char, 'd');
  EXPECT_EQ(At(5, 3).Char, 'e');
  EXPECT_EQ(At(9, 2).Char, ' ');
}

TEST_F(ConsoleText, PlainModeSendsTextAndFailuresToTheirSinks) {
  TextDriver.Mode = ConsoleMode::Plain;
  ConsoleWrite("text\r\n");
  EXPECT_EQ(Captured, "text\r\n");
  EXPECT_EQ(At(1, 1).Char, 't');  // the screen is still kept in memory
}
