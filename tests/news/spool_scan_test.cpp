#include <gtest/gtest.h>

#include <cerrno>

#include <string>
#include <vector>

#include "console/screen.h"
#include "os/fault_seam.h"
#include "os/dos_file.h"
#include "io/memory_block.h"
#include "news/body_run.h"
#include "news/message_writer.h"
#include "news/spool_reader.h"
#include "news/spool_scan.h"
#include "packet/message_file.h"
#include "packet/qwk_header.h"
#include "setup/conference_table.h"
#include "setup/config.h"
#include "support/conversion_fixture.h"

namespace {
// The reset is what lets tests expect the first message to be number 1 and the first new
// conference to be number 1.
struct SpoolScanTest : ::testing::Test {
  void SetUp() override { ResetConversionState(); }
};

// The line has a 9 and punctuation after "From ", which IsSeparatorLine asks for. It ends with its
// line feed, so a test that expects it as a body line has to strip the last character.
std::string Separator() { return "From jd@host.edu Mon Jun  5 14:05:33 1995\n"; }

// An article in mailbox form with a separator, the given header lines, the
// empty line and the body lines.
std::string Article(const std::vector<std::string>& headers, const std::vector<std::string>& body) {
  std::string text = Separator();
  for (const std::string& h : headers) text += h + "\n";
  text += "\n";
  for (const std::string& b : body) text += b + "\n";
  return text;
}

// A From and a Date line are enough for an article to give a message. The lengths matter too:
// BlockCountsAndFill and the 999,999-block test count on these two making 65 bytes of header
// copies.
const std::vector<std::string> Basic = {"From: jd@host.edu (John Doe)", "Date: Tue, 6 Jun 1995 14:05:33 GMT"};

// The headers come in by value, so the shared Basic stays unchanged.
std::vector<std::string> With(std::vector<std::string> headers, const std::string& extra) {
  headers.push_back(extra);
  return headers;
}

// The body lines after the header copies and their empty line.
std::vector<std::string> BodyText(const WalkedMessage& m) {
  // The first empty line ends the copies; later ones belong to the body. For "Date…", "From…", "",
  // "b" the loop stops at 2 and the body starts at 3. Without an empty line i equals the size, and
  // the min keeps the start from passing the end, which gives an empty body.
  std::size_t i = 0;
  while (i < m.Lines.size() && !m.Lines[i].empty()) ++i;
  return std::vector<std::string>(m.Lines.begin() + static_cast<long>(std::min(i + 1, m.Lines.size())), m.Lines.end());
}

std::vector<WalkedMessage> Parse(const ConvertedSpool& run) {
  std::string problem;
  std::vector<WalkedMessage> messages = WalkBlockCounts(run.Messages, &problem);
  // An ASSERT cannot stand in a function that returns a value, so a damaged block chain is
  // recorded here and the test goes on with the messages found.
  EXPECT_EQ(problem, "");
  return messages;
}

// 78 is the width of the status text, columns 2 to 79. The resize also cuts a longer text to that
// width.
std::string Padded78(std::string text) {
  text.resize(78, ' ');
  return text;
}

std::string Row23() {
  std::string text;
  for (int x = 1; x <= 80; ++x) text += static_cast<char>(Screen.Cells[(x - 1) + 80 * 22].Char);
  return text;
}
}  // namespace

