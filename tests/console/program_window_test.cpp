#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "console/console_text.h"
#include "console/program_window.h"
#include "console/screen.h"
#include "os/std_streams.h"
#include "io/memory_block.h"
#include "support/scratch.h"
#include "support/shell_run.h"
#include "support/console_reset.h"

namespace {

// The two literals are joined at compile time, so ZT_HELPER_DIR must be defined as a quoted
// string.
const std::string WindowProgram = ZT_HELPER_DIR "/window_program";

std::string RowText(const Cell* screen, int row, int left, int right) {
  std::string text;
  for (int x = left; x <= right; ++x) text += static_cast<char>(screen[(x - 1) + 80 * (row - 1)].Char);
  return text;
}

// What the screen held while the program waited: taken by the screen-changed
// hook as soon as the program's "waiting" line shows, which then lets the
// program go on by creating its release file.
struct MidRunPicture {
  std::string ReleaseFile;
  bool Taken = false;
  Cell Screen[ScreenCells];
  std::uint8_t Attr = 0;
  ConsoleWindowRect Window{};
};
MidRunPicture MidRun;

void TakePictureWhenWaiting() {
  if (MidRun.Taken) return;
  const ConsoleWindowRect& w = TextDriver.Window;
  for (int y = w.Top; y <= w.Bottom; ++y) {
    if (RowText(Screen.Cells, y, w.Left, w.Right).rfind("waiting ", 0) == 0) {
      MidRun.Taken = true;
      std::memcpy(MidRun.Screen, Screen.Cells, sizeof Screen.Cells);
      MidRun.Attr = Screen.Attr;
      MidRun.Window = TextDriver.Window;
      WriteFileBytes(MidRun.ReleaseFile, "go");
      return;
    }
  }
}

std::string PlainOut;
void CapturePlainOut(std::string_view text) { PlainOut += text; }

class ProgramWindow : public ::testing::Test {
 protected:
  ScratchDir Tree;
  Cell Before[ScreenCells];
  std::size_t HeldBefore = 0;  // what other tests of the process still hold

  void SetUp() override {
    ResetConsoleState();
    PlainOut.clear();
    PlainOutputSink = CapturePlainOut;
    MidRun = MidRunPicture{};
    MidRun.ReleaseFile = Tree / "release";
    ScreenChangedHook = TakePictureWhenWaiting;
    // A busy display with a narrowed window, to be found again afterwards.
    for (std::size_t i = 0; i < ScreenCells; ++i)
      Screen.Cells[i] = {static_cast<std::uint8_t>('A' + i % 26), static_cast<std::uint8_t>(0x10 + i % 7)};
    SetConsoleWindow(3, 2, 60, 22);
    GotoXY(4, 5);
    Screen.Attr = 0x2F;
    std::memcpy(Before, Screen.Cells, sizeof Before);
    HeldBefore = MemoryBytesHeld();
  }
  void TearDown() override {
    ScreenChangedHook = nullptr;
    PlainOutputSink = WritePlainStdout;
  }

  void ExpectDisplayAsBefore() {
    EXPECT_EQ(std::memcmp(Screen.Cells, Before, sizeof Before), 0);
    EXPECT_EQ(Screen.Attr, 0x2F);
    EXPECT_EQ(TextDriver.Window.Left, 3);
    EXPECT_EQ(TextDriver.Window.Top, 2);
    EXPECT_EQ(TextDriver.Window.Right, 60);
    EXPECT_EQ(TextDriver.Window.Bottom, 22);
    EXPECT_EQ(WhereX(), 4);
    EXPECT_EQ(WhereY(), 5);
    EXPECT_EQ(MemoryBytesHeld(), HeldBefore) << "the saved screen was not released";
  }

