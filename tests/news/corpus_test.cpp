#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/text.h"
#include "packet/message_file.h"
#include "packet/qwk_header.h"
#include "setup/conference_table.h"
#include "setup/config.h"
#include "support/conversion_fixture.h"
#include "support/corpus.h"

namespace {
// Mixes in one byte at a time, wrapping at 64 bits, so the order of the bytes counts as well as
// their values.
std::uint64_t Checksum(const std::string& bytes) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

// At least one digit is needed and blanks may only follow: "12  " passes, while "", " 12" and "1
// 2" fail.
bool AllDigitsThenBlanks(const std::string& field) {
  std::size_t i = 0;
  while (i < field.size() && field[i] >= '0' && field[i] <= '9') ++i;
  if (i == 0) return false;
  while (i < field.size() && field[i] == ' ') ++i;
  return i == field.size();
}

// Only text closed by CR LF becomes a line: "a\r\n\r\nb" gives "a" and "", and the unended "b" is
// dropped.
std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t nl; (nl = text.find("\r\n", at)) != std::string::npos; at = nl + 2) lines.push_back(text.substr(at, nl - at));
  return lines;
}
}  // namespace

TEST(Corpus, ConvertsAllArticlesIntoAConsistentPacket) {
  if (CorpusDirectory().empty()) GTEST_SKIP() << "corpus not found under " << ZT_SHARED_DIR << "/corpus: real-article test skipped";
  ResetConversionState();
  ScratchDir scratch;
  std::string root = scratch.Path;
  std::string spool = root + "/spool", work = root + "/work";
  std::filesystem::create_directory(work);
  ASSERT_EQ(MakeCorpusSpool(spool), "");

  std::map<std::string, std::uint64_t> before;
  for (const auto& e : std::filesystem::directory_iterator(spool)) before[e.path().string()] = Checksum(ReadFileBytes(e.path()));
  ASSERT_EQ(before.size(), 20u);

  // The table a cross-post is looked up in: the list, then every group that
  // earlier articles added.
  std::set<std::string> listed = {"sci.space", "rec.autos", "alt.atheism", "talk.religion.misc", "comp.graphics"};
  for (const char* name : {"sci.space", "rec.autos", "alt.atheism", "talk.religion.misc", "comp.graphics"})
    FindOrAddConference(name);
  UseDirectories(spool, work);
  Config.BbsId = "HOMEBBS";
  ASSERT_EQ(RunConversionSteps(true), -1) << CapturedFailureText;

  std::string file = ReadFileBytes(work + "/MESSAGES.DAT");
  std::string problem;
  std::vector<WalkedMessage> messages = WalkBlockCounts(file, &problem);
  ASSERT_EQ(problem, "");
  std::uint64_t walked = 128;
  for (const WalkedMessage& m : messages) walked += 128ull * m.Blocks;
  EXPECT_EQ(walked, file.size()) << "block counts walk the file to its end";

  // 2000 articles; the six "From:" lines without "@" merge their articles
  // into the next ones, and body lines that look like separators split some.
  EXPECT_GE(PacketFiles.MessageCounter, 1990);
  EXPECT_LE(PacketFiles.MessageCounter, 2010);
  EXPECT_GT(messages.size(), 1980u);
  EXPECT_LE(messages.size(), PacketFiles.MessageCounter);

  std::vector<std::string> control = SplitCrLf(ReadFileBytes(work + "/CONTROL.DAT"));
  ASSERT_GE(control.size(), 13u);
  int highest = std::atoi(control[10].c_str());
  ASSERT_EQ(control.size(), 11u + 2u * (highest + 1));
  std::vector<std::string> names;
  for (int n = 0; n <= highest; ++n) {
    EXPECT_EQ(control[11 + 2 * n], std::to_string(n));
    names.push_back(control[12 + 2 * n]);
  }
  EXPECT_EQ(names[0], "electronic.mail");
  EXPECT_EQ(names[1], "sci.space");
  EXPECT_EQ(names[5], "comp.graphics");
  EXPECT_GE(highest, 20);  // the other groups of the corpus, and cross-posts' fallbacks

  long previous = 0;
  std::size_t cross_posts_to_listed = 0;
  for (const WalkedMessage& m : messages) {
    const std::string& h = m.Header;
    const auto* b = reinterpret_cast<const std::uint8_t*>(h.data());
    SCOPED_TRACE("message at " + std::to_string(m.Offset));
    EXPECT_EQ(h[StatusOffset], '-');
    ASSERT_TRUE(AllDigitsThenBlanks(Field(h, MsgNumberOffset, MsgNumberWidth)));
    long number = std::atol(Field(h, MsgNumberOffset, MsgNumberWidth).c_str());
    EXPECT_GT(number, previous);
    previous = number;
    EXPECT_EQ(QwkWordAt(b, LogicalNumberOffset), number);
    // Dates with a three-letter weekday and comma, or none, convert; others
    // (a weekday written in full) are misread as they are meant to be.
    std::string date_line = m.Lines.empty() ? "" : m.Lines[0];
    bool usual_date = date_line.rfind("Date: ", 0) == 0 && date_line.size() > 11 &&
                      (std::isdigit(static_cast<unsigned char>(date_line[6])) || date_line.substr(9, 2) == ", ");
    std::string date = Field(h, DateOffset, DateWidth);
    if (usual_date) {
      EXPECT_TRUE(date[2] == '-' && date[5] == '-' && date.substr(6) == "93" && date[0] == '0' && date[1] >= '2' &&
                date[1] <= '5')
          << date;
    }
    std::string time = Field(h, TimeOffset, TimeWidth);
    if (usual_date) {
      EXPECT_TRUE(time[2] == ':' && std::isdigit(static_cast<unsigned char>(time[0])) &&
                std::isdigit(static_cast<unsigned char>(time[4])))
          << time;
    }
    EXPECT_EQ(Field(h, PasswordOffset, PasswordWidth + RefNumberWidth), std::string(20, ' '));
    EXPECT_TRUE(AllDigitsThenBlanks(Field(h, BlockCountOffset, BlockCountWidth)));
    EXPECT_EQ(b[ActiveFlagOffset], 0xE1);
    EXPECT_EQ(b[NetTagOffset], 0);

    // The conference is the newsgroup chosen from the copied line.
    std::uint16_t conference = QwkWordAt(b, ConferenceOffset);
    ASSERT_LE(conference, highest);
    std::string line;
    for (const std::string& l : m.Lines) {
      if (l.empty()) break;
      if (l.rfind("Newsgroups:", 0) == 0) line = l;
    }
    std::string expected = "electronic.mail";
    if (!line.empty()) {
      std::string rest = line.substr(11);
      std::vector<std::string> pieces;
      for (std::size_t at = 0;;) {
        std::size_t comma = rest.find(',', at);
        pieces.emplace_back(Trim(rest.substr(at, comma == std::string::npos ? std::string::npos : comma - at)));
        if (comma == std::string::npos) break;
        at = comma + 1;
      }
      expected = pieces[0];
      if (pieces.size() > 1) {
        for (const std::string& p : pieces)
          if (listed.count(p)) {
            expected = p;
            if (p != pieces[0]) ++cross_posts_to_listed;
            break;
          }
      }
      if (expected.empty()) expected = "electronic.mail";
      listed.insert(expected.substr(0, 60));
    }
    EXPECT_EQ(names[conference], expected.substr(0, 60)) << line;
  }
  EXPECT_GT(cross_posts_to_listed, 0u) << "some cross-post is filed under a listed group";

  for (const auto& [path, sum] : before) EXPECT_EQ(Checksum(ReadFileBytes(path)), sum) << path << " changed";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(spool), std::filesystem::directory_iterator{}), 20);
}