TEST_F(SpoolScanTest, ArticlesAreCutByLinesCountSeparatorAndEndOfFile) {
  struct Case {
    const char* what;
    std::string spool;
    std::vector<std::vector<std::string>> bodies;  // body text of each message
  } cases[] = {
      {"Lines: 3 drops the fourth line; the fifth starts the next header phase",
       Article(With(Basic, "Lines: 3"), {"b1", "b2", "b3", "dropped", "Subject: caught"}) +
           Article(Basic, {"c1"}),
       {{"b1", "b2", "b3"}, {"c1"}}},
      // "b2" is then read as a header line of the next article.
      {"a separator in the body ends it and is dropped",
       Article(Basic, {"b1", "From x 1993 12:00", "b2"}) + Article(Basic, {"c1"}),
       {{"b1"}, {"c1"}}},
      {"the last line of the file is written", Article(Basic, {"b1"}).substr(0, Article(Basic, {"b1"}).size() - 1),
       {{"b1"}}},
      {"a body of one line that ends the file", Article(Basic, {}) + "only", {{"only"}}},
      {"a separator right after the header is the first body line",
       Article(Basic, {}) + Article(Basic, {"c1"}),
       {{Separator().substr(0, Separator().size() - 1), Basic[0], Basic[1], "", "c1"}}},
      {"the merged article ends at the first article's Lines count",
       Article(With(Basic, "Lines: 2"), {}) + Article(Basic, {"c1"}),
       {{Separator().substr(0, Separator().size() - 1), Basic[0]}}},
      {"Lines: none sets no limit", Article(With(Basic, "Lines: none"), {"b1", "b2"}), {{"b1", "b2"}}},
      {"a line beginning From without 9 stays in the body",
       Article(Basic, {"b1", "From the mountain.", "from x 1993 1:2"}), {{"b1", "From the mountain.", "from x 1993 1:2"}}},
      {"a mailbox line dated 2027 separates (the old rule missed it: no 9)",
       Article(Basic, {"b1"}) + "From a@b.c Fri Jan  1 10:00:00 2027\n" + Basic[0] + "\n" + Basic[1] + "\n\nc1\n",
       {{"b1"}, {"c1"}}},
      // The rest of a line cut at 255 characters is never a separator, in
      // any year; the line after the cut line is one again.
      {"a mailbox line as the rest of a cut line stays in the body",
       Article(Basic, {"b1", std::string(255, 'x') + "From a@b.c Fri Jan  1 10:00:00 2027", "b2"}) + Article(Basic, {"c1"}),
       {{"b1", std::string(255, 'x'), "From a@b.c Fri Jan  1 10:00:00 2027", "b2"}, {"c1"}}},
      {"an old-rule separator as the rest of a cut line stays in the body",
       Article(Basic, {std::string(510, 'x') + "From x 1993 12:00", "b2"}),
       {{std::string(255, 'x'), std::string(255, 'x'), "From x 1993 12:00", "b2"}}},
      {"a separator after a line of 255 and its empty rest",
       Article(Basic, {"b1", std::string(255, 'x')}) + Article(Basic, {"c1"}),
       {{"b1", std::string(255, 'x'), ""}, {"c1"}}},
      {"a separator after a cut line", Article(Basic, {std::string(300, 'x')}) + Article(Basic, {"c1"}),
       {{std::string(255, 'x'), std::string(45, 'x')}, {"c1"}}},
      {"a quoted >From line stays in the body",
       Article(Basic, {"b1", ">From a@b.c Fri Jan  1 10:00:00 2027", "b2"}),
       {{"b1", ">From a@b.c Fri Jan  1 10:00:00 2027", "b2"}}},
      {"an empty line after the body is a body line", Article(Basic, {"b1"}) + "\n", {{"b1", ""}}},
      {"the header's empty line is the last line", Separator() + Basic[0] + "\n" + Basic[1] + "\n\n", {}},
      {"no complete header", Separator() + Basic[0] + "\nbody\n", {}},
      {"the first byte 26 is a header line; the file reads on", "\x1a" + Article(Basic, {"b"}).substr(0),
       {{"b"}}},
      {"byte 26 at the start of a line ends the data", Article(Basic, {"b1"}) + "\x1a" + Article(Basic, {"c"}),
       {{"b1"}}},
  };
  for (const Case& c : cases) {
    ResetConversionState();
    ConvertedSpool run({{"a.txt", c.spool}});
    ASSERT_EQ(run.ExitCode, -1) << c.what;
    std::vector<WalkedMessage> messages = Parse(run);
    ASSERT_EQ(messages.size(), c.bodies.size()) << c.what;
    for (std::size_t i = 0; i < messages.size(); ++i) EXPECT_EQ(BodyText(messages[i]), c.bodies[i]) << c.what;
  }
}

