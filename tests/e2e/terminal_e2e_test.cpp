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
  void Start(const std::string& args, bool background = false) {
    std::string run = background ? "./zt " + args + " < /dev/tty & echo $! > pid; wait $!" : "./zt " + args;
    std::string command = "cd '" + Dir.string() + "' && stty -g > before; " + run +
                          "; echo $? > rc; stty -g > after; exec sleep 600";
    ASSERT_TRUE(StartTmux(Session, command));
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
  static void ExpectTitleScreen(const TmuxScreen& s) {
    EXPECT_EQ(s.At(1, 1).Glyph, "\u2554");
    EXPECT_EQ(s.At(80, 25).Glyph, "\u255D");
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
  TmuxScreen s = CaptureTmux(Session);
  ExpectTitleScreen(s);
  struct Line {
    int Row;
    const char* Text;
  } lines[] = {{5, "Usage: ZT config_file in/out /index"},
               {7, "Examples:"},
               {9, "   Convert articles to to QWK: ZT HOMEBBS /in /index"},
               {10, "   Convert REP to articles:    ZT HOMEBBS /out"}};
  for (const Line& l : lines) {
    EXPECT_EQ(s.Row(l.Row).find(l.Text), s.Row(l.Row).find("\u2551") + 4) << l.Row;  // column 3
    EXPECT_EQ(s.At(3, l.Row).Fg, 11) << l.Row;  // yellow on blue
    EXPECT_EQ(s.At(3, l.Row).Bg, 4) << l.Row;
  }
  ExpectTerminalGivenBack();
  EXPECT_EQ(TmuxFormat(Session, "#{cursor_x},#{cursor_y}"), "0,21");  // column 1, row 22
}

TEST_F(TerminalRun, MessageBoxShowsDuringItsWaitAndGoesAway) {
  Start("missing /in");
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
      Session, [](const TmuxScreen& t) { return !t.Contains("Unable to open CFG file: "); }, 10000, &s));
  auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - shown);
  EXPECT_GE(waited.count(), 4000);
  EXPECT_EQ(ExitCode(), 1);
  s = CaptureTmux(Session);
  EXPECT_EQ(s.At(4, 17).Bg, 4);  // the blue screen is back under the box
  EXPECT_EQ(s.At(40, 20).Glyph, " ");
  ExpectTitleScreen(s);
  ExpectTerminalGivenBack();
}

TEST_F(TerminalRun, KeyEndsTheWaitAtOnce) {
  Start("missing /in");
  ASSERT_TRUE(WaitForTmuxText(Session, "Unable to open CFG file: ", 10000));
  auto sent = std::chrono::steady_clock::now();
  SendKeysTmux(Session, {"Down"});
  ASSERT_TRUE(WaitUntilTmux(
      Session, [](const TmuxScreen& t) { return !t.Contains("Unable to open CFG file: "); }, 3000));
  auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
  EXPECT_LT(waited.count(), 3000);
  EXPECT_EQ(ExitCode(), 1);
  ExpectTerminalGivenBack();
}

TEST_F(TerminalRun, SigtermDuringTheWaitGivesTheTerminalBack) {
  Start("missing /in", true);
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
  TmuxScreen s = CaptureTmux(Session);
  EXPECT_TRUE(s.Contains("Unable to open CFG file: ")) << "the last picture stays";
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
  s = CaptureTmux(Session);
  EXPECT_FALSE(s.Contains("zip line"));
  EXPECT_EQ(s.At(40, 14).Bg, 4);
  ExpectTitleScreen(s);
  ExpectTerminalGivenBack();
}
