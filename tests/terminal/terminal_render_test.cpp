#include <gtest/gtest.h>

#include <string>

#include "os/dos_file.h"
#include "terminal/terminal.h"
#include "terminal/terminal_render.h"
#include "support/scratch.h"
#include "support/stepping_clock.h"

namespace {
TerminalPicture Blank() {
  TerminalPicture p{};
  for (TerminalCell& c : p.Cells) c = {' ', 0x17};
  p.CursorColumn = 1;
  p.CursorRow = 25;
  p.CursorVisible = true;
  return p;
}

void Put(TerminalPicture& p, int column, int row, std::string_view text, std::uint8_t attr) {
  for (std::size_t i = 0; i < text.size(); ++i)
    p.Cells[(column - 1 + static_cast<int>(i)) + 80 * (row - 1)] = {static_cast<std::uint8_t>(text[i]), attr};
}

std::string Render(const TerminalPicture* shown, const TerminalPicture& next, int cols = 80, int rows = 25) {
  std::string out;
  RenderPicture(shown, next, cols, rows, out);
  return out;
}

std::size_t Count(const std::string& s, std::string_view part) {
  std::size_t n = 0;
  for (std::size_t at = s.find(part); at != std::string::npos; at = s.find(part, at + 1)) ++n;
  return n;
}
}  // namespace

TEST(AttributeSgr, ColoursBrightnessAndBlink) {
  struct Case {
    std::uint8_t Attr;
    const char* Sgr;
  } cases[] = {
      {0x17, "\x1b[0;37;44m"},   // light grey on blue
      {0x2F, "\x1b[0;97;42m"},   // white on green
      {0x4E, "\x1b[0;93;41m"},   // yellow on red
      {0x5F, "\x1b[0;97;45m"},   // white on magenta
      {0x70, "\x1b[0;30;47m"},   // black on light grey
      {0x7B, "\x1b[0;96;47m"},   // light cyan on light grey
      {0x06, "\x1b[0;33;40m"},   // brown on black
      {0x9C, "\x1b[0;91;44;5m"}, // blinking light red on blue
  };
  for (const Case& c : cases) EXPECT_EQ(AttributeSgr(c.Attr), c.Sgr) << int(c.Attr);
}

TEST(RenderPicture, SmallChangeSendsOnlyTheChangedCells) {
  TerminalPicture a = Blank();
  Put(a, 3, 23, "Messages Processed: 1", 0x17);
  TerminalPicture b = a;
  Put(b, 23, 23, "2", 0x17);
  EXPECT_EQ(Render(&a, b), "\x1b[?25l\x1b[23;23H\x1b[0;37;44m2\x1b[25;1H\x1b[?25h");
  EXPECT_EQ(Render(&b, b), "");  // nothing changed, nothing sent
  // A run of neighbouring cells needs one cursor move.
  TerminalPicture c = b;
  Put(c, 3, 24, "abc", 0x1E);
  c.CursorVisible = false;
  EXPECT_EQ(Render(&b, c), "\x1b[?25l\x1b[24;3H\x1b[0;93;44mabc");
}

TEST(RenderPicture, CellBytesAreShownAsGlyphsNeverRaw) {
  TerminalPicture a = Blank();
  TerminalPicture b = a;
  // A newsgroup name holding an escape sequence, a bell, byte 0, 127 and line art.
  Put(b, 2, 5, std::string("\x1b[2J\x07\x00\x7f\xc9\xcd\xb0", 10), 0x17);
  std::string out = Render(&a, b);
  std::string body = out.substr(out.find("\x1b[0;37;44m") + 10);
  body = body.substr(0, body.find("\x1b[25;1H"));
  EXPECT_EQ(body, "\xe2\x86\x90[2J\xe2\x80\xa2 \xe2\x8c\x82\xe2\x95\x94\xe2\x95\x90\xe2\x96\x91");
  EXPECT_EQ(Count(out, "\x1b"), 5u);  // only our own: hide, move, colour, move, show
  for (char ch : body) EXPECT_FALSE(static_cast<unsigned char>(ch) < 32 || ch == 127) << int(ch);
}