// A sender without "@" (a bare name, a bang path) still ends the header, so
// its article is not run into the next one under mixed headers.
TEST_F(SpoolScanTest, FromWithoutAtKeepsEachArticleWhole) {
  // The headers that a message needs come in different orders here, so a header ended too early
  // would lose the Subject or Date that follows From.
  std::string spool = Article({"From: John Doe", "Date: 1 Jan 93 10:00", "Subject: first"}, {"b1"}) +
                      Article({"From: raptor!rlove (Robert B. Love )", "Subject: second", "Date: 2 Feb 93 11:00"},
                              {"c1"}) +
                      Article({"From: x@y (X)", "Subject: third", "Date: 3 Mar 93 12:00"}, {"d1"});
  ConvertedSpool run({{"a", spool}});
  std::vector<WalkedMessage> m = Parse(run);
  ASSERT_EQ(m.size(), 3u);
  struct Expected {
    std::vector<std::string> body;
    std::string from, subject, date, number;
  } expected[] = {
      {{"b1"}, "John Doe", "first", "01-01-93", "1"},
      {{"c1"}, "Robert B. Love ", "second", "02-02-93", "2"},
      {{"d1"}, "X", "third", "03-03-93", "3"},
  };
  for (std::size_t i = 0; i < 3; ++i) {
    const Expected& e = expected[i];
    EXPECT_EQ(BodyText(m[i]), e.body) << i;
    // The field is compared with its blank fill. The expected text must not be longer than 25, or
    // the unsigned subtraction wraps. The blank that ends "Robert B. Love " looks the same as the
    // fill, so this check cannot tell whether it was kept.
    EXPECT_EQ(Field(m[i].Header, FromNameOffset, 25), e.from + std::string(25 - e.from.size(), ' ')) << i;
    EXPECT_EQ(Field(m[i].Header, SubjectOffset, 25), e.subject + std::string(25 - e.subject.size(), ' ')) << i;
    EXPECT_EQ(Field(m[i].Header, DateOffset, 8), e.date) << i;
    EXPECT_EQ(Field(m[i].Header, MsgNumberOffset, 7), e.number + std::string(7 - e.number.size(), ' ')) << i;
  }
}

TEST_F(SpoolScanTest, EmptyFileAndUnreadableFileAndMessageNumbers) {
  AddOsFault({OsOp::Open, false, "c-locked", 1, false, EACCES});
  ConvertedSpool run({{"a-empty", ""},
                      {"b-one", Article(Basic, {"x"})},
                      {"c-locked", Article(Basic, {"never"})},
                      {"d-two", Article(Basic, {"y"}) + Article(Basic, {"z"})}});
  EXPECT_EQ(run.ExitCode, -1);
  std::vector<WalkedMessage> m = Parse(run);
  ASSERT_EQ(m.size(), 3u);
  // The empty file takes number 1; the unreadable file takes none.
  const char* numbers[] = {"2      ", "3      ", "4      "};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(Field(m[i].Header, MsgNumberOffset, 7), numbers[i]);
    EXPECT_EQ(QwkWordAt(reinterpret_cast<const std::uint8_t*>(m[i].Header.data()), LogicalNumberOffset), i + 2);
  }
  EXPECT_NE(CapturedFailureText.find("c-locked"), std::string::npos) << CapturedFailureText;
  EXPECT_NE(CapturedFailureText.find("ccess denied"), std::string::npos) << CapturedFailureText;
  EXPECT_EQ(CapturedFailureText.find("\r\n"), CapturedFailureText.size() - 2) << "one line";
}

TEST_F(SpoolScanTest, HeaderCopiesInOrderAndHeaderFields) {
  std::string refs = "References: <1@a>  <2@b>  ";
  std::string spool = Article({"Lines: 1", refs, "Message-ID: <m@x>", "Reply-To: r@x", "Subject: Hi there",
                               "To: \"Ann B\" <ann@x>", "From: jd@host.edu (John Doe)", "Newsgroups: a.b,c.d ",
                               "Date: 6 Jun 95 9:05 EST", "X-Other: y"},
                              {"body"});
  ConvertedSpool run({{"a", spool}});
  std::vector<WalkedMessage> m = Parse(run);
  ASSERT_EQ(m.size(), 1u);
  std::vector<std::string> expected = {"Date: 6 Jun 95 9:05 EST", "Newsgroups: a.b,c.d ", "From: jd@host.edu (John Doe)",
                                       "To: \"Ann B\" <ann@x>", "Subject: Hi there", "Reply-To: r@x",
                                       "Message-ID: <m@x>", refs, "", "body"};
  EXPECT_EQ(m[0].Lines, expected);
  const std::string& h = m[0].Header;
  EXPECT_EQ(Field(h, ToNameOffset, 25), "\"Ann B\"" + std::string(18, ' '));
  EXPECT_EQ(Field(h, FromNameOffset, 25), "John Doe" + std::string(17, ' '));
  EXPECT_EQ(Field(h, TimeOffset, 5), "09:05");
  EXPECT_EQ(QwkWordAt(reinterpret_cast<const std::uint8_t*>(h.data()), ConferenceOffset), 1);
  EXPECT_EQ(ConferenceTable.Names[1].View(), "a.b");
  EXPECT_EQ(Row23().substr(1, 78), Padded78(" Messages Processed: 1 -> a.b (1)"));
  EXPECT_EQ(Screen.Cells[1 + 80 * 22].Attr, 0x5F);
  EXPECT_EQ(Screen.Cells[78 + 80 * 22].Attr, 0x5F);
  EXPECT_EQ(Screen.Cells[79 + 80 * 22].Attr, 0x07);  // column 80 untouched
}

