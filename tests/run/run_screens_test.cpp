#include <gtest/gtest.h>

#include <string>

#include "base/run_end.h"
#include "console/console_text.h"
#include "console/screen.h"
#include "run/run_screens.h"
#include "setup/run_values.h"
#include "support/in_process_run.h"
#include "support/run_fixture.h"
#include "support/scratch.h"

namespace {

std::uint8_t AttrAt(int column, int row) { return Screen.Cells[(column - 1) + 80 * (row - 1)].Attr; }
std::uint8_t CharAt(int column, int row) { return Screen.Cells[(column - 1) + 80 * (row - 1)].Char; }

// Every cell of columns from..to of the row has the attribute.
void ExpectRowAttr(int row, int from, int to, std::uint8_t attr) {
  for (int x = from; x <= to; ++x) EXPECT_EQ(AttrAt(x, row), attr) << "column " << x << " row " << row;
}

// Checks the frame in columns 1 and 80 and rows 1 and 25, the two title rows and the empty row 4.
// It is called after the later text has been drawn, so it also shows that this text left them
// alone.
void ExpectInitialScreen() {
  struct Corner {
    int Column, Row;
    std::uint8_t Char;
  } corners[] = {{1, 1, 0xC9}, {80, 1, 0xBB}, {1, 25, 0xC8}, {80, 25, 0xBC}};
  for (const Corner& c : corners) {
    EXPECT_EQ(CharAt(c.Column, c.Row), c.Char) << c.Column << "," << c.Row;
    EXPECT_EQ(AttrAt(c.Column, c.Row), 0x17);
  }
  for (int x = 2; x <= 79; ++x) {
    EXPECT_EQ(CharAt(x, 1), 0xCD);
    EXPECT_EQ(CharAt(x, 25), 0xCD);
  }
  for (int y = 2; y <= 24; ++y) {
    EXPECT_EQ(CharAt(1, y), 0xBA);
    EXPECT_EQ(CharAt(80, y), 0xBA);
    EXPECT_EQ(AttrAt(1, y), 0x17);
    EXPECT_EQ(AttrAt(80, y), 0x17);
  }
  ExpectRowAttr(2, 2, 79, 0x2F);
  ExpectRowAttr(3, 2, 79, 0x2F);
  EXPECT_EQ(ScreenChars(2, 2, 1), " ");
  EXPECT_EQ(ScreenChars(3, 2, static_cast<int>(TitleLine.size())), TitleLine);
  EXPECT_EQ(ScreenChars(3, 3, static_cast<int>(SecondTitleLine.size())), SecondTitleLine);
  // The text starts in column 3 and the frame stands in column 80, which leaves columns 3 to 79,
  // or 77 cells.
  EXPECT_LE(SecondTitleLine.size(), 77u) << "the second title line stays inside the frame";
  EXPECT_EQ(ScreenChars(2, 4, 78), std::string(78, ' '));
  ExpectRowAttr(4, 2, 79, 0x17);
}

TEST(RunScreens, UsageOverTheInitialScreen) {
  ScratchDir dir;
  InProcessResult r = RunSequenceInProcess(dir / "zt", {"HOMEBBS"});
  ASSERT_EQ(r.ExitCode, 1);
  ExpectInitialScreen();
  struct Line {
    int Row;
    std::string Text;
  } lines[] = {
      {5, "Usage: ZT config_file in/out /index"},
      {7, "Examples:"},
      {9, "   Convert articles to QWK:    ZT HOMEBBS /in /index"},
      {10, "   Convert REP to articles:    ZT HOMEBBS /out"},
  };
  for (const Line& l : lines) {
    SCOPED_TRACE(l.Row);
    int n = static_cast<int>(l.Text.size());
    EXPECT_EQ(ScreenChars(3, l.Row, n), l.Text);
    ExpectRowAttr(l.Row, 3, 2 + n, 0x1E);
    EXPECT_EQ(AttrAt(3 + n, l.Row), 0x17);
    EXPECT_EQ(ScreenChars(3 + n, l.Row, 77 - n), std::string(77 - n, ' '));
  }
  EXPECT_EQ(ScreenChars(2, 6, 78), std::string(78, ' '));
  EXPECT_EQ(ScreenChars(2, 8, 78), std::string(78, ' '));
  EXPECT_EQ(TextDriver.CursorColumn, 1);
  EXPECT_EQ(TextDriver.CursorRow, 22);
  // What a terminal run repeats on standard error: the usage line itself.
  EXPECT_EQ(RunEndMessage, "Usage: ZT config_file in/out /index");
}

TEST(RunScreens, InformationPanelAndNoticeBox) {
  ScratchDir dir;
  WriteExampleSetup(dir.Path, "HOMEBBS.CFG");
  WriteFileBytes(dir / "HOMEBBS.LST", "comp.a\r\nrec.b\r\n");
  InProcessResult r = RunSequenceInProcess(dir / "zt", {"HOMEBBS", "/in"});
  ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
  ExpectInitialScreen();

  for (int row : {5, 6, 7, 10, 11, 12, 13}) {
    SCOPED_TRACE(row);
    EXPECT_NE(CharAt(3, row), ' ');
    EXPECT_EQ(AttrAt(3, row), 0x1E);
    EXPECT_EQ(CharAt(80, row), 0xBA) << "the line stays inside the frame";
  }
  for (int row : {8, 9}) EXPECT_EQ(ScreenChars(2, row, 78), std::string(78, ' '));
  auto row_text = [](int row) { return ScreenChars(3, row, 77); };
  EXPECT_NE(row_text(6).find(RunValues.ConfigPath), std::string::npos) << row_text(6);
  EXPECT_NE(row_text(7).find(RunValues.ListPath), std::string::npos) << row_text(7);
  EXPECT_NE(row_text(7).find("2 newsgroups"), std::string::npos) << row_text(7);
  EXPECT_NE(row_text(10).find(dir / "spool/"), std::string::npos) << row_text(10);
  EXPECT_NE(row_text(11).find(dir / "work/"), std::string::npos) << row_text(11);
  EXPECT_NE(row_text(12).find(dir / "qwk/"), std::string::npos) << row_text(12);
  EXPECT_NE(row_text(13).find("Jane Reader"), std::string::npos) << row_text(13);

  EXPECT_EQ(ScreenChars(2, 14, 78), std::string(78, '\xDC'));
  ExpectRowAttr(14, 2, 79, 0x17);
  EXPECT_NE(ScreenChars(2, 15, 78), std::string(78, ' '));
  ExpectRowAttr(15, 2, 79, 0x7B);
  for (int row = 16; row <= 21; ++row) {
    SCOPED_TRACE(row);
    ExpectRowAttr(row, 2, 79, 0x70);
    EXPECT_NE(ScreenChars(2, row, 78), std::string(78, ' '));
  }
  EXPECT_EQ(ScreenChars(2, 22, 78), std::string(78, '\xDF'));
  ExpectRowAttr(22, 2, 79, 0x17);
  for (int row = 14; row <= 22; ++row) EXPECT_EQ(CharAt(1, row), 0xBA) << "the frame stays, row " << row;
  EXPECT_EQ(TextDriver.CursorColumn, 1);
  EXPECT_EQ(TextDriver.CursorRow, 25);
}

TEST(RunScreens, LongPathsKeepTheirEndAndStayInsideTheFrame) {
  ScratchDir dir;
  std::string deep = "program-directory-with-a-rather-long-name/and-another-level-below-it";
  WriteExampleSetup(dir / deep, "HOMEBBS.CFG");
  InProcessResult r = RunSequenceInProcess(dir / (deep + "/zt"), {"HOMEBBS", "/out"});
  ASSERT_EQ(r.ExitCode, 0);
  ASSERT_GT(RunValues.ConfigPath.size(), 77u);
  std::string line = ScreenChars(3, 6, 77);
  EXPECT_EQ(line.substr(0, 21), "Configuration:    ...") << line;
  std::string tail = "another-level-below-it/HOMEBBS.CFG";
  EXPECT_EQ(line.substr(77 - tail.size()), tail) << line;
  for (int row : {6, 10, 11, 12}) {
    EXPECT_EQ(CharAt(80, row), 0xBA);
    EXPECT_EQ(CharAt(1, row + 1), 0xBA);
  }
}

}  // namespace
