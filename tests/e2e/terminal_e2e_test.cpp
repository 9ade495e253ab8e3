// The real program in a real 80x25 terminal (tmux): what the screen shows,
// the message box's wait, the archiver's window, and the terminal given back
// on every way out.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "support/tmux.h"
#include "support/wait_for.h"

namespace fs = std::filesystem;

namespace {
struct TerminalRun : ::testing::Test {
  fs::path Dir;
  TmuxSession Session;

  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed: the terminal tests need it";
    char tmpl[] = "/tmp/zt-e2e-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    Dir = tmpl;
    fs::copy_file(ZT_BINARY, Dir / "zt");
  }
  void TearDown() override {
    StopTmux(Session);
    if (!Dir.empty()) fs::remove_all(Dir);
  }
  // Runs zt with args in the terminal; the shell notes the terminal modes
  // before and after, and the exit code, then idles so the picture stays.
  void Start(const std::string& args, bool background = false, int columns = 80, int rows = 25,
             const std::string& environment = "") {
    std::string zt = environment + " ./zt " + args;
    std::string run = background ? zt + " < /dev/tty & echo $! > pid; wait $!" : zt;
    std::string command = "cd '" + Dir.string() + "' && stty -g > before; " + run +
                          "; echo $? > rc; stty -g > after; exec sleep 600";
    ASSERT_TRUE(StartTmux(Session, command, columns, rows));
  }
  int ExitCode() {
    EXPECT_TRUE(WaitFor([&] { return !ReadTrimmed(Dir / "rc").empty(); }, 15000)) << "zt did not end";
    return std::atoi(ReadTrimmed(Dir / "rc").c_str());
  }
  void ExpectTerminalGivenBack() {
    EXPECT_TRUE(WaitFor([&] { return !ReadTrimmed(Dir / "after").empty(); }, 5000));
    EXPECT_EQ(ReadTrimmed(Dir / "after"), ReadTrimmed(Dir / "before")) << "terminal modes not restored";
    EXPECT_EQ(TmuxFormat(Session, "#{cursor_flag}"), "1") << "cursor left hidden";
  }
  // rows: the picture's rows the terminal shows.
  static void ExpectTitleScreen(const TmuxScreen& s, int rows = 25) {
    EXPECT_EQ(s.At(1, 1).Glyph, "\u2554");
    if (rows >= 25) {
      EXPECT_EQ(s.At(80, 25).Glyph, "\u255D");
    }
    for (int row = 2; row <= 24 && row <= rows; ++row) {
      EXPECT_EQ(s.At(1, row).Glyph, "\u2551") << row;
      EXPECT_EQ(s.At(80, row).Glyph, "\u2551") << row;
    }
    EXPECT_EQ(s.At(1, 1).Fg, 7);
    EXPECT_EQ(s.At(1, 1).Bg, 4);
    EXPECT_NE(s.Row(2).find("\u2551 ZT 1.01 (02-June-95) - Usenet articles to QWK converter."), std::string::npos)
        << s.Row(2);
    EXPECT_EQ(s.At(3, 2).Glyph, "Z");
    EXPECT_EQ(s.At(3, 2).Fg, 15);  // white on green
    EXPECT_EQ(s.At(3, 2).Bg, 2);
    EXPECT_EQ(s.At(79, 3).Bg, 2);
  }
};
}  // namespace

TEST_F(TerminalRun, TitleScreenAndUsageText) {
  Start("");
  ASSERT_TRUE(WaitForTmuxText(Session, "Usage: ZT config_file in/out /index", 10000));
  EXPECT_EQ(ExitCode(), 1);
  TmuxScreen s = CaptureTmuxWithHistory(Session);
  ExpectTitleScreen(s);
  struct Line {
    int Row;
    const char* Text;
  } lines[] = {{5, "Usage: ZT config_file in/out /index"},
               {7, "Examples:"},
               {9, "   Convert articles to QWK:    ZT HOMEBBS /in /index"},
               {10, "   Convert REP to articles:    ZT HOMEBBS /out"}};
  for (const Line& l : lines) {
    EXPECT_EQ(s.Row(l.Row).find(l.Text), s.Row(l.Row).find("\u2551") + 4) << l.Row;  // column 3
    EXPECT_EQ(s.At(3, l.Row).Fg, 11) << l.Row;  // yellow on blue
    EXPECT_EQ(s.At(3, l.Row).Bg, 4) << l.Row;
  }
  ExpectTerminalGivenBack();
  // Below the picture: the usage line on standard error, then the prompt's row.
  EXPECT_EQ(s.Row(26), "zt: Usage: ZT config_file in/out /index");
  EXPECT_EQ(TmuxCursorWithHistory(Session), std::make_pair(1, 27));
}

