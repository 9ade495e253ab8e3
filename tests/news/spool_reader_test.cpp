#include <gtest/gtest.h>

#include <cerrno>

#include <fstream>
#include <string>
#include <vector>

#include "os/fault_seam.h"
#include "os/dos_file.h"
#include "io/memory_block.h"
#include "news/spool_reader.h"
#include "news/spool_scan.h"
#include "support/conversion_fixture.h"

namespace {
struct SpoolReaderTest : ::testing::Test {
  ScratchDir Scratch;
  std::string dir = Scratch.Path;
  void SetUp() override {
    ResetConversionState();
    AllocateBlock(SpoolBuffer, SpoolBufferBytes);
  }
  void TearDown() override {
    CloseSpoolFile();
    FreeBlock(SpoolBuffer);
  }
  // Every line the reader gives until SpoolAtEnd, by the copying reader
  // and by the one that gives views of the buffer, which must agree.
  std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> copied = LinesBy(bytes, [] {
      ReadSpoolLine(255);
      return SpoolReader.CurrentLine.Str();
    });
    std::vector<std::string> viewed = LinesBy(bytes, [] { return std::string(ReadSpoolLineView()); });
    EXPECT_EQ(viewed, copied) << "the view reader differs from the copying one";
    return copied;
  }
  template <class Read>
  std::vector<std::string> LinesBy(const std::string& bytes, Read read) {
    WriteFileBytes(dir + "/s", bytes);
    EXPECT_EQ(OpenSpoolFile(dir + "/s"), 0);
    // As the header phase reads: one line at least, then until the end.
    std::vector<std::string> lines;
    do lines.push_back(read());
    while (!SpoolAtEnd());
    CloseSpoolFile();
    return lines;
  }
};

using L = std::vector<std::string>;
const std::string Z(1, '\x1a');
}  // namespace

