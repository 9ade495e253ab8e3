#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console_text.h"
#include "console/screen.h"
#include "support/console_reset.h"

namespace {
const Cell& At(int column, int row) { return Screen.Cells[(column - 1) + 80 * (row - 1)]; }

struct ScreenKit : ::testing::Test {
  void SetUp() override { ResetConsoleState(); }
  void TearDown() override {
    FillRectObserver = nullptr;
    ResetConsoleState();
  }
};

struct Rect {
  int Left, Top, Right, Bottom;
  // Needed for comparing whole vectors of rectangles in one expectation.
  bool operator==(const Rect&) const = default;
};
std::vector<Rect> Fills;
void RecordFill(int l, int t, int r, int b) { Fills.push_back({l, t, r, b}); }
}  // namespace

TEST_F(ScreenKit, WriteAtContinuesOnTheNextRowPastColumn80) {
  WriteAt(79, 10, 0x1E, "abcde");
  EXPECT_EQ(At(79, 10).Char, 'a');
  EXPECT_EQ(At(80, 10).Char, 'b');
  EXPECT_EQ(At(1, 11).Char, 'c');
  EXPECT_EQ(At(3, 11).Char, 'e');
  EXPECT_EQ(At(3, 11).Attr, 0x1E);
  EXPECT_EQ(At(4, 11).Char, ' ');
  EXPECT_EQ(At(78, 10).Char, ' ');
  EXPECT_EQ(TextDriver.CursorColumn, 1);  // WriteAt leaves the cursor and Screen.Attr alone
  EXPECT_EQ(Screen.Attr, 0x07);
}

// Texts are put into the cells 16 at a time, the last block overlapping the
// one before; every length around the block sizes, at places where the text
// runs on to the next row and where the screen's last cell cuts it.
TEST_F(ScreenKit, WriteAtPutsEachCharacterWithTheAttribute) {
  const std::size_t lengths[] = {1, 2, 7, 8, 15, 16, 17, 31, 32, 33, 47, 48, 49, 63, 64, 65, 78, 79, 80, 81, 160, 300};
  const struct {
    int Column, Row;
  } places[] = {{1, 1}, {2, 23}, {79, 10}, {40, 25}, {80, 25}, {1, 25}};
  for (const auto& place : places) {
    for (std::size_t length : lengths) {
      SCOPED_TRACE(std::to_string(place.Column) + "," + std::to_string(place.Row) + ": " + std::to_string(length));
      for (std::size_t i = 0; i < ScreenCells; ++i) Screen.Cells[i] = {static_cast<std::uint8_t>(i * 7), 0x01};
      std::string text;
      for (std::size_t i = 0; i < length; ++i) text += static_cast<char>(0x80 + i % 100);
      WriteAt(place.Column, place.Row, 0x5F, text);
      const std::size_t first = static_cast<std::size_t>(place.Column - 1 + 80 * (place.Row - 1));
      for (std::size_t i = 0; i < ScreenCells; ++i) {
        bool written = i >= first && i - first < length;
        std::uint8_t ch = written ? static_cast<std::uint8_t>(text[i - first]) : static_cast<std::uint8_t>(i * 7);
        ASSERT_EQ(Screen.Cells[i].Char, ch) << i;
        ASSERT_EQ(Screen.Cells[i].Attr, written ? 0x5F : 0x01) << i;
      }
    }
  }
}

TEST_F(ScreenKit, ProgressLineFillsColumns2To79AndLeavesTheFrame) {
  Screen.Attr = 0x17;
  DrawFrame(1, 1, 80, 25, 2);
  WriteAt(2, 23, 0x17, std::string(78, 'x'));
  EXPECT_EQ(At(1, 23).Char, 0xBA);
  EXPECT_EQ(At(80, 23).Char, 0xBA);
  for (int x = 2; x <= 79; ++x) EXPECT_EQ(At(x, 23).Char, 'x') << x;
  WriteAt(2, 23, 0x17, "");  // an empty text writes nothing
  EXPECT_EQ(At(2, 23).Char, 'x');
}

TEST_F(ScreenKit, OneRowFrameShowsTheOrderOfDrawing) {
  Screen.Attr = 0x4F;
  DrawFrame(10, 5, 14, 5, 1);
  EXPECT_EQ(At(10, 5).Char, 0xC0);  // bottom-left corner, drawn after top-left
  EXPECT_EQ(At(14, 5).Char, 0xBF);  // top-right corner, drawn last
  for (int x = 11; x <= 13; ++x) EXPECT_EQ(At(x, 5).Char, 0xC4) << x;
  EXPECT_EQ(At(12, 5).Attr, 0x4F);
}

