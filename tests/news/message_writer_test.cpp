#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "console/screen.h"
#include "news/article_fields.h"
#include "news/message_writer.h"
#include "news/name_date.h"
#include "packet/message_file.h"
#include "packet/qwk_header.h"
#include "setup/conference_table.h"
#include "setup/config.h"
#include "support/conversion_fixture.h"

// Each message's header is patched from the one before rather than built
// anew; these tests build every header they expect from the article's values
// and compare the file with it, field by field.
namespace {

struct Article {
  std::string From, To, Subject, Group;
  int BodyLines = 1;  // of 127 characters, so each takes one block
};

struct Expected {
  std::string Number, From, To, Subject, Date, Time;
  std::uint16_t Conference = 0, Logical = 0;
  std::uint32_t Blocks = 0;
};

void Put(std::string& header, std::size_t offset, std::size_t width, std::string_view text) {
  header.replace(offset, width, std::string(text.substr(0, width)) + std::string(width - std::min(width, text.size()), ' '));
}

std::string HeaderOf(const Expected& e) {
  std::string h(128, ' ');
  h[0] = '-';
  Put(h, 1, 7, e.Number);
  Put(h, 8, 8, e.Date);
  Put(h, 16, 5, e.Time);
  Put(h, 21, 25, e.To);
  Put(h, 46, 25, e.From);
  Put(h, 71, 25, e.Subject);
  Put(h, 116, 6, std::to_string(e.Blocks));
  h[122] = static_cast<char>(225);
  h[123] = static_cast<char>(e.Conference & 0xFF);
  h[124] = static_cast<char>(e.Conference >> 8);
  h[125] = static_cast<char>(e.Logical & 0xFF);
  h[126] = static_cast<char>(e.Logical >> 8);
  h[127] = 0;
  return h;
}

std::string Row23() {
  std::string text;
  for (int x = 1; x <= 80; ++x) text += static_cast<char>(Screen.Cells[(x - 1) + 80 * 22].Char);
  return text;
}

std::string StatusText(std::string_view number, std::string_view group, std::uint16_t conference) {
  std::string line = " Messages Processed: " + std::string(number) + " -> " + std::string(group) + " (" +
                     std::to_string(conference) + ")";
  line.resize(78, ' ');
  return line;
}

constexpr const char* DateLine = "Date: Tue, 6 Jun 1995 14:05:33 GMT";

// Drives the writer as the spool scan does, on a MESSAGES.DAT of its own.
struct WriterRun {
  ScratchDir Dir;
  std::uint32_t LastBlocks = 0;  // of the message finished last

  WriterRun() {
    ResetConversionState();
    UseDirectories(Dir.Path, Dir.Path);
    OpenMessageFile();
  }

  // The article's values as its header would show them.
  Expected Begin(const Article& a) {
    ClearArticleFields();
    ClassifyHeaderLine("From: " + a.From);
    if (!a.To.empty()) ClassifyHeaderLine("To: " + a.To);
    ClassifyHeaderLine("Subject: " + a.Subject);
    ClassifyHeaderLine(DateLine);
    ClassifyHeaderLine("Newsgroups: " + a.Group);
    ClassifyHeaderLine("");
    ++PacketFiles.MessageCounter;
    SetMessageNumberText();
    Writer.BodyBytes = 0;
    BeginMessage();
    Expected e;
    e.Number = std::to_string(PacketFiles.MessageCounter);
    e.From = SenderName(ArticleFields.From).Str();
    e.To = a.To.empty() ? "ALL" : DisplayName(ArticleFields.To).Str();
    e.Subject = ArticleFields.Subject.Str();
    DateAndTime when = ConvertDate(ArticleFields.Date);
    e.Date = when.Date.Str();
    e.Time = when.Time.Str();
    e.Conference = static_cast<std::uint16_t>(ScanConferences(ArticleFields.Newsgroup, 0));
    e.Logical = PacketFiles.MessageCounter;
    e.Blocks = LastBlocks;
    return e;
  }

  // Finishes the message begun; its header, as expected, with its block count.
  Expected Finish(const Article& a, Expected e) {
    for (int i = 0; i < a.BodyLines; ++i) WriteBodyLine(std::string(127, 'b'));
    std::uint32_t start = Writer.HeaderPosition;
    FinishMessage();
    e.Blocks = LastBlocks = (StreamPosition(PacketFiles.Messages) - start) / 128;
    return e;
  }

  std::string Close() {
    CloseMessageFile();
    return ReadFileBytes(MessagesPath);
  }
};

std::string HeaderAt(const std::string& image, std::uint32_t position) { return image.substr(position, 128); }

// Names of every length around each field's width, groups that share their
// first 60 characters, and enough messages and blocks for the numbers to
// gain digits.
std::vector<Article> VariedArticles() {
  std::vector<Article> articles;
  std::string long_group = "comp." + std::string(60, 'x');
  const std::string groups[] = {"a.b",
                                "comp.sys.mac.hardware",
                                long_group + ".one",
                                long_group + ".two",
                                "rec.arts." + std::string(100, 'q'),
                                "sci.space"};
  for (int i = 0; i < 130; ++i) {
    Article a;
    std::size_t n = static_cast<std::size_t>(i % 31);
    a.From = "u" + std::to_string(i) + "@host.edu (" + std::string(n, static_cast<char>('A' + i % 26)) + ")";
    if (i % 7 == 3) a.To = "r@host.edu (" + std::string(n + 1, 'T') + ")";
    a.Subject = std::string(static_cast<std::size_t>((i * 5) % 40), static_cast<char>('a' + i % 26));
    a.Group = groups[i % 6] + (i % 11 == 0 ? std::to_string(i) : "");
    a.BodyLines = i < 20 ? i % 10 + 1 : i < 40 ? 93 + i % 10 : 1 + i % 3;
    articles.push_back(a);
  }
  return articles;
}
}  // namespace