TEST_F(SpoolReaderTest, CutsLinesByTheReaderRules) {
  std::string l255(255, 'a'), l300 = std::string(255, 'b') + std::string(45, 'c');
  auto run = [](std::size_t n, char first) {
    std::string text;
    for (std::size_t i = 0; i < n; ++i) text += static_cast<char>(first + i % 20);
    return text;
  };
  std::string a15 = run(15, 'a'), a16 = run(16, 'a'), a17 = run(17, 'a'), a20 = run(20, 'a'), a40 = run(40, 'a'),
              a250 = run(250, 'a'), b30 = run(30, 'B');
  struct Case {
    const char* what;
    std::string bytes;
    L lines;
  } cases[] = {
      {"plain lines", "a\nb\n", {"a", "b"}},
      {"no final line feed", "a\nb", {"a", "b"}},
      {"empty lines", "\n\nx\n", {"", "", "x"}},
      {"carriage returns dropped anywhere", "a\r\nb\rc\n\r\n", {"a", "bc", ""}},
      {"300 characters arrive as 255 and 45", l300 + "\nx\n", {l300.substr(0, 255), l300.substr(255), "x"}},
      // The line ends with its 255th character; the line feed then gives an
      // empty line of its own.
      {"exactly 255 characters", l255 + "\nx\n", {l255, "", "x"}},
      {"255 characters without line feed", l255, {l255}},
      {"byte 26 ends a line", "ab\x1a" "cd\n", {"ab", "cd"}},
      {"byte 26 at the start of a later line ends the data", "a\n\x1a" "b\n", {"a"}},
      {"byte 26 as first byte is a line of its own", "\x1a" "a\nb\n", {Z, "a", "b"}},
      {"a carriage return after the last line feed", "a\n\r", {"a", Z}},
      {"a lone carriage return line", "a\n\r\nb\n", {"a", "", "b"}},
      {"control bytes and high bytes kept", "\x01\x7f\xe3\xff\x0c\n", {"\x01\x7f\xe3\xff\x0c"}},
      {"tabs kept", "\tcontinued\tvalue\n", {"\tcontinued\tvalue"}},
      {"NUL kept", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
      {"empty file", "", {Z}},
      {"only byte 26", "\x1a", {Z}},
      {"only a line feed", "\n", {""}},
      // Longer lines, where many bytes are taken at a time.
      {"carriage returns inside long lines", a20 + "\r" + b30 + "\r\n" + b30, {a20 + b30, b30}},
      {"byte 26 inside a long line", a40 + "\x1a" + b30 + "\n", {a40, b30}},
      {"a carriage return does not count towards the 255", a250 + "\r" + b30 + "\n",
       {a250 + b30.substr(0, 5), b30.substr(5)}},
      {"line feeds on both sides of 16-byte groups", a15 + "\n" + a16 + "\n" + a17 + "\n" + a40.substr(0, 32) + "\n",
       {a15, a16, a17, a40.substr(0, 32)}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(c.bytes), c.lines) << c.what;
}

TEST_F(SpoolReaderTest, LineAcrossTheBufferEdgeAndOneReadPerBuffer) {
  // A line that straddles the first refill, then enough data for four reads.
  std::string bytes(SpoolBufferBytes - 3, 'x');
  bytes[100] = '\n';
  bytes += "abcdef\n";
  std::string tail;
  while (bytes.size() + tail.size() < 3 * SpoolBufferBytes + 10) tail += "0123456789abcdef\n";
  bytes += tail;
  WriteFileBytes(dir + "/s", bytes);
  ClearOsFaults();
  ASSERT_EQ(OpenSpoolFile(dir + "/s"), 0);
  std::vector<std::string> lines;
  while (!SpoolAtEnd()) {
    ReadSpoolLine(255);
    lines.push_back(SpoolReader.CurrentLine.Str());
  }
  CloseSpoolFile();
  // open, four reads with data, one read at the end, close
  EXPECT_EQ(OsCallCount(), 1 + 4 + 1 + 1);
  // Rebuild the physical lines: the 255-character cuts of the long first
  // part are the only difference to the file.
  std::size_t at = 0;
  std::vector<std::string> physical;
  while (at < bytes.size()) {
    std::size_t nl = bytes.find('\n', at);
    physical.push_back(bytes.substr(at, nl - at));
    at = nl + 1;
  }
  std::vector<std::string> expected;
  for (const std::string& p : physical) {
    std::size_t k = 0;
    do {
      expected.push_back(p.substr(k, 255));
      k += 255;
    } while (k < p.size());
    if (p.size() % 255 == 0 && !p.empty()) expected.push_back("");
  }
  EXPECT_EQ(lines, expected);
}

// The reader's rules one byte at a time, as a model for the reader's faster
// paths: lines of every length around the 16- and 64-byte pieces it takes,
// with a carriage return or byte 26 at the places where a piece ends, at
// every distance from the buffer's edge.
std::vector<std::string> ModelLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  do {
    std::string line;
    bool ended_by_mark = false;
    for (;;) {
      if (at == bytes.size()) {
        ended_by_mark = true;
        break;
      }
      char c = bytes[at++];
      if (c == '\n') break;
      if (c == '\r') continue;
      if (c == '\x1a') {
        ended_by_mark = true;
        break;
      }
      line += c;
      if (line.size() == 255) break;
    }
    if (ended_by_mark && line.empty()) line = Z;
    lines.push_back(line);
  } while (at < bytes.size() && bytes[at] != '\x1a');
  return lines;
}

TEST_F(SpoolReaderTest, LinesOfEveryLengthMatchTheByteByByteRules) {
  std::string bytes;
  const std::size_t lengths[] = {0,   1,   15,  16,  17,  31,  32,  33,  63,  64,  65,  127, 128,
                                 129, 191, 192, 193, 200, 254, 255, 256, 257, 300, 383, 384, 385, 510};
  for (std::size_t length : lengths) {
    for (std::size_t special_at : {std::size_t{0}, length / 2, length - 1, length}) {
      for (char special : {'\r', '\x1a', '\t', '\x01', 'x'}) {
        // Byte 26 where a line begins (after a cut at 255 too) would end the data.
        if (special == '\x1a' && special_at % 255 == 0) continue;
        std::string line;
        for (std::size_t i = 0; i < length; ++i) line += static_cast<char>('a' + i % 26);
        if (special_at < length) line[special_at] = special;
        bytes += line + "\n";
      }
    }
  }
  // The same lines again at each shift of one to 70 bytes, so that every
  // length meets the buffer's edge, and the edges of the pieces the readers
  // look at, at every place.
  std::string all;
  for (std::size_t shift = 1; all.size() < 3 * SpoolBufferBytes; shift += 7) all += std::string(shift, 's') + "\n" + bytes;
  std::vector<std::string> model = ModelLines(all);
  ASSERT_GT(model.size(), 1000u);  // no byte 26 ended the data early
  EXPECT_EQ(Lines(all), model);
}

// A spool file that grows while it is read (a news server appending to it):
// each read returns only what was added since the last one, and lands where
// the old bytes were in the buffer.
TEST_F(SpoolReaderTest, BytesArrivingInLaterReadsAreReadAsThemselves) {
  static std::vector<std::string> parts;
  static std::string path;
  static std::size_t reads;
  parts.clear();
  for (int part = 0; part < 4; ++part) {
    // Line feeds where the bytes before had them, and new ones between.
    std::string bytes;
    for (int i = 0; i < 8; ++i)
      bytes += (part % 2 ? "xx\n" : "") + std::string(part % 2 ? 17 : 20, static_cast<char>('a' + 8 * part + i)) + "\n";
    parts.push_back(bytes);
  }
  path = dir + "/s";
  reads = 0;
  BeforeFileReadHook = [] {
    if (++reads >= 2 && reads <= parts.size()) std::ofstream(path, std::ios::binary | std::ios::app) << parts[reads - 1];
  };
  std::vector<std::string> viewed = LinesBy(parts[0], [] { return std::string(ReadSpoolLineView()); });
  BeforeFileReadHook = nullptr;
  EXPECT_EQ(viewed, ModelLines(parts[0] + parts[1] + parts[2] + parts[3]));
}

TEST_F(SpoolReaderTest, AtEndConsumesNothingAndAFailedReadEndsTheData) {
  WriteFileBytes(dir + "/s", "a\nb\n");
  ASSERT_EQ(OpenSpoolFile(dir + "/s"), 0);
  EXPECT_FALSE(SpoolAtEnd());
  EXPECT_FALSE(SpoolAtEnd());
  ReadSpoolLine(255);
  EXPECT_EQ(SpoolReader.CurrentLine.View(), "a");
  CloseSpoolFile();

  AddOsFault({OsOp::Read, false, "/s", 2, false, EIO});
  std::string big(SpoolBufferBytes + 50, 'y');
  big[10] = '\n';
  WriteFileBytes(dir + "/s", big);
  ASSERT_EQ(OpenSpoolFile(dir + "/s"), 0);
  std::vector<std::string> lines;
  while (!SpoolAtEnd()) {
    ReadSpoolLine(255);
    lines.push_back(SpoolReader.CurrentLine.Str());
  }
  // Only the first buffer's bytes are seen; the last line is cut where the
  // data ended.
  std::size_t seen = 0;
  for (const std::string& l : lines) seen += l.size();
  EXPECT_EQ(seen, SpoolBufferBytes - 1);
}

TEST(SeparatorLine, TakesTheOldRuleAndMailboxLinesOfAnyYear) {
  struct Case {
    const char* line;
    bool separator;
  } cases[] = {
      // The old rule: "From ", a 9 and one of ".:!" anywhere after it.
      {"From jd@host.edu Mon Apr  5 18:01:16 1993", true},
      {"From 9.", true},
      {"From x9!", true},
      {"From a:9", true},
      {"From the mountain.", false},   // no 9
      {"from jd 1993 12:00", false},   // lower case
      {"From: jd 1993 12:00", false},  // no blank after From
      {" From jd 1993 12:00", false},
      {"From 1993", false},  // no punctuation
      {"From ", false},
      {"From", false},
      {"Fro", false},
      {"From9. x", false},
      // A sender and a mailbox date, in any year.
      {"From a@b.c Fri Jan  1 10:00:00 2027", true},
      {"From jd@host.edu Mon Apr  5 18:01:16 1883", true},
      {"From MAILER-DAEMON Sat Mar 14 08:05 2026", true},  // no seconds
      {"From a@b.c Fri Jan 1 10:00:00 UTC 2027", true},
      {"From a@b.c Fri Jan 1 10:00:00 +0100 2027", true},
      {"From a@b.c Fri Jan  1 10:00:00 2027 remote from x", true},
      {"From a@b.c Fri Jan  1 10:00:00 20270", false},  // five digits
      {"From a@b.c Fri Jan  1 10:00:00 227", false},
      {"From a@b.c Fry Jan  1 10:00:00 2027", false},  // no weekday
      {"From a@b.c Fri Jen  1 10:00:00 2027", false},  // no month
      {"From a@b.c Fri Jan 123 10:00:00 2027", false},
      {"From a@b.c Fri Jan  1 10 2027", false},        // no minutes
      {"From a@b.c Fri Jan  1 10:0:00 2027", false},
      {"From a@b.c Fri Jan  1 10:00:00 2027x", false},
      {"From Fri Jan  1 10:00:00 2027", false},  // no sender
      {"From here to eternity, 2027", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSeparatorLine(c.line), c.separator) << c.line;
}