TEST_F(ScreenKit, FrameStylesAndTheUntouchedInside) {
  struct Case {
    int Style;
    std::uint8_t TopLeft, Top, Left, BottomRight;
  } cases[] = {{1, 0xDA, 0xC4, 0xB3, 0xD9}, {2, 0xC9, 0xCD, 0xBA, 0xBC}, {3, 0xD5, 0xCD, 0xB3, 0xBE},
               {4, 0xCC, 0xCD, 0xBA, 0xBC}, {6, 0xDB, 0xDF, 0xDB, 0xDB}, {7, 0xDE, 0xDF, 0xDE, 0xDD},
               {10, 0xB2, 0xB2, 0xB2, 0xB2}};
  for (const Case& c : cases) {
    ResetConsoleState();
    WriteAt(3, 3, 0x07, "in");
    DrawFrame(2, 2, 6, 5, c.Style);
    EXPECT_EQ(At(2, 2).Char, c.TopLeft) << c.Style;
    EXPECT_EQ(At(4, 2).Char, c.Top) << c.Style;
    EXPECT_EQ(At(2, 4).Char, c.Left) << c.Style;
    EXPECT_EQ(At(6, 5).Char, c.BottomRight) << c.Style;
    EXPECT_EQ(At(3, 3).Char, 'i') << c.Style;
  }
  // Style 0 erases a border to blanks in Screen.Attr.
  Screen.Attr = 0x17;
  DrawFrame(2, 2, 6, 5, 0);
  EXPECT_EQ(At(2, 2).Char, ' ');
  EXPECT_EQ(At(6, 4).Char, ' ');
  EXPECT_EQ(At(6, 4).Attr, 0x17);
  EXPECT_EQ(At(3, 3).Char, 'i');
}

TEST_F(ScreenKit, FillAttrChangesOnlyColours) {
  WriteAt(5, 7, 0x17, "keep");
  FillAttr(4, 6, 10, 8, 0x2F);
  EXPECT_EQ(At(5, 7).Char, 'k');
  EXPECT_EQ(At(8, 7).Char, 'p');
  EXPECT_EQ(At(5, 7).Attr, 0x2F);
  EXPECT_EQ(At(4, 6).Attr, 0x2F);
  // Column 11 is the first one right of the filled area and keeps the attribute of the reset
  // screen.
  EXPECT_EQ(At(11, 7).Attr, 0x07);
  FillAttr(10, 8, 4, 6, 0x4F);  // left above right: untouched
  EXPECT_EQ(At(5, 7).Attr, 0x2F);
}

TEST_F(ScreenKit, ExplodeWindowFillsSixRectanglesEndingWithTheWhole) {
  struct Case {
    Rect Window;
    std::vector<Rect> Expected;
  } cases[] = {
      {{4, 17, 77, 23},
       {{34, 19, 47, 21}, {27, 19, 54, 21}, {20, 18, 61, 22}, {14, 17, 67, 23}, {7, 17, 74, 23}, {4, 17, 77, 23}}},
      {{1, 1, 80, 25},
       {{33, 11, 48, 15}, {26, 8, 55, 18}, {19, 6, 62, 20}, {11, 4, 70, 22}, {4, 2, 77, 24}, {1, 1, 80, 25}}},
  };
  for (const Case& c : cases) {
    ResetConsoleState();
    Fills.clear();
    FillRectObserver = RecordFill;
    WriteAt(1, 1, 0x07, std::string(2000, 'x'));
    Screen.Attr = 0x4F;
    ExplodeWindow(c.Window.Left, c.Window.Top, c.Window.Right, c.Window.Bottom);
    FillRectObserver = nullptr;
    EXPECT_EQ(Fills, c.Expected);
    EXPECT_EQ(At(c.Window.Left, c.Window.Top).Char, ' ');
    EXPECT_EQ(At(c.Window.Right, c.Window.Bottom).Attr, 0x4F);
    if (c.Window.Left > 1) {
      EXPECT_EQ(At(c.Window.Left - 1, c.Window.Top).Char, 'x');
    }
  }
}