  // The box while the program ran: border rows and columns blank in 0x6F,
  // every cell of the box in 0x6F, nothing outside it changed.
  void ExpectBoxInPicture() {
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_TRUE(MidRun.Taken);
    EXPECT_EQ(MidRun.Attr, 0x6F);
    // The text window lies one cell inside the box on each side: 5 to 75 becomes 6 to 74, and 8 to
    // 20 becomes 9 to 19. That gives 69 columns and 11 rows.
    EXPECT_EQ(MidRun.Window.Left, 6);
    EXPECT_EQ(MidRun.Window.Top, 9);
    EXPECT_EQ(MidRun.Window.Right, 74);
    EXPECT_EQ(MidRun.Window.Bottom, 19);
    for (int y = 1; y <= 25; ++y) {
      for (int x = 1; x <= 80; ++x) {
        std::size_t i = (x - 1) + 80 * (y - 1);
        const Cell& c = MidRun.Screen[i];
        bool in_box = x >= 5 && x <= 75 && y >= 8 && y <= 20;
        bool border = in_box && (x == 5 || x == 75 || y == 8 || y == 20);
        if (!in_box) {
          EXPECT_TRUE(c.Char == Before[i].Char && c.Attr == Before[i].Attr) << x << "," << y;
        } else {
          EXPECT_EQ(c.Attr, 0x6F) << x << "," << y;
          if (border) {
            EXPECT_EQ(c.Char, ' ') << x << "," << y;
          }
        }
      }
    }
  }

  std::string TextAreaRow(int row) { return RowText(MidRun.Screen, row, 6, 74); }
};

// Pads to the width of the text area; a longer text would be cut, so callers pass at most 69
// characters.
std::string Padded(std::string text) {
  text.resize(69, ' ');
  return text;
}

}  // namespace

TEST_F(ProgramWindow, ShowsTheExecLineInFullAndTheProgramOutputInTheBox) {
  std::string wait = "wait=" + MidRun.ReleaseFile;
  std::string pad, command_line, exec;
  // A pad that keeps the last row of the "Exec: " line partly filled.
  for (std::size_t n = 140; exec.empty() || exec.size() % 69 == 0; ++n) {
    pad = "pad=" + std::string(n, 'x');
    command_line = "longest " + pad + " " + wait;
    exec = "Exec: " + WindowProgram + " " + command_line;
  }
  std::size_t longest = std::max({WindowProgram.size(), pad.size(), wait.size()});

  DosProgramOutcome ran = RunInWindow(5, 8, 75, 20, 0x6F, WindowProgram, {"longest", pad, wait});

  ExpectBoxInPicture();
  std::size_t exec_rows = (exec.size() + 68) / 69;
  ASSERT_LE(exec_rows + 2, 11u) << "the test's paths are too long for the box";
  int row = 9;
  for (std::size_t i = 0; i < exec.size(); i += 69, ++row) EXPECT_EQ(TextAreaRow(row), Padded(exec.substr(i, 69)));
  EXPECT_EQ(TextAreaRow(row++), Padded("longest=" + std::to_string(longest)));
  EXPECT_EQ(TextAreaRow(row++), Padded("waiting"));
  for (; row <= 19; ++row) EXPECT_EQ(TextAreaRow(row), Padded(""));
  EXPECT_EQ(ran.StartError, 0);
  EXPECT_EQ(ran.Status, 0);
  ExpectDisplayAsBefore();
  EXPECT_EQ(PlainOut.substr(0, exec.size() + 2), exec + "\r\n");
}

TEST_F(ProgramWindow, LongOutputScrollsTheTextAreaOnly) {
  DosProgramOutcome ran =
      RunInWindow(5, 8, 75, 20, 0x6F, WindowProgram, {"lines=15", "wait=" + MidRun.ReleaseFile, "exit=6"});

  ExpectBoxInPicture();
  // The "Exec: " line and the first lines have scrolled out of view.
  for (int row = 9; row <= 17; ++row) EXPECT_EQ(TextAreaRow(row), Padded("line " + std::to_string(row - 2)));
  EXPECT_EQ(TextAreaRow(18), Padded("waiting"));
  EXPECT_EQ(TextAreaRow(19), Padded(""));
  EXPECT_EQ(ran.StartError, 0);
  EXPECT_EQ(ran.Status, 6);
  ExpectDisplayAsBefore();
}

TEST_F(ProgramWindow, StartErrorRunsNothingAndLeavesTheDisplayAsBefore) {
  struct Case {
    std::string Path;
    int StartError;
  } cases[] = {{"", 2}, {(Tree / "no-such-program"), 2}, {(Tree / ""), 5}};
  for (const Case& c : cases) {
    DosProgramOutcome ran = RunInWindow(5, 8, 75, 20, 0x6F, c.Path, {"wait=" + MidRun.ReleaseFile});
    EXPECT_FALSE(MidRun.Taken) << c.Path;
    EXPECT_EQ(ran.StartError, c.StartError) << c.Path;
    EXPECT_EQ(ran.Status, c.StartError) << c.Path;
    ExpectDisplayAsBefore();
  }
}
