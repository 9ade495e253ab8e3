#include <gtest/gtest.h>

#include <cstring>

#include "console/console_text.h"
#include "console/screen.h"
#include "console/screen_save.h"
#include "io/memory_block.h"
#include "support/console_reset.h"

namespace {
struct ScreenSaving : ::testing::Test {
  void SetUp() override { ResetConsoleState(); }
  void TearDown() override { ResetConsoleState(); }
};
}  // namespace

TEST_F(ScreenSaving, RestorePutsBackCellsAttributeWindowAndCursor) {
  Screen.Attr = 0x17;
  ClearScreen();
  WriteAt(3, 2, 0x2F, "title");
  SetConsoleWindow(10, 5, 60, 15);
  GotoXY(7, 3);
  std::size_t held_before = MemoryBytesHeld();
  Cell before[ScreenCells];
  std::memcpy(before, Screen.Cells, sizeof before);

  MemoryBlock save = nullptr;
  SaveScreen(save);
  ASSERT_NE(save, nullptr);
  // Whatever a window does in between, anywhere on the screen:
  WriteAt(1, 1, 0x4F, "corner");
  WriteAt(75, 25, 0x4F, "abcdef");
  Screen.Attr = 0x4F;
  SetConsoleWindow(1, 1, 80, 25);
  ClearScreen();
  HideCursor();

  RestoreScreen(save);
  EXPECT_EQ(save, nullptr);
  EXPECT_EQ(MemoryBytesHeld(), held_before);
  EXPECT_EQ(std::memcmp(before, Screen.Cells, sizeof before), 0);
  EXPECT_EQ(Screen.Attr, 0x17);
  EXPECT_EQ(TextDriver.Window.Left, 10);
  EXPECT_EQ(TextDriver.Window.Top, 5);
  EXPECT_EQ(TextDriver.Window.Right, 60);
  EXPECT_EQ(TextDriver.Window.Bottom, 15);
  EXPECT_EQ(WhereX(), 7);
  EXPECT_EQ(WhereY(), 3);
  EXPECT_EQ(TextDriver.CursorColumn, 16);
  EXPECT_EQ(TextDriver.CursorRow, 7);
}

TEST_F(ScreenSaving, BlockHoldsTheDocumentedLayout) {
  Screen.Attr = 0x1E;
  SetConsoleWindow(2, 3, 79, 24);
  GotoXY(4, 5);
  WriteAt(1, 1, 0x2F, "Z");
  MemoryBlock save = nullptr;
  SaveScreen(save);
  EXPECT_EQ(save[0], 'Z');
  EXPECT_EQ(save[1], 0x2F);
  const std::uint8_t* p = save + ScreenSaveCellBytes;
  EXPECT_EQ(p[0] | (p[1] << 8), TextDriver.TextModeRecord);
  EXPECT_EQ(p[2], 0x1E);
  EXPECT_EQ(p[3], 1);   // left column - 1
  EXPECT_EQ(p[4], 2);   // top row - 1
  EXPECT_EQ(p[5], 78);
  EXPECT_EQ(p[6], 23);
  EXPECT_EQ(p[7], 4);
  EXPECT_EQ(p[8], 5);
  RestoreScreen(save);
}

TEST_F(ScreenSaving, HiddenCursorComesBackWithTheStartupShape) {
  TextDriver.StartupCursorShape = 7 * 16 + 6;
  HideCursor();
  EXPECT_FALSE(CursorVisible());
  SetCursorShape(TextDriver.StartupCursorShape);
  EXPECT_TRUE(CursorVisible());
  EXPECT_EQ(TextDriver.CursorStartLine, 6);
  EXPECT_EQ(TextDriver.CursorEndLine, 7);
}