TEST(RenderPicture, FullPictureClearsAndDrawsEveryCellThatFits) {
  TerminalPicture p = Blank();
  Put(p, 1, 1, "\xc9", 0x17);
  Put(p, 80, 25, "\xbc", 0x17);
  std::string full = Render(nullptr, p);
  EXPECT_EQ(full.rfind("\x1b[0m\x1b[?25l\x1b[2J", 0), 0u);
  EXPECT_EQ(Count(full, "\x1b[0;37;44m"), 1u);  // one attribute for the whole screen
  EXPECT_EQ(Count(full, "H"), 26u);              // each row once, then the cursor
  EXPECT_NE(full.find("\xe2\x95\x9d"), std::string::npos);
  // A terminal smaller than 80x25 gets what fits, the cursor only when inside.
  std::string small = Render(nullptr, p, 40, 10);
  EXPECT_EQ(Count(small, "H"), 10u);
  EXPECT_EQ(small.find("\xe2\x95\x9d"), std::string::npos);
  EXPECT_EQ(small.find("\x1b[25;1H"), std::string::npos);
}

namespace {
std::string Sent;
int Writes = 0;
void Sink(std::string_view text) {
  Sent += text;
  ++Writes;
}
TerminalPicture Current;
void Source(TerminalPicture& p) { p = Current; }

struct Presenter : ::testing::Test {
  void SetUp() override {
    UseSteppingClock(12 * 3600000);
    Sent.clear();
    Writes = 0;
    Current = Blank();
    TerminalOpenForTests(Source, 80, 25, Sink);
  }
  void TearDown() override {
    if (TerminalActive()) TerminalClose();
    UseSystemClock();
  }
  void Change(int column, int row, std::string_view text) {
    Put(Current, column, row, text, 0x17);
    TerminalChanged();
  }
};
}  // namespace

TEST_F(Presenter, PacesPicturesToAbout30ASecond) {
  Change(3, 23, "1");  // the first change shows at once
  EXPECT_EQ(Writes, 1);
  for (int article = 2; article <= 100; ++article) {
    Change(3, 23, std::to_string(article));
    TestClock.Monotonic += 1;  // an article a millisecond
  }
  // About 100 ms passed: three more pictures, not a hundred.
  EXPECT_GE(Writes, 3);
  EXPECT_LE(Writes, 5);
  EXPECT_EQ(Sent.find("100"), std::string::npos);  // the latest is still waiting
  TerminalPresentNow();
  EXPECT_NE(Sent.find("100"), std::string::npos);
  int writes = Writes;
  TerminalPresentNow();  // nothing new: nothing written
  EXPECT_EQ(Writes, writes);
}

TEST_F(Presenter, ChangeAfter33MsShowsAtOnce) {
  Change(3, 23, "a");
  TestClock.Monotonic += 10;
  Change(3, 23, "b");
  EXPECT_EQ(Writes, 1);
  TestClock.Monotonic += 23;
  Change(3, 23, "c");
  EXPECT_EQ(Writes, 2);
  EXPECT_EQ(Sent.substr(Sent.size() - 14), "c\x1b[25;1H\x1b[?25h");
}