TEST_F(SpoolScanTest, OnlyFromAndDateGiveToAllAndConferenceZero) {
  ConvertedSpool run({{"a", Article(Basic, {"b"})}});
  std::vector<WalkedMessage> m = Parse(run);
  ASSERT_EQ(m.size(), 1u);
  // Dropping six characters and adding the header name back gives the same text; the point is the
  // order, Date before From although the spool has From first.
  EXPECT_EQ(m[0].Lines, (std::vector<std::string>{"Date: " + Basic[1].substr(6), "From: " + Basic[0].substr(6), "",
                                                   "b"}));
  EXPECT_EQ(Field(m[0].Header, ToNameOffset, 25), "ALL" + std::string(22, ' '));
  EXPECT_EQ(Field(m[0].Header, SubjectOffset, 25), std::string(25, ' '));
  EXPECT_EQ(QwkWordAt(reinterpret_cast<const std::uint8_t*>(m[0].Header.data()), ConferenceOffset), 0);
  // Without Newsgroups the name is empty, which leaves two blanks between the arrow and "(0)".
  EXPECT_EQ(Row23().substr(1, 78), Padded78(" Messages Processed: 1 ->  (0)"));
}

TEST_F(SpoolScanTest, NamesAndSubjectCutAndLongCopyLines) {
  std::string subject(247, 's');
  std::string group(70, 'g');
  // The subject line has 255 characters: its line feed then reads as an
  // empty line, which ends the header; the article's own empty line becomes
  // the first body line.
  std::string spool = Article({"From: " + std::string(30, 'n') + "@x", "Date: 6 Jun 95 9:05",
                               "To: t@x (" + std::string(20, 'a') + " " + std::string(20, 'b') + ")",
                               "Newsgroups: " + group, "Subject:" + subject},
                              {"b"});
  ConvertedSpool run({{"a", spool}});
  std::vector<WalkedMessage> m = Parse(run);
  ASSERT_EQ(m.size(), 1u);
  // The value keeps 246 characters; "Subject: " and they fill 255.
  EXPECT_EQ(m[0].Lines[4], ("Subject: " + subject).substr(0, 255));
  EXPECT_EQ(BodyText(m[0]), (std::vector<std::string>{"", "b"}));
  EXPECT_EQ(Field(m[0].Header, SubjectOffset, 25), subject.substr(0, 25));
  EXPECT_EQ(Field(m[0].Header, FromNameOffset, 25), std::string(25, 'n'));
  // 20 letters, the blank and four more letters fill the 25 characters.
  EXPECT_EQ(Field(m[0].Header, ToNameOffset, 25), std::string(20, 'a') + " bbbb");
  std::string status = " Messages Processed: 1 -> " + group + " (1)";
  // 26 characters stand before the group name, so 52 of its letters show and the conference number
  // falls off the row.
  EXPECT_EQ(Row23().substr(1, 78), status.substr(0, 78));
  // The table keeps 60 characters of the 70.
  EXPECT_EQ(ConferenceTable.Names[1].View(), group.substr(0, 60));
}

