#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "io/file_ops.h"
#include "io/file_queries.h"
#include "packet/index_builder.h"
#include "packet/index_feed.h"
#include "setup/run_values.h"
#include "setup/config.h"
#include "support/conversion_fixture.h"
#include "support/packet_fixture.h"
#include "support/synthetic_spool.h"

namespace {

constexpr std::uint32_t Articles = 70000;

// A fresh state, the synthetic spool written under root/spool and converted
// into root/work.
// Converted with the index wanted, so that the conversion notes every
// message for BuildIndexes.
void ConvertSyntheticSpool(const std::string& root, const SyntheticSpoolOptions& options, std::string_view user) {
  ResetConversionState();
  RunValues.IndexWanted = true;
  Config.UserName = user;
  std::filesystem::create_directories(root + "/spool");
  std::filesystem::create_directories(root + "/work");
  WriteSyntheticSpool(root + "/spool", options);
  UseDirectories(root + "/spool", root + "/work");
  ASSERT_EQ(RunConversionSteps(false), -1) << CapturedFailureText;
  RunValues.IndexWanted = false;
}

// A spool of more articles than the 16-bit message counter counts, converted
// and indexed in-process: every article must reach MESSAGES.DAT (then well
// past 65,535 blocks, over 8 MB) and every message its index.
TEST(Scale, MoreThan65535ArticlesConvertAndIndexToTheEnd) {
  ScratchDir scratch;
  std::string root = scratch.Path;
  SyntheticSpoolOptions options;
  options.Articles = Articles;
  options.PerFile = 10000;
  options.Tiny = true;
  ASSERT_NO_FATAL_FAILURE(ConvertSyntheticSpool(root, options, "Nobody Here"));
  std::string file = ReadFileBytes(MessagesPath);
  std::string problem;
  std::vector<WalkedMessage> messages = WalkBlockCounts(file, &problem);
  ASSERT_EQ(problem, "");
  ASSERT_EQ(messages.size(), Articles);
  EXPECT_GT(file.size(), 65535u * 128);

  // MsgNumber and LogicalNumber hold the 16-bit counter: past 65,535 the
  // numbers start again from 0, while the articles stay in order.
  for (std::uint32_t k : {1u, 65535u, 65536u, 65537u, Articles}) {
    SCOPED_TRACE(k);
    const WalkedMessage& m = messages[k - 1];
    std::uint16_t number = static_cast<std::uint16_t>(k);
    std::string text = std::to_string(number);
    EXPECT_EQ(Field(m.Header, 1, 7), text + std::string(7 - text.size(), ' '));
    EXPECT_EQ(static_cast<std::uint8_t>(m.Header[125]) | static_cast<std::uint8_t>(m.Header[126]) << 8, number);
    ASSERT_FALSE(m.Lines.empty());
    EXPECT_EQ(m.Lines.back(), "Body of article " + std::to_string(k));
  }

  BuildIndexes(MessagesPath, FileSizeOf(MessagesPath));
  ClearIndexFeed();
  // Every message is in exactly the index of its conference, in file order.
  std::map<std::uint32_t, std::uint16_t> conference_of;  // record number -> conference
  for (const WalkedMessage& m : messages) conference_of[m.Record] = m.Conference;
  std::size_t indexed = 0;
  std::uint32_t last_record = 0;
  for (const auto& entry : std::filesystem::directory_iterator(root + "/work")) {
    std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".NDX") continue;
    SCOPED_TRACE(name);
    ASSERT_NE(name, "PERSONAL.NDX");  // no article is addressed to the user
    std::uint16_t conference = static_cast<std::uint16_t>(std::stoi(name));
    std::uint32_t previous = 0;
    for (const NdxEntry& e : ReadNdxFile(entry.path().string())) {
      auto found = conference_of.find(e.Record);
      ASSERT_NE(found, conference_of.end()) << e.Record;
      EXPECT_EQ(found->second, conference);
      EXPECT_EQ(e.Conference, conference);
      EXPECT_GT(e.Record, previous);
      previous = e.Record;
      if (e.Record > last_record) last_record = e.Record;
      ++indexed;
    }
  }
  EXPECT_EQ(indexed, Articles);
  EXPECT_EQ(last_record, messages.back().Offset / 128 + 1);
}

// Articles of ordinary size, some addressed to the user: a MESSAGES.DAT past
// 8 MB whose last message still reaches its conference index and, when it is
// the user's, PERSONAL.NDX; nothing is indexed twice or left out.
TEST(Scale, MessagesDatOver8MBIsIndexedToItsLastMessage) {
  ScratchDir scratch;
  std::string root = scratch.Path;
  SyntheticSpoolOptions options;
  options.Articles = 5000;
  ASSERT_NO_FATAL_FAILURE(ConvertSyntheticSpool(root, options, SyntheticUserName));
  std::string file = ReadFileBytes(MessagesPath);
  ASSERT_GT(file.size(), 8u << 20);
  std::string problem;
  std::vector<WalkedMessage> messages = WalkBlockCounts(file, &problem);
  ASSERT_EQ(problem, "");
  ASSERT_EQ(messages.size(), options.Articles);

  std::vector<std::uint32_t> conference_records, personal_records;
  for (const WalkedMessage& m : messages) {
    conference_records.push_back(m.Offset / 128 + 1);
    if (Field(m.Header, 21, 25).starts_with(SyntheticUserName)) personal_records.push_back(m.Offset / 128 + 1);
  }
  ASSERT_FALSE(personal_records.empty());

  BuildIndexes(MessagesPath, FileSizeOf(MessagesPath));
  ClearIndexFeed();
  std::vector<std::uint32_t> indexed, personal;
  for (const auto& entry : std::filesystem::directory_iterator(root + "/work")) {
    if (entry.path().extension() != ".NDX") continue;
    std::vector<std::uint32_t>& into = entry.path().filename() == "PERSONAL.NDX" ? personal : indexed;
    for (const NdxEntry& e : ReadNdxFile(entry.path().string())) into.push_back(e.Record);
  }
  std::sort(indexed.begin(), indexed.end());
  EXPECT_EQ(indexed, conference_records);
  EXPECT_EQ(personal, personal_records);
  EXPECT_EQ(indexed.back(), (file.size() - 128 * messages.back().Blocks) / 128 + 1);
}

}  // namespace