TEST_F(Presenter, ResizeRedrawsInFullAndCloseGivesTheCursorBack) {
  Change(3, 3, "x");
  std::size_t first = Sent.size();
  TerminalResizeForTests(30, 12);  // smaller than the picture: draw what fits
  Change(3, 4, "y");
  std::string after = Sent.substr(first);
  EXPECT_NE(after.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(after.find("x"), std::string::npos);
  TerminalResizeForTests(80, 25);
  Current.CursorVisible = false;
  Current.CursorColumn = 5;
  Current.CursorRow = 6;
  Change(1, 1, "z");  // the pending resize shows this one at once
  Change(2, 1, "w");  // too soon after: left for the close
  Sent.clear();
  TerminalClose();
  // The waiting change, then the cursor below the picture whatever the
  // picture's cursor, and shown.
  EXPECT_EQ(Sent, "\x1b[1;2H\x1b[0;37;44mw\x1b[0m\x1b[25;1H\x1b[?25h\r\n");
  EXPECT_FALSE(TerminalActive());
}

// Whatever the picture's cursor, the run ends with the cursor on the picture's
// last row on this terminal and a line feed, so that the shell's prompt
// starts below the picture.
TEST_F(Presenter, CloseLeavesTheCursorBelowThePicture) {
  struct Case {
    int Rows;
    int CursorColumn, CursorRow;
    bool CursorVisible;
    const char* Ending;
  } cases[] = {
      {25, 1, 22, true, "\x1b[0m\x1b[25;1H\x1b[?25h\r\n"},
      {25, 40, 5, false, "\x1b[0m\x1b[25;1H\x1b[?25h\r\n"},
      {24, 1, 25, true, "\x1b[0m\x1b[24;1H\x1b[?25h\r\n"},  // row 25 is not on this terminal
      {24, 10, 12, true, "\x1b[0m\x1b[24;1H\x1b[?25h\r\n"},
      {60, 1, 22, true, "\x1b[0m\x1b[25;1H\x1b[?25h\r\n"},  // rows to spare: no scrolling
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Rows);
    TerminalClose();
    TerminalOpenForTests(Source, 80, c.Rows, Sink);
    Current = Blank();
    Current.CursorColumn = c.CursorColumn;
    Current.CursorRow = c.CursorRow;
    Current.CursorVisible = c.CursorVisible;
    TerminalPresentNow();
    Sent.clear();
    TerminalClose();
    EXPECT_EQ(Sent, c.Ending);
  }
}

// On 24 rows the picture's rows 1 to 24 are drawn and nothing of row 25,
// which would scroll the terminal.
TEST_F(Presenter, TwentyFourRowsShowAllButTheLastRow) {
  TerminalClose();
  TerminalOpenForTests(Source, 80, 24, Sink);
  Current = Blank();
  Put(Current, 1, 24, "row 24", 0x17);
  Put(Current, 1, 25, "row 25", 0x17);
  Sent.clear();
  TerminalPresentNow();
  EXPECT_NE(Sent.find("\x1b[24;1H"), std::string::npos);
  EXPECT_NE(Sent.find("row 24"), std::string::npos);
  EXPECT_EQ(Sent.find("\x1b[25;"), std::string::npos);
  EXPECT_EQ(Sent.find("row 25"), std::string::npos);
}

// A long read with nothing else changing: the last change must not wait for
// the next one. File reads catch the picture up once it is 33 ms old.
TEST_F(Presenter, PendingChangeShowsAtAFileReadOnce33MsOld) {
  ScratchDir dir;
  WriteFileBytes(dir / "data", "some bytes");
  DosResult file = DosOpen(dir / "data", DosReadOnly);
  ASSERT_EQ(file.Error, DosOk);
  char buffer[4];
  Change(3, 23, "1");
  Change(3, 23, "2");  // too soon: waits
  EXPECT_EQ(Writes, 1);
  DosRead(static_cast<int>(file.Value), buffer, sizeof buffer);
  EXPECT_EQ(Writes, 1) << "not yet 33 ms old";
  TestClock.Monotonic += 33;
  Sent.clear();
  DosRead(static_cast<int>(file.Value), buffer, sizeof buffer);
  EXPECT_EQ(Writes, 2);
  EXPECT_EQ(Sent, "\x1b[?25l\x1b[23;3H\x1b[0;37;44m2\x1b[25;1H\x1b[?25h");
  DosRead(static_cast<int>(file.Value), buffer, sizeof buffer);
  EXPECT_EQ(Writes, 2) << "nothing new: nothing written";
  DosClose(static_cast<int>(file.Value));
}