TEST_F(SpoolScanTest, BlockCountsAndFill) {
  // The copies of Basic: "Date: " and 28 characters, "From: " and 22, the
  // empty line, each with its terminator: 35 + 29 + 1 = 65 bytes.
  std::size_t copies = ("Date: " + Basic[1].substr(6)).size() + 1 + ("From: " + Basic[0].substr(6)).size() + 1 + 1;
  // The cases below are worked out from this size, so a change to Basic must stop the test here.
  ASSERT_EQ(copies, 65u);
  struct Case {
    std::size_t body;  // bytes of the whole body before the fill
    // The count includes the header block: a body of 128 bytes gives 2, and one byte more gives 3.
    std::uint32_t blocks;
  } cases[] = {{128, 2}, {129, 3}, {256, 3}, {255, 3}, {257, 4}, {65 + 2, 2}};
  for (const Case& c : cases) {
    ResetConversionState();
    // Every body must have at least 66 bytes, or this wraps. The longest line, 257 - 66 = 191,
    // stays below the 255 characters at which the reader would cut it in two.
    std::size_t line = c.body - copies - 1;  // one body line and its terminator
    // The line ends the file: no empty line after it.
    ConvertedSpool run({{"a", Separator() + Basic[0] + "\n" + Basic[1] + "\n\n" + std::string(line, 'x')}});
    std::vector<WalkedMessage> m = Parse(run);
    ASSERT_EQ(m.size(), 1u) << c.body;
    EXPECT_EQ(m[0].Blocks, c.blocks) << c.body;
    // The outer remainder turns a fill of 128 into none: a body of 128 bytes gets no blanks, one
    // of 129 gets 127.
    EXPECT_EQ(m[0].Fill, std::string((128 - c.body % 128) % 128, ' ')) << c.body;
    // The file has 128 bytes of its own before the first message, so a message of 2 blocks makes
    // 384 bytes.
    EXPECT_EQ(run.Messages.size(), 128u + 128u * c.blocks) << c.body;
  }
}

TEST_F(SpoolScanTest, ConferenceNumbersAreLittleEndian) {
  // These take the numbers 1 to 299, so the new group gets 300, which needs both bytes: 1 * 256 +
  // 44.
  for (int n = 1; n < 300; ++n) FindOrAddConference(std::string("g").append(std::to_string(n)));
  ConvertedSpool run({{"a", Article(With(Basic, "Newsgroups: new.group"), {"b"})}});
  std::vector<WalkedMessage> m = Parse(run);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(static_cast<std::uint8_t>(m[0].Header[123]), 44);
  EXPECT_EQ(static_cast<std::uint8_t>(m[0].Header[124]), 1);
  EXPECT_EQ(Row23().substr(1, 78), Padded78(" Messages Processed: 1 -> new.group (300)"));
}

TEST_F(SpoolScanTest, BodyBeyond65535BlocksGetsItsTrueCount) {
  // 70,000 lines of 127 characters: 128 bytes each, 70,000 body blocks.
  std::string body;
  // With its terminator the line fills exactly one block.
  std::string line(127, 'z');
  for (int i = 0; i < 70000; ++i) body += line + "\n";
  std::string spool = Separator() + Basic[0] + "\n" + Basic[1] + "\n\n" + body + Article(Basic, {"after"});
  ConvertedSpool run({{"a", spool}});
  std::vector<WalkedMessage> m = Parse(run);
  ASSERT_EQ(m.size(), 2u);
  // 65 bytes of copies + 70,000 * 128, filled: 70,001 body blocks.
  EXPECT_EQ(m[0].Blocks, 70002u);
  EXPECT_EQ(Field(m[0].Header, BlockCountOffset, 6), "70002 ");
  // The second article comes out whole, so the reader found the end of the long body.
  EXPECT_EQ(BodyText(m[1]), (std::vector<std::string>{"after"}));
}