TEST_F(TerminalRun, MessageBoxShowsDuringItsWaitAndGoesAway) {
  Start("missing /in", false, 80, 25, "XDG_CONFIG_HOME='" + Dir.string() + "'");
  TmuxScreen s;
  ASSERT_TRUE(WaitUntilTmux(
      Session, [](const TmuxScreen& t) { return t.Contains("Unable to open CFG file: "); }, 10000, &s));
  auto shown = std::chrono::steady_clock::now();
  ExpectTitleScreen(s);
  EXPECT_EQ(s.At(4, 17).Glyph, "\u2554");
  EXPECT_EQ(s.At(4, 17).Fg, 15);  // white on red
  EXPECT_EQ(s.At(4, 17).Bg, 1);
  EXPECT_EQ(s.At(77, 23).Glyph, "\u255D");
  EXPECT_EQ(s.At(40, 19).Bg, 1);
  EXPECT_EQ(s.At(5, 20).Fg, 11);  // yellow on red
  EXPECT_EQ(s.At(5, 20).Bg, 1);
  EXPECT_NE(s.Row(20).find("missing.CFG"), std::string::npos) << s.Row(20);
  EXPECT_EQ(TmuxFormat(Session, "#{cursor_flag}"), "0");  // hidden while the box waits

  ASSERT_TRUE(WaitUntilTmux(
      Session, [](const TmuxScreen& t) { return t.Row(20).find("Unable to open CFG file: ") == std::string::npos; }, 10000, &s));
  auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - shown);
  EXPECT_GE(waited.count(), 4000);
  EXPECT_EQ(ExitCode(), 1);
  s = CaptureTmuxWithHistory(Session);
  EXPECT_EQ(s.At(4, 17).Bg, 4);  // the blue screen is back under the box
  EXPECT_EQ(s.At(40, 20).Glyph, " ");
  ExpectTitleScreen(s);
  ExpectTerminalGivenBack();
  // The message stays visible: whole, on standard error, below the picture
  // (the box showed only its first 74 characters).
  const std::string message = "zt: Unable to open CFG file: " + (Dir / "missing.CFG").string() + ", " +
                              (Dir / "zt/missing.CFG").string() + ", /etc/zt/missing.CFG";
  const int message_rows = static_cast<int>((message.size() + 79) / 80);
  std::string below;
  for (int row = 26; row < 26 + message_rows; ++row) below += s.Row(row);
  EXPECT_EQ(below, message);
  EXPECT_EQ(s.At(1, 26).Bg, -1);  // in the terminal's own colours
  EXPECT_EQ(TmuxCursorWithHistory(Session), std::make_pair(1, 26 + message_rows));
}

TEST_F(TerminalRun, KeyEndsTheWaitAtOnce) {
  Start("missing /in");
  ASSERT_TRUE(WaitForTmuxText(Session, "Unable to open CFG file: ", 10000));
  auto sent = std::chrono::steady_clock::now();
  SendKeysTmux(Session, {"Down"});
  ASSERT_TRUE(WaitUntilTmux(
      Session, [](const TmuxScreen& t) { return t.Row(20).find("Unable to open CFG file: ") == std::string::npos; }, 3000));
  auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
  EXPECT_LT(waited.count(), 3000);
  EXPECT_EQ(ExitCode(), 1);
  ExpectTerminalGivenBack();
}

