#include <gtest/gtest.h>

#include <string>

#include "console/screen.h"
#include "console/status_line.h"
#include "support/console_reset.h"

namespace {

// Row 23 from column 2 to 79 holds a blank, the text and blanks, in the
// status attribute; columns 1 and 80 and the rows around keep their cells.
TEST(StatusLine, FillsColumnsTwoTo79OfRow23) {
  const struct {
    std::size_t Length;
    std::size_t Shown;
  } cases[] = {{0, 0}, {1, 1}, {76, 76}, {77, 77}, {78, 77}, {300, 77}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Length);
    ResetConsoleState();
    for (Cell& cell : Screen.Cells) cell = {'#', 0x01};
    std::string text;
    for (std::size_t i = 0; i < c.Length; ++i) text += static_cast<char>('a' + i % 26);
    ShowStatusLine(text);
    std::string expected = " " + text.substr(0, c.Shown);
    expected.resize(StatusLineWidth, ' ');
    for (int row = 22; row <= 24; ++row) {
      for (int column = 1; column <= ScreenColumns; ++column) {
        const Cell& cell = Screen.Cells[(column - 1) + ScreenColumns * (row - 1)];
        bool status = row == 23 && column >= 2 && column <= 79;
        ASSERT_EQ(cell.Char, status ? expected[column - 2] : '#') << row << "," << column;
        ASSERT_EQ(cell.Attr, status ? StatusLineAttr : 0x01) << row << "," << column;
      }
    }
  }
  ResetConsoleState();
}

}  // namespace