TEST_F(SpoolScanTest, MessageIsCutAtTheLastLineThatFits999999Blocks) {
  // Lines of 127 characters take 128 bytes each. After the 65 bytes of
  // copies, 999,997 lines fit: 127,999,681 bytes, filled to 999,998 body
  // blocks, 999,999 in all. The 999,998th line and the rest are left out.
  std::string head = Separator() + Basic[0] + "\n" + Basic[1] + "\n\n";
  std::string line(127, 'q');
  line += '\n';
  std::string spool;
  // Reserving up front avoids copying about 128 million bytes again and again as the text grows.
  spool.reserve(head.size() + 1000010 * line.size() + 200);
  spool += head;
  for (int i = 0; i < 1000010; ++i) spool += line;
  spool += Article(Basic, {"after"});
  ConvertedSpool run({{"a", spool}});
  // The spool text is not needed after the run. Clearing alone would keep its memory, so
  // shrink_to_fit asks for it back before the messages are cut into further copies.
  spool.clear();
  spool.shrink_to_fit();
  ASSERT_EQ(run.ExitCode, -1);
  std::string problem;
  std::vector<WalkedMessage> m = WalkBlockCounts(run.Messages, &problem);
  ASSERT_EQ(problem, "");
  ASSERT_EQ(m.size(), 2u);
  // This is the largest count that six digits can hold.
  EXPECT_EQ(Field(m[0].Header, BlockCountOffset, 6), "999999");
  // The 3 are the Date and From copies and the empty line.
  EXPECT_EQ(m[0].Lines.size(), 3u + 999997u);
  // 999,998 * 128 = 127,999,744, which is 63 more than the 127,999,681 bytes of text.
  EXPECT_EQ(m[0].Fill, std::string(63, ' '));
  // The 13 lines left out are passed over and do not turn into a message: the next one is the
  // article after them, with number 2.
  EXPECT_EQ(BodyText(m[1]), (std::vector<std::string>{"after"}));
  EXPECT_EQ(Field(m[1].Header, MsgNumberOffset, 7), "2      ");
}

TEST_F(SpoolScanTest, RecipientDateAndTimeFieldsOfOddValues) {
  struct Case {
    std::vector<std::string> headers;
    std::string to_name, date, time;
  } cases[] = {
      // A recipient whose display name comes out empty stays blank; only an
      // empty "To:" gives "ALL".
      {{"From: a@b", "Date: 6 Jun 95 9:05", "To: t@x ()"}, "", "06-06-95", "09:05"},
      {{"From: a@b", "Date: 6 Jun 95 9:05", "To: \t "}, "ALL", "06-06-95", "09:05"},
      // A short date text leaves blanks; a long one is cut to 8, the time to 5.
      {{"From: a@b", "Date: x"}, "ALL", "00-0X-", ""},
      {{"From: a@b", "Date: Tue 6 Jun 1995"}, "ALL", "00-TUE-J", "1995"},
      {{"From: a@b", "Date: 6 Jun 1995"}, "ALL", "06-06-95", ""},
      {{"From: a@b", "Date: Tue, 6 Jun 1995 14:05:33 GMT"}, "ALL", "06-06-95", "14:05"},
  };
  for (const Case& c : cases) {
    ResetConversionState();
    ConvertedSpool run({{"a", Article(c.headers, {"b"})}});
    std::vector<WalkedMessage> m = Parse(run);
    ASSERT_EQ(m.size(), 1u) << c.headers.back();
    const std::string& h = m[0].Header;
    EXPECT_EQ(Field(h, ToNameOffset, ToNameWidth), c.to_name + std::string(25 - c.to_name.size(), ' ')) << c.headers.back();
    // ConvertDate gives "00-TUE-JUN" for the weekday without a comma, and the field keeps
    // "00-TUE-J". The six characters of "00-0X-" are followed by two blanks.
    EXPECT_EQ(Field(h, DateOffset, DateWidth), c.date + std::string(8 - c.date.size(), ' ')) << c.headers.back();
    EXPECT_EQ(Field(h, TimeOffset, TimeWidth), c.time + std::string(5 - c.time.size(), ' ')) << c.headers.back();
  }
}

TEST_F(SpoolScanTest, MessageNumbersWrapPast65535) {
  // The counter is 16-bit, as the header's numbers are: after 65,535 comes 0.
  ScratchDir scratch;
  std::string root = scratch.Path;
  WriteFileBytes(root + "/s", Article(Basic, {"w"}) + Article(Basic, {"x"}) + Article(Basic, {"y"}) + Article(Basic, {"z"}));
  UseDirectories(root, root);
  AllocateBlock(SpoolBuffer, SpoolBufferBytes);
  OpenMessageFile();
  PacketFiles.MessageCounter = 65533;
  ConvertSpoolFile(root + "/s");
  CloseMessageFile();
  FreeBlock(SpoolBuffer);
  std::vector<WalkedMessage> m = WalkBlockCounts(ReadFileBytes(MessagesPath));
  ASSERT_EQ(m.size(), 4u);
  const char* numbers[] = {"65534  ", "65535  ", "0      ", "1      "};
  const std::uint16_t logical[] = {65534, 65535, 0, 1};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(Field(m[i].Header, MsgNumberOffset, MsgNumberWidth), numbers[i]);
    EXPECT_EQ(QwkWordAt(reinterpret_cast<const std::uint8_t*>(m[i].Header.data()), LogicalNumberOffset), logical[i]);
  }
  EXPECT_EQ(Row23().substr(1, 78), Padded78(" Messages Processed: 1 ->  (0)"));
}