TEST_F(TerminalRun, SigtermDuringTheWaitGivesTheTerminalBack) {
  for (int rows : {25, 24}) {
    SCOPED_TRACE(rows);
    StopTmux(Session);
    for (const char* f : {"rc", "after", "pid"}) fs::remove(Dir / f);
    Start("missing /in", true, 80, rows);
    ASSERT_TRUE(WaitForTmuxText(Session, "Unable to open CFG file: ", 10000));
    ASSERT_TRUE(WaitFor([&] { return !ReadTrimmed(Dir / "pid").empty(); }, 2000));
    // The wait reads keys without echo, so the modes differ from the start's now.
    std::string during;
    RunAndCapture({"stty", "-g", "-F", TmuxFormat(Session, "#{pane_tty}")}, &during);
    while (!during.empty() && during.back() == '\n') during.pop_back();
    EXPECT_NE(during, ReadTrimmed(Dir / "before"));
    pid_t pid = std::atoi(ReadTrimmed(Dir / "pid").c_str());
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_EQ(ExitCode(), 128 + SIGTERM);
    ExpectTerminalGivenBack();
    TmuxScreen s = CaptureTmuxWithHistory(Session);
    EXPECT_TRUE(s.Contains("Unable to open CFG file: ")) << "the last picture stays";
    ExpectTitleScreen(s, rows);
    // The prompt's row is the one below the picture's last row on this terminal.
    EXPECT_EQ(TmuxCursorWithHistory(Session), std::make_pair(1, rows + 1));
  }
}

// The archiver's window in the real terminal: its output, escape sequences
// included, goes through the box as glyphs while it runs, the text area
// scrolls, and the screen under the box comes back when it ends.
TEST_F(TerminalRun, ArchiverRunsInTheBrownBoxAndTheScreenComesBack) {
  std::ofstream(Dir / "HOMEBBS.CFG") << "Home BBS\nSpringfield\n555-0100\nHOMEBBS\nJane Reader\n"
                                        "spool/\nwork/\nqwk/\n\n\n./archiver\n\n";
  for (const char* d : {"spool", "work", "qwk"}) fs::create_directory(Dir / d);
  std::ofstream(Dir / "spool/news") << "From jane@example.org Sat Jan  2 10:00:00 1993\n"
                                       "From: jane@example.org (Jane Poster)\nNewsgroups: comp.misc\n"
                                       "Subject: Hello\nLines: 1\n\nOne body line.\n";
  std::ofstream(Dir / "archiver") << "#!/bin/sh\n"
                                     "for n in 1 2 3 4 5 6 7 8 9 10 11 12 13 14; do echo \"zip line $n\"; done\n"
                                     "printf '\\033[2J\\033[31mclear\\n'\n"
                                     "echo waiting\n"
                                     "n=0; while [ ! -e release ] && [ $n -lt 400 ]; do sleep 0.05; n=$((n+1)); done\n"
                                     ": > \"$1\"\n";
  fs::permissions(Dir / "archiver", fs::perms::owner_all);
  Start("HOMEBBS /in");
  TmuxScreen s;
  ASSERT_TRUE(WaitUntilTmux(Session, [](const TmuxScreen& t) { return t.Contains("waiting"); }, 10000, &s));
  ExpectTitleScreen(s);
  // White on brown over columns 5 to 75 of rows 8 to 20; rows 8 and 20 blank.
  for (auto [x, y] : {std::pair{5, 8}, {75, 8}, {5, 20}, {75, 20}, {40, 14}}) {
    EXPECT_EQ(s.At(x, y).Bg, 3) << x << "," << y;
    EXPECT_EQ(s.At(x, y).Fg, 15) << x << "," << y;
  }
  EXPECT_EQ(s.At(4, 14).Bg, 4);  // the blue screen beside the box
  EXPECT_EQ(s.At(76, 14).Bg, 4);
  auto cells = [&](int row, int left, int right) {
    std::string text;
    for (int x = left; x <= right; ++x) text += s.At(x, row).Glyph;
    return text;
  };
  EXPECT_EQ(cells(8, 5, 75), std::string(71, ' '));
  EXPECT_EQ(cells(20, 5, 75), std::string(71, ' '));
  // Of the 17 lines (the "Exec: " line, 14 numbered lines, the line of the
  // escape sequences and "waiting") the last 10 show in rows 9 to 18, above
  // the cursor's empty row; the escape character shows as its glyph.
  auto padded = [](std::string text) {
    std::size_t glyphs = 0;
    for (unsigned char c : text) glyphs += (c & 0xC0) != 0x80;
    return text + std::string(69 - glyphs, ' ');
  };
  for (int n = 7; n <= 14; ++n) EXPECT_EQ(cells(n + 2, 6, 74), padded("zip line " + std::to_string(n))) << n;
  EXPECT_EQ(cells(17, 6, 74), padded("\u2190[2J\u2190[31mclear"));
  EXPECT_EQ(cells(18, 6, 74), padded("waiting"));
  EXPECT_EQ(cells(19, 6, 74), padded(""));
  EXPECT_FALSE(s.Contains("Exec: "));
  std::ofstream(Dir / "release") << "go";
  EXPECT_EQ(ExitCode(), 0);
  s = CaptureTmuxWithHistory(Session);
  EXPECT_FALSE(s.Contains("zip line"));
  EXPECT_EQ(s.At(40, 14).Bg, 4);
  ExpectTitleScreen(s);
  ExpectTerminalGivenBack();
}

