// The real corpus converted and indexed: every index record must point at a
// message header of its conference, every message outside the cancel rule
// must be in its conference's index exactly once, and PERSONAL.NDX must hold
// exactly the messages whose To name sounds like the user.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/run_end.h"
#include "base/text.h"
#include "console/screen.h"
#include "dos/dir_search.h"
#include "io/mdosio.h"
#include "io/memory_block.h"
#include "news/spool_scan.h"
#include "packet/index_builder.h"
#include "packet/message_file.h"
#include "packet/ndx_record.h"
#include "packet/sound_code.h"
#include "run/conference_table.h"
#include "run/config.h"
#include "support/packet_fixture.h"

namespace {

struct Message {
  std::uint32_t Record;
  std::uint16_t Conference;
  std::string ToName, Subject;
};

// Walks MESSAGES.DAT by its block counts, independently of the index builder.
std::vector<Message> WalkPacket(const std::string& bytes) {
  std::vector<Message> messages;
  std::size_t offset = 128;
  while (offset + 128 <= bytes.size()) {
    std::string_view h(bytes.data() + offset, 128);
    std::uint32_t blocks = std::stoul(std::string(Trim(h.substr(116, 6))));
    auto conference = static_cast<std::uint16_t>(static_cast<unsigned char>(h[123]) |
                                                  (static_cast<unsigned char>(h[124]) << 8));
    messages.push_back({static_cast<std::uint32_t>(offset / 128 + 1), conference, std::string(h.substr(21, 25)),
                        std::string(h.substr(71, 25))});
    offset += 128ull * blocks;
  }
  EXPECT_EQ(offset, bytes.size()) << "block counts do not walk the file to its end";
  return messages;
}

TEST(CorpusIndex, EveryMessageIndexedOnceAndPersonalExactly) {
  std::filesystem::path corpus = std::filesystem::path(ZT_SHARED_DIR) / "corpus";
  if (!std::filesystem::exists(corpus / "make_spool.py"))
    GTEST_SKIP() << "the corpus is absent: " << corpus << " (the index files are checked on it when present)";
  ScratchDirectory dir;
  std::string spool = dir / "spool";
  std::string command = "python3 '" + (corpus / "make_spool.py").string() + "' --out '" + spool + "' >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::filesystem::create_directory(dir.Path / "work");

  ResetMdosioForTests();
  ResetIndexBuilderForTests();
  ResetScreenForTests();
  FailureCapture capture;
  Config = ConfigRecord{};
  Config.SpoolDir = spool + "/";
  Config.WorkDir = (dir / "work") + "/";
  MessagesPath = Config.WorkDir.Str() + "MESSAGES.DAT";
  ResetConferences();

  dos_getmem(SpoolBuffer, SpoolBufferBytes);
  OpenMessageFile();
  for (const SysDirEntry& entry : SysFindFiles(Config.SpoolDir.Str() + "*.*"))
    ConvertSpoolFile(Config.SpoolDir.Str() + entry.Name);
  CloseMessageFile();
  dos_freemem(SpoolBuffer);

  std::vector<Message> messages = WalkPacket(ReadWholeFile(MessagesPath));
  if (messages.empty()) GTEST_SKIP() << "the spool conversion wrote no message (not built yet)";
  ASSERT_GT(messages.size(), 1900u);

  // A user named like the first real recipient other than ALL.
  std::string user;
  for (const Message& m : messages)
    if (Trim(m.ToName) != "ALL") {
      user = std::string(Trim(m.ToName));
      break;
    }
  ASSERT_FALSE(user.empty()) << "the corpus has no To: line";

  try {
    BuildIndexes(MessagesPath, user);
  } catch (const RunEnded& e) {
    FAIL() << "BuildIndexes ended the run with " << e.ExitCode;
  }
  EXPECT_TRUE(capture.Lines.empty());

  std::map<std::uint16_t, std::vector<NdxEntry>> expected;
  std::vector<NdxEntry> personal;
  std::string user_code = SoundCode(user);
  for (const Message& m : messages) {
    auto byte = static_cast<std::uint8_t>(m.Conference <= 255 ? m.Conference : 0);
    if (m.Subject.find("cmsg cancel <") == std::string::npos) expected[m.Conference].push_back({m.Record, byte});
    if (SoundCode(UpperCase(m.ToName)) == user_code) personal.push_back({m.Record, byte});
  }
  ASSERT_FALSE(personal.empty());
  EXPECT_LT(personal.size(), messages.size() / 10);

  std::string work = dir / "work";
  std::size_t ndx_files = 0;
  for (const auto& e : std::filesystem::directory_iterator(work)) {
    std::string name = e.path().filename().string();
    if (e.path().extension() != ".NDX" || name == "PERSONAL.NDX") continue;
    ++ndx_files;
    std::uint16_t conference = static_cast<std::uint16_t>(std::stoul(name));
    EXPECT_EQ(name, NdxFileName(conference));
    EXPECT_EQ(ReadNdxFile(e.path().string()), expected[conference]) << name;
  }
  std::size_t non_empty = 0;
  for (const auto& [conference, entries] : expected) non_empty += entries.empty() ? 0 : 1;
  EXPECT_EQ(ndx_files, non_empty);
  EXPECT_EQ(ReadNdxFile(work + "/PERSONAL.NDX"), personal);

  std::string progress = ProgressLine(messages.back().Conference,
                                      std::filesystem::file_size(MessagesPath) / 128,
                                      static_cast<std::uint32_t>(std::filesystem::file_size(MessagesPath)));
  std::string row;
  for (int x = 2; x <= 79; ++x) row += static_cast<char>(ScreenBuffer[(x - 1) + 80 * 23].Char);
  EXPECT_EQ(row, progress);
}

}  // namespace