TEST_F(SpoolScanTest, SpoolPathsLongerThan255CharactersAreRead) {
  // Paths are never cut to a DOS length: a cut path names a wrong file.
  std::size_t dir_size = (ScratchDir().Path + "/spool").size();
  ASSERT_LT(dir_size + 1, 255u);
  std::string name(255 - dir_size, 'l');  // dir, "/" and the name: 256
  ConvertedSpool run({{name, Article(Basic, {"long"})}});
  ASSERT_EQ(run.SpoolDir.size(), dir_size);
  std::vector<WalkedMessage> m = Parse(run);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(BodyText(m[0]), (std::vector<std::string>{"long"}));
  EXPECT_EQ(SpoolReader.Path, run.SpoolDir + "/" + name);
  EXPECT_EQ(CapturedFailureText, "");
}

namespace {
// Bodies that stop the runs of plain lines in each of their ways, at every
// place in a 64-byte block and across the refills of the spool buffer.
std::string RunStoppers() {
  std::string spool;
  const std::vector<std::string> stoppers = {
      "carriage return\r", std::string(254, 'w'), std::string(255, 'x'), std::string(300, 'y'), "From somebody else",
      "From a@b 1993 12:00", "Fine line", "", "F", "line\r\r", "tab\tand \xe3 byte"};
  // The number of plain lines before the stopper goes round in 23 and the stoppers in 11, which
  // share no factor. Within 253 articles each stopper has followed each number of lines from 0 to
  // 22.
  for (int n = 0; n < 400; ++n) {
    std::vector<std::string> body;
    // The lengths run from 0 to 89 and shift with n, which moves the stopper through the 64-byte
    // blocks. For n = 3 the lines have 21, 34 and 47 characters.
    for (int k = 0; k < n % 23; ++k) body.push_back(std::string(static_cast<std::size_t>(n * 7 + k * 13) % 90, 'a' + k % 26));
    body.push_back(stoppers[static_cast<std::size_t>(n) % stoppers.size()]);
    for (int k = 0; k < n % 5; ++k) body.push_back(std::string(static_cast<std::size_t>(k * 31 + n) % 130, 'p'));
    std::vector<std::string> headers = Basic;
    // Some limits fall inside the run of plain lines: n = 10 has ten of them and "Lines: 3".
    if (n % 7 == 3) headers.push_back("Lines: " + std::to_string(n % 4 + 1));
    spool += Article(headers, body);
  }
  return spool;
}

// Byte 26 ends a file's data: each of these in a file of its own.
std::vector<std::pair<std::string, std::string>> SpoolWithEndMarks() {
  std::vector<std::pair<std::string, std::string>> files = {{"a", RunStoppers()}};
  const std::vector<std::string> marks = {"end mark \x1a inside", "\x1a", "after the mark"};
  for (std::size_t n = 0; n < 40; ++n) {
    // The parentheses make n % 9 equal lines, possibly none, so the mark can also be the first
    // thing in the body.
    std::vector<std::string> body(n % 9, std::string(n * 5 % 70, 'm'));
    // Even n put the mark inside a line, where it ends that line and the text after it reads on as
    // another. Odd n put it at the start of a line, where the data ends and "after the mark" must
    // not appear.
    body.push_back(marks[n % 2]);
    body.push_back(marks[2]);
    files.push_back({"m" + std::to_string(n), Article(Basic, body)});
  }
  return files;
}
}  // namespace

TEST_F(SpoolScanTest, RunsOfPlainLinesGiveTheBytesOfTheLineByLineRules) {
  std::vector<std::pair<std::string, std::string>> files = SpoolWithEndMarks();
  // The first file must span several refills of the buffer, or runs that cross its edge would not
  // be tried.
  ASSERT_GT(files[0].second.size(), 3 * SpoolBufferBytes);
  int compared = 0;
  ExpectEveryBodyFormAgrees(files, 400, compared);
  // The count starts at 0, so a helper that compared nothing would not pass unnoticed.
  EXPECT_EQ(compared, 2);
}