TEST(MessageWriter, EveryHeaderHoldsItsArticleAndTheStatusLineFollows) {
  WriterRun run;
  std::vector<std::pair<std::uint32_t, std::string>> expected;
  std::set<std::uint32_t> counts;
  for (const Article& a : VariedArticles()) {
    Expected e = run.Finish(a, run.Begin(a));
    expected.emplace_back(Writer.HeaderPosition, HeaderOf(e));
    counts.insert(e.Blocks);
    SCOPED_TRACE(e.Number);
    EXPECT_EQ(Row23().substr(1, 78), StatusText(e.Number, ArticleFields.Newsgroup, e.Conference));
    EXPECT_EQ(Screen.Cells[80 * 22].Char, ' ');
    EXPECT_EQ(Screen.Cells[80 * 22 + 79].Char, ' ');
    EXPECT_EQ(Screen.Cells[80 * 22 + 1].Attr, 0x5F);
    EXPECT_EQ(Screen.Cells[80 * 22 + 78].Attr, 0x5F);
  }
  for (std::uint32_t c : {9u, 10u, 99u, 100u}) EXPECT_EQ(counts.count(c), 1u) << c << " blocks";
  std::string image = run.Close();
  for (const auto& [position, header] : expected) {
    SCOPED_TRACE(position);
    EXPECT_EQ(FirstDifference(header, HeaderAt(image, position)), "");
  }
}

// The provisional header is the final header of the message before with the
// new message's numbers; it stays when the message is never finished. An
// article left out leaves its values to the next provisional header, not its
// block count.
TEST(MessageWriter, ProvisionalHeaderIsTheHeaderBeforeWithTheNewNumbers) {
  WriterRun run;
  const Article first{"a@b.c (First Sender)", "", "The first subject", "x.y", 3};
  const Article dropped{"d@e.f (Dropped One)", "t@u.v (A Reader)", "Left out", "p.q", 1};
  const Article last{"g@h.i (Never Finished)", "", "Unfinished", "x.y", 1};
  Expected one = run.Finish(first, run.Begin(first));
  Expected gone = run.Begin(dropped);
  std::uint32_t dropped_at = Writer.HeaderPosition;
  StreamDiscardFrom(PacketFiles.Messages, Writer.HeaderPosition);
  run.Begin(last);
  std::uint32_t last_at = Writer.HeaderPosition;
  EXPECT_EQ(last_at, dropped_at);
  std::string image = run.Close();

  Expected provisional = gone;
  provisional.Number = "3";
  provisional.Logical = 3;
  provisional.Blocks = one.Blocks;
  ASSERT_GE(image.size(), last_at + 128);
  EXPECT_EQ(FirstDifference(HeaderOf(provisional), HeaderAt(image, last_at)), "");
  EXPECT_EQ(FirstDifference(HeaderOf(one), HeaderAt(image, 128)), "");
}

// The first message's provisional header has blank fields and a block count
// of 0, and a message number that passes 65,535 starts again at 0.
TEST(MessageWriter, FirstProvisionalHeaderAndNumbersPast65535) {
  WriterRun run;
  PacketFiles.MessageCounter = 65533;
  const Article a{"a@b.c (Some One)", "", "Subject", "x.y", 1};
  Expected e = run.Begin(a);
  ASSERT_EQ(PacketFiles.Messages.BufferStart, 0u);
  std::string provisional = HeaderAt(std::string(PacketFiles.Messages.Buffer, PacketFiles.Messages.Buffer + PacketFiles.Messages.BufferUsed),
                                     Writer.HeaderPosition);
  EXPECT_EQ(FirstDifference(HeaderOf({"65534", "", "", "", "", "", 0, 65534, 0}), provisional), "");
  std::vector<std::pair<std::uint32_t, std::string>> expected;
  e = run.Finish(a, e);
  expected.emplace_back(Writer.HeaderPosition, HeaderOf(e));
  for (const char* number : {"65535", "0", "1"}) {
    e = run.Finish(a, run.Begin(a));
    EXPECT_EQ(e.Number, number);
    EXPECT_EQ(Row23().substr(1, 78), StatusText(number, "x.y", 1));
    expected.emplace_back(Writer.HeaderPosition, HeaderOf(e));
  }
  std::string image = run.Close();
  for (const auto& [position, header] : expected) EXPECT_EQ(FirstDifference(header, HeaderAt(image, position)), "");
}

// The status line of a number the message number text does not hold.
TEST(MessageWriter, StatusLineOfACounterAheadOfTheNumberText) {
  ResetConversionState();
  Writer.HeaderValues.MsgNumber = 41;
  Writer.HeaderValues.MsgNumberText = "41";
  Writer.HeaderValues.ConferenceText = "12";
  ArticleFields.Newsgroup = std::string(90, 'g');
  PacketFiles.MessageCounter = 1234;
  ShowStatus();
  EXPECT_EQ(Row23().substr(1, 78), StatusText("1234", std::string(90, 'g'), 12));
  ArticleFields.Newsgroup = "";
  Writer.HeaderValues.MsgNumberText = "";
  Writer.HeaderValues.ConferenceText = "";
  PacketFiles.MessageCounter = 41;
  ShowStatus();
  std::string bare = " Messages Processed:  ->  ()";
  bare.resize(78, ' ');
  EXPECT_EQ(Row23().substr(1, 78), bare);
}
