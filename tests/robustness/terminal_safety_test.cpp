// Article bytes never act on the terminal: a newsgroup name full of escape
// sequences, C1 control bytes and bytes 128 to 255, converted in a real
// terminal, leaves its title, colours and modes as they were, and the
// progress line shows each byte as its glyph.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <vector>

#include "support/scratch.h"
#include "support/spool_fingerprint.h"
#include "support/tmux.h"
#include "support/wait_for.h"

namespace fs = std::filesystem;

namespace {

// Each would change the terminal if it reached it raw: the title, the
// alternate screen, the cursor, colours and blink, the keypad; application
// cursor keys, mouse reports, insert mode, origin mode and wrapping; then
// 8-bit CSI and OSC, and bytes of the upper half. Each name with the glyph
// of each of its bytes as code page 437 draws it.
struct HostileName {
  std::string Bytes;
  std::vector<const char*> Glyphs;
};
const HostileName HostileNames[] = {
    {"a\x1b]2;PWNED\x07\x1b[?1049h\x1b[?25l\x1b[31;5m\x1b=",
     {"a", "\u2190", "]", "2", ";", "P", "W", "N", "E", "D", "\u2022",  //
      "\u2190", "[", "?", "1", "0", "4", "9", "h",                      //
      "\u2190", "[", "?", "2", "5", "l",                                //
      "\u2190", "[", "3", "1", ";", "5", "m",                           //
      "\u2190", "="}},
    {"b\x1b[?1h\x1b[?1000h\x1b[4h\x1b[?6h\x1b[?7l\x9b" "2J\x9d" "2;X\x9c\x80\xe9\xff",
     {"b", "\u2190", "[", "?", "1", "h",                 //
      "\u2190", "[", "?", "1", "0", "0", "0", "h",       //
      "\u2190", "[", "4", "h",                           //
      "\u2190", "[", "?", "6", "h",                      //
      "\u2190", "[", "?", "7", "l",                      //
      "\u00a2", "2", "J", "\u00a5", "2", ";", "X", "\u00a3", "\u00c7", "\u0398", "\u00a0"}},
};

// The terminal state that tmux reports and the article bytes would change.
const char* const TerminalFlags =
    "title=#{pane_title} alt=#{alternate_on} cursor=#{cursor_flag} keys=#{keypad_cursor_flag} "
    "keypad=#{keypad_flag} mouse=#{mouse_any_flag}#{mouse_standard_flag} insert=#{insert_flag} "
    "origin=#{origin_flag} wrap=#{wrap_flag}";

// One run of zt on an article posted to the name, in a terminal of its own.
void ExpectHarmless(const HostileName& name) {
  ScratchDir root;
  const std::string dir = root.Path;
  fs::copy_file(ZT_BINARY, dir + "/zt");
  WriteFileBytes(dir + "/HOMEBBS.CFG", "Hub\r\nCity\r\n555\r\nHOMEBBS\r\nJane Reader\r\n" + dir + "/spool/\r\n" +
                                           dir + "/work/\r\n" + dir + "/qwk/\r\nr\r\nr\r\n" + dir + "/archiver\r\nr\r\n");
  WriteExecutable(dir + "/archiver", "#!/bin/sh\n: > \"$1\"\n");
  MakeDirectory(dir + "/work");
  MakeDirectory(dir + "/qwk");
  // The upper half and the controls in the other fields too: they go to the
  // packet, never to the screen.
  std::string article = "From a@b Mon Jun  5 10:00:00 1995\nFrom: x\x1b[2J\x9b@site.example\nNewsgroups: " + name.Bytes +
                        "\nSubject: \x1b]2;SUBJECT\x07\xe9t\xe9\nDate: 5 Jun 1995 10:00\n\nBody \x1b[?1049h\x9b" "5i.\n";
  WriteFileBytes(dir + "/spool/articles", article);
  std::map<std::string, SpoolFingerprint> before = FingerprintFiles(dir + "/spool");

  // The shell gives the terminal a title of its own first, notes the
  // state before and after, and writes a line after zt in the default pen.
  TmuxSession session;
  std::string script = "cd '" + dir + "' && printf '\\\\033]2;own title\\\\033\\\\\\\\' && sleep 0.2 && " +
                       "touch ready && while [ ! -e go ]; do sleep 0.05; done; ./zt HOMEBBS /IN /INDEX; " +
                       "echo \\$? > rc; while [ ! -e noted ]; do sleep 0.05; done; printf 'after zt'; exec sleep 600";
  ASSERT_TRUE(StartTmux(session, "exec bash -c \"" + script + "\""));
  ASSERT_TRUE(WaitFor([&] { return fs::exists(dir + "/ready"); }, 10000));
  const std::string flags_before = TmuxFormat(session, TerminalFlags);
  ASSERT_NE(flags_before.find("title=own title "), std::string::npos) << flags_before;
  WriteFileBytes(dir + "/go", "");
  ASSERT_TRUE(WaitFor([&] { return !ReadTrimmed(dir + "/rc").empty(); }, 15000)) << "zt did not end";
  EXPECT_EQ(ReadTrimmed(dir + "/rc"), "0");
  EXPECT_EQ(TmuxFormat(session, TerminalFlags), flags_before);

  // The run's last line feed scrolled the picture up: its rows counted from
  // the first one the terminal showed.
  TmuxScreen screen = CaptureTmuxWithHistory(session);
  // Row 23: " Messages Processed: 1 -> " from column 2, then the name.
  EXPECT_EQ(screen.Row(23).find("Messages Processed: 1 -> " + name.Bytes.substr(0, 1)), screen.Row(23).find("\u2551") + 4) << screen.Row(23);
  const TmuxCell line_pen = screen.At(3, 23);
  int column = 28;
  for (const char* glyph : name.Glyphs) {
    TmuxCell cell = screen.At(column, 23);
    EXPECT_EQ(cell.Glyph, glyph) << "column " << column;
    EXPECT_EQ(cell.Fg, line_pen.Fg) << "column " << column << ": the name in the line's own colours";
    EXPECT_EQ(cell.Bg, line_pen.Bg) << "column " << column;
    EXPECT_FALSE(cell.Blink) << "column " << column;
    ++column;
  }
  EXPECT_EQ(screen.At(column, 23).Glyph, " ");
  EXPECT_EQ(screen.At(column + 1, 23).Glyph, "(");

  WriteFileBytes(dir + "/noted", "");
  TmuxScreen after;
  ASSERT_TRUE(WaitUntilTmux(session, [](const TmuxScreen& s) { return s.Contains("after zt"); }, 5000, &after));
  bool found = false;
  for (int row = 1; row <= 25 && !found; ++row)
    for (int col = 1; col + 7 <= 80 && !found; ++col) {
      std::string text;
      for (int i = 0; i < 8; ++i) text += after.At(col + i, row).Glyph;
      if (text != "after zt") continue;
      found = true;
      for (int i = 0; i < 8; ++i) {
        TmuxCell cell = after.At(col + i, row);
        EXPECT_EQ(cell.Fg, -1) << "the shell's text in the default colours";
        EXPECT_EQ(cell.Bg, -1);
        EXPECT_FALSE(cell.Blink);
      }
    }
  EXPECT_TRUE(found);
  EXPECT_TRUE(FingerprintFiles(dir + "/spool") == before) << "the spool changed";
}

TEST(TerminalSafety, HostileNewsgroupNamesShowAsGlyphsAndLeaveTheTerminalAsItWas) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed: the terminal tests need it";
  for (const HostileName& name : HostileNames) {
    SCOPED_TRACE("the name beginning " + name.Bytes.substr(0, 1));
    ExpectHarmless(name);
  }
}

}  // namespace