// Which terminals get the screen, how much of it they show, and where the
// run leaves the failure line and the cursor. The usage text ends the run at
// once, so each size costs one short run.
TEST_F(TerminalRun, ScreenOnEveryTerminalSizeAndTheLinesBelowIt) {
  struct Case {
    int Columns, Rows;
    const char* Environment;
    int PictureRows;  // 0: plain mode
  } cases[] = {
      {80, 24, "", 24}, {80, 25, "", 25}, {100, 40, "", 25},
      {79, 25, "", 0},  {80, 23, "", 0},  {80, 25, "TERM=dumb", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Columns) + "x" + std::to_string(c.Rows) + " " + c.Environment);
    StopTmux(Session);
    fs::remove(Dir / "rc");
    fs::remove(Dir / "after");
    Start("", false, c.Columns, c.Rows, c.Environment);
    EXPECT_EQ(ExitCode(), 1);
    ExpectTerminalGivenBack();
    TmuxScreen s = CaptureTmuxWithHistory(Session);
    if (c.PictureRows == 0) {
      // Plain lines from the top, nothing drawn.
      EXPECT_EQ(s.Row(1), "zt: Usage: ZT config_file in/out /index");
      EXPECT_EQ(s.Row(2), "zt: Examples:");
      EXPECT_FALSE(s.Contains("\u2554"));
      EXPECT_FALSE(s.Contains("ZT 1.01"));
      continue;
    }
    ExpectTitleScreen(s, c.PictureRows);
    EXPECT_NE(s.Row(5).find("Usage: ZT config_file in/out /index"), std::string::npos) << s.Row(5);
    // On 24 rows nothing of row 25 (the frame's bottom) is drawn.
    EXPECT_EQ(s.Contains("\u255D"), c.PictureRows == 25);
    EXPECT_EQ(s.Row(c.PictureRows + 1), "zt: Usage: ZT config_file in/out /index");
    EXPECT_EQ(TmuxCursorWithHistory(Session), std::make_pair(1, c.PictureRows + 2));
  }
}

// The examples converted on the usual 80x24 terminal: the progress lines of
// rows 23 and 24 show, nothing is written to standard error, and the prompt
// lands on the row below the picture.
TEST_F(TerminalRun, ExamplesOn80x24ShowTheProgressAndPutThePromptBelow) {
  const fs::path examples = fs::path(ZT_SOURCE_DIR) / "examples";
  // The example's lines with the directories and archiver of the test.
  std::ofstream(Dir / "HOMEBBS.CFG") << "News from news.example.net\nUsenet\nnone\nHOMEBBS\nJane Reader\n"
                                        "spool/\nwork/\nqwk/\nreserved\nreserved\n./qwkzip\nreserved\n";
  fs::copy_file(examples / "HOMEBBS.LST", Dir / "HOMEBBS.LST");
  fs::copy(examples / "spool", Dir / "spool");
  for (const char* d : {"work", "qwk"}) fs::create_directory(Dir / d);
  std::ofstream(Dir / "qwkzip") << "#!/bin/sh\n: > \"$1\"\n";
  fs::permissions(Dir / "qwkzip", fs::perms::owner_all);
  Start("HOMEBBS /in /index", false, 80, 24);
  EXPECT_EQ(ExitCode(), 0);
  ExpectTerminalGivenBack();
  TmuxScreen s = CaptureTmuxWithHistory(Session);
  ExpectTitleScreen(s, 24);
  EXPECT_NE(s.Row(23).find("Messages Processed: "), std::string::npos) << s.Row(23);
  EXPECT_NE(s.Row(24).find("Indexing conference # "), std::string::npos) << s.Row(24);
  EXPECT_EQ(s.Row(25), "");
  EXPECT_EQ(TmuxCursorWithHistory(Session), std::make_pair(1, 25));
  EXPECT_TRUE(fs::exists(Dir / "qwk/HOMEBBS.QWK"));
}
