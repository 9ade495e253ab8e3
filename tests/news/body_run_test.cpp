#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "news/body_run.h"
#include "news/spool_scan.h"
#include "support/conversion_fixture.h"

namespace {

const std::string Head =
    "From jd@host.edu Mon Jun  5 14:05:33 1995\n"
    "From: jd@host.edu (John Doe)\nDate: Tue, 6 Jun 1995 14:05:33 GMT\nSubject: edges\n\n";

// A spool whose bytes from offset `at` on are `pattern`: plain filler lines
// before it, a few plain lines and a second article after it.
std::string SpoolWithPatternAt(std::size_t at, const std::string& pattern) {
  std::string spool = Head;
  while (at - spool.size() > 200) spool += std::string(79, 'f' + static_cast<char>(spool.size() % 7)) + "\n";
  std::size_t gap = at - spool.size();
  if (gap > 100) {
    spool += std::string(gap / 2 - 1, 'g') + "\n";
    gap = at - spool.size();
  }
  spool += std::string(gap - 1, 'h') + "\n";
  spool += pattern;
  for (int i = 0; i < 3; ++i) spool += "tail line " + std::to_string(i) + "\n";
  spool += Head + "second article\n";
  return spool;
}

std::string Line(std::size_t length, char c = 'x') { return std::string(length, c) + "\n"; }

struct EdgeCase {
  const char* What;
  long From;  // where the pattern starts, from the end of the first buffer
  std::string Pattern;
};

}  // namespace

// The runs of plain lines against the line-by-line rules where the spool
// buffer ends: every case gives the same MESSAGES.DAT with the runs of each
// block width as with no runs at all.
TEST(PlainBodyRuns, GiveTheLineByLineBytesAtTheBufferEnd) {
  const long End = SpoolBufferBytes;
  const EdgeCase cases[] = {
      {"a line across the end", -10, Line(40)},
      {"a line feed as the last byte", -40, Line(39)},
      {"a line feed as the first byte after", -40, Line(40)},
      {"CR LF split by the end", -40, Line(38) + "\r\n" + Line(20)},
      {"CR as the last byte, no LF", -40, std::string(39, 'x') + "\r" + Line(20)},
      {"CR as the first byte after", -40, std::string(40, 'x') + "\r\n" + Line(20)},
      {"26 as the last byte", -40, Line(38) + "\x1a" + Line(20)},
      {"26 as the first byte after", -40, Line(39) + "\x1a" + Line(20)},
      {"26 inside a line across the end", -5, std::string(10, 'x') + "\x1a" + Line(20)},
      {"a 255-character line across the end", -100, Line(255) + Line(30)},
      {"a 255-character line ending at the end", -256, Line(255) + Line(30)},
      {"a 254-character line ending at the end", -255, Line(254) + Line(30)},
      {"a 256-character line across the end", -128, Line(256) + Line(30)},
      {"short lines up to the end", -60, Line(4) + Line(14) + Line(15) + Line(16) + Line(4) + Line(30)},
      {"lines of 15, 16 and 17 bytes across", -33, Line(14) + Line(15) + Line(16) + Line(30)},
      {"lines of 63, 64 and 65 bytes across", -129, Line(62) + Line(63) + Line(64) + Line(30)},
      {"a run shorter than 16 bytes before the end", -12, Line(3) + Line(3) + Line(40)},
      {"a line beginning with F at the end", -10, Line(9) + "From here on\n"},
      {"a separator right after the end", -10, Line(9) + Head + "third article\n"},
      {"empty lines across the end", -3, "\n\n\n\n\n\n" + Line(20)},
  };
  // Each pattern is moved across the end three bytes at a time, from where its
  // last byte lies a block and more before the end to just after the end, so
  // that every phase of the 64-byte blocks meets it there.
  int compared = 0;
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.What);
    long first = c.From - static_cast<long>(c.Pattern.size()) - 80;
    for (long from = first; from <= c.From + 16; from += 3) {
      SCOPED_TRACE("pattern at " + std::to_string(from));
      std::vector<std::pair<std::string, std::string>> files = {{"a", SpoolWithPatternAt(End + from, c.Pattern)}};
      ExpectEveryBodyFormAgrees(files, 1, compared);
    }
  }
  EXPECT_GT(compared, 900);
}

namespace {
std::string Repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}
}  // namespace

// A block whose lines all end plainly is taken whole: each case is a reason
// that must stop it at the right line (a "Lines:" limit inside the block, a
// line after it that begins with F or is 26, a long line ending in it, a
// carriage return), the pattern put at every phase of the 64-byte blocks;
// the runs of each width give the bytes of the line-by-line rules.
TEST(PlainBodyRuns, WholeBlocksStopWhereTheLineByLineRulesDo) {
  struct Case {
    const char* What;
    const char* LinesHeader;  // "" for none
    std::string Pattern;
  };
  const Case cases[] = {
      {"a limit inside a block of short lines", "Lines: 9", Repeated(Line(3), 14)},
      {"a limit on a block's last line", "Lines: 17", Repeated(Line(3), 20)},
      {"a limit of one line", "Lines: 1", Repeated(Line(5), 12)},
      {"F after short lines", "", Repeated(Line(5), 9) + "From me\n" + Repeated(Line(5), 9)},
      {"a separator after short lines", "", Repeated(Line(6), 9) + "From x@y Mon Jun  5 14:05:33 1995\n" + Line(4)},
      {"26 after short lines", "", Repeated(Line(7), 9) + "\x1a" + Line(4)},
      {"a 300-character line ending among short ones", "", Line(300) + Repeated(Line(3), 20)},
      {"a 254-character line ending among short ones", "", Line(254) + Repeated(Line(3), 20)},
      {"a 255-character line ending among short ones", "", Line(255) + Repeated(Line(3), 20)},
      {"CR LF among short lines", "", Repeated(Line(3), 9) + "ab\r\n" + Repeated(Line(3), 9)},
  };
  int compared = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    std::string head = "From jd@host.edu Mon Jun  5 14:05:33 1995\nFrom: jd@host.edu (John Doe)\n"
                       "Date: Tue, 6 Jun 1995 14:05:33 GMT\nSubject: blocks\n";
    if (*c.LinesHeader) head += std::string(c.LinesHeader) + "\n";
    head += "\n";
    for (std::size_t phase = 0; phase < 64; ++phase) {
      SCOPED_TRACE("phase " + std::to_string(phase));
      // The first body line is read by the rules, the run starts with the
      // filler line: its length sets where the pattern lies in the blocks.
      std::string spool =
          head + "first\n" + std::string(phase, 'p') + "\n" + c.Pattern + Repeated(Line(20), 3) + Head + "next\n";
      std::vector<std::pair<std::string, std::string>> files = {{"a", spool}};
      ExpectEveryBodyFormAgrees(files, 1, compared);
    }
  }
  EXPECT_EQ(compared, 10 * 64 * 2);
}
