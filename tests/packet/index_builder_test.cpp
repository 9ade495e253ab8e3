#include <gtest/gtest.h>

#include <cerrno>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/run_end.h"
#include "console/screen.h"
#include "os/fault_seam.h"
#include "os/dos_file.h"
#include "io/file_ops.h"
#include "io/bufio.h"
#include "io/memory_block.h"
#include "io/file_queries.h"
#include "packet/index_builder.h"
#include "packet/index_feed.h"
#include "packet/ndx_record.h"
#include "console/console_text.h"
#include "support/in_process_run.h"
#include "support/packet_fixture.h"
#include "support/packet_walk.h"
#include "support/console_reset.h"

namespace {

using Messages = std::vector<PacketMessage>;
using Entries = std::vector<NdxEntry>;

PacketMessage M(std::uint16_t conference, std::string to, std::string subject, std::uint32_t blocks,
                std::string block_count = "") {
  return {conference, std::move(to), std::move(subject), blocks, std::move(block_count)};
}

class BuildIndexesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFileOpsForTests();
    ResetConsoleState();
    ClearOsFaults();
    packet = dir / "MESSAGES.DAT";
  }
  void TearDown() override {
    ClearIndexFeed();
    ClearOsFaults();
  }
  // The index files from the notes of the packet's messages, as the
  // conversion would have made them.
  void BuildFromNotes(const std::string& user) {
    NoteWalkedMessages(packet, user);
    BuildIndexes(packet, FileSizeOf(packet));
  }
  void Build(const Messages& messages, const std::string& user = "Nobody Here") {
    WritePacketFile(packet, messages);
    BuildFromNotes(user);
  }
  // The exit code of a run that must end, with the line it wrote.
  int BuildExpectingEnd(const std::string& user = "Nobody Here") {
    int code = ExitCodeOf([&] { BuildFromNotes(user); });
    if (code < 0) ADD_FAILURE() << "the run did not end";
    return code;
  }
  Entries Ndx(const std::string& name) { return ReadNdxFile(dir / name); }
  bool Exists(const std::string& name) { return std::filesystem::exists(dir / name); }
  std::vector<std::string> NdxFiles() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path))
      if (e.path().extension() == ".NDX") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Row24() {
    std::string text;
    for (int x = 1; x <= 80; ++x) text += static_cast<char>(Screen.Cells[(x - 1) + 80 * 23].Char);
    return text;
  }

  ScratchDir dir;
  FailureCapture capture;
  std::string packet;
};

TEST_F(BuildIndexesTest, RecordNumbersAsMsbinWithTheConferenceByte) {
  Build({M(3, "ALL", "one", 3), M(3, "ALL", "two", 2), M(3, "ALL", "three", 4)});
  EXPECT_EQ(ReadFileBytes(dir / "003.NDX").substr(0, 5), std::string("\x00\x00\x00\x82\x03", 5));
  EXPECT_EQ(Ndx("003.NDX"), (Entries{{2, 3}, {5, 3}, {7, 3}}));
  // 000.NDX was opened first but received nothing; PERSONAL.NDX neither.
  EXPECT_EQ(NdxFiles(), std::vector<std::string>{"003.NDX"});
  EXPECT_TRUE(capture.Lines.empty());
}

TEST_F(BuildIndexesTest, ConferenceByteAndFileNames) {
  Build({M(300, "ALL", "a", 2), M(7, "ALL", "b", 2), M(0, "ALL", "c", 2), M(1234, "ALL", "d", 2)});
  EXPECT_EQ(Ndx("300.NDX"), (Entries{{2, 0}}));
  EXPECT_EQ(Ndx("007.NDX"), (Entries{{4, 7}}));
  EXPECT_EQ(Ndx("000.NDX"), (Entries{{6, 0}}));
  EXPECT_EQ(Ndx("1234.NDX"), (Entries{{8, 0}}));
}

TEST_F(BuildIndexesTest, ConferenceThatComesBackIsAppendedInFileOrder) {
  Build({M(5, "ALL", "a", 2), M(7, "ALL", "b", 3), M(5, "ALL", "c", 2)});
  EXPECT_EQ(Ndx("005.NDX"), (Entries{{2, 5}, {7, 5}}));
  EXPECT_EQ(Ndx("007.NDX"), (Entries{{4, 7}}));
  EXPECT_EQ(NdxFiles(), (std::vector<std::string>{"005.NDX", "007.NDX"}));
}

TEST_F(BuildIndexesTest, AnIndexLeftFromAnEarlierRunIsAppendedTo) {
  WriteFileBytes(dir / "005.NDX", std::string("\x00\x00\x00\x81\x05", 5));
  Build({M(5, "ALL", "a", 2)});
  EXPECT_EQ(Ndx("005.NDX"), (Entries{{1, 5}, {2, 5}}));
}

TEST_F(BuildIndexesTest, CancelMessagesStayOutOfTheConferenceIndexOnly) {
  Build({M(4, "ALL", "cmsg cancel <1@x.org>", 2),
         M(4, "ALL", "CMSG CANCEL <2@x.org>", 2),
         M(4, "ALL", "Re: cmsg cancel <3@x>", 2),
         M(4, "John Smith", "cmsg cancel <4@x.org>", 2),
         M(4, "ALL", "cmsg cancel 5", 2)},
        "John Smith");
  EXPECT_EQ(Ndx("004.NDX"), (Entries{{4, 4}, {10, 4}}));
  EXPECT_EQ(Ndx("PERSONAL.NDX"), (Entries{{8, 4}}));
}

TEST_F(BuildIndexesTest, PersonalIndexHoldsWhatSoundsLikeTheUser) {
  Build({M(1, "JON SMITH", "a", 2),
         M(1, "ALL", "b", 2),
         M(2, "john smith", "c", 2),
         M(300, "Jon Smyth", "d", 2),
         M(2, "Joan Smith", "e", 2),
         M(2, " JON SMITH", "f", 2),
         M(2, "Jane Doe", "g", 2)},
        "John Smith");
  EXPECT_EQ(Ndx("PERSONAL.NDX"), (Entries{{2, 1}, {6, 2}, {8, 0}, {10, 2}}));
  EXPECT_EQ(Ndx("001.NDX").size(), 2u);
}

TEST_F(BuildIndexesTest, ProgressLineOnRow24) {
  Build({M(1, "ALL", "a", 2), M(12, "ALL", "b", 317)});
  std::string expected = " Indexing conference # 12 (40960 / 40960)";
  expected.resize(78, ' ');
  std::string row = Row24();
  EXPECT_EQ(row.substr(1, 78), expected);
  EXPECT_EQ(row[0], ' ');
  for (int x = 2; x <= 79; ++x) EXPECT_EQ(Screen.Cells[(x - 1) + 80 * 23].Attr, 0x5F) << x;
  EXPECT_EQ(Screen.Cells[0 + 80 * 23].Attr, 0x07);
  EXPECT_EQ(Screen.Cells[79 + 80 * 23].Attr, 0x07);
}

TEST_F(BuildIndexesTest, ManyConferencesInTurnEachGetTheirRecordsInOrder) {
  // More conferences than indexes are kept open at a time, visited in turn
  // three times; conference 0 comes back between them.
  Messages messages;
  for (int round = 0; round < 3; ++round)
    for (std::uint16_t c = 1; c <= 45; ++c) {
      messages.push_back(M(c, "ALL", "s", 2));
      if (c % 10 == 0) messages.push_back(M(0, "ALL", "s", 2));
    }
  Build(messages);
  std::vector<std::string> expected_names;
  for (std::uint16_t c = 0; c <= 45; ++c) {
    SCOPED_TRACE(c);
    Entries expected;
    for (std::uint32_t k = 0; k < messages.size(); ++k)
      if (messages[k].Conference == c) expected.push_back({2 + 2 * k, static_cast<std::uint8_t>(c)});
    char name[16];
    std::snprintf(name, sizeof name, "%03u.NDX", static_cast<unsigned>(c));
    EXPECT_EQ(Ndx(name), expected);
    expected_names.push_back(name);
  }
  EXPECT_EQ(NdxFiles(), expected_names);
  EXPECT_TRUE(capture.Lines.empty());
}

TEST_F(BuildIndexesTest, MoreThan65535BlocksAreIndexedToTheLastMessage) {
  // Messages of more than 32768 blocks are legitimate, and record numbers
  // pass 65536 without wrapping.
  Messages messages = {M(1, "ALL", "big", 40000), M(2, "ALL", "bigger", 30000)};
  for (int i = 0; i < 600; ++i) messages.push_back(M(3, "ALL", "small", 2));
  Build(messages);
  EXPECT_EQ(Ndx("001.NDX"), (Entries{{2, 1}}));
  EXPECT_EQ(Ndx("002.NDX"), (Entries{{40002, 2}}));
  Entries third = Ndx("003.NDX");
  ASSERT_EQ(third.size(), 600u);
  EXPECT_EQ(third.front().Record, 70002u);
  EXPECT_EQ(third.back().Record, 70002u + 2 * 599);
  EXPECT_EQ(std::filesystem::file_size(packet), 128u * (70001 + 1200));
}

// A packet of its header block alone (a run without articles) is an empty
// packet: the indexes opened before the first message go again, empty.
TEST_F(BuildIndexesTest, TheHeaderBlockAloneGivesNoIndexFiles) {
  WriteFileBytes(packet, std::string(128, ' '));
  BuildFromNotes("Nobody Here");
  EXPECT_EQ(NdxFiles(), std::vector<std::string>{});
  EXPECT_TRUE(capture.Lines.empty());
}

// A stop in the middle of the pass (here the buffer of a third conference
// index refused) lets go of every buffer and handle on the way out, and the
// records still waiting in a buffer are not written, as when the process ends.
TEST_F(BuildIndexesTest, StopInThePassLetsGoOfBuffersAndHandles) {
  WritePacketFile(packet, {M(1, "ALL", "a", 2), M(1, "ALL", "b", 2), M(2, "ALL", "c", 2)});
  auto open_descriptors = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator{});
  };
  long descriptors = open_descriptors();
  std::size_t held = MemoryBytesHeld();
  // 512-record windows for 000.NDX, PERSONAL.NDX and 001.NDX; 002.NDX
  // finds no room.
  SetMemoryLimitForTests(held + 3 * 512 * NdxRecordBytes + 16);
  int code = BuildExpectingEnd();
  SetMemoryLimitForTests(0);
  EXPECT_EQ(code, 99);
  EXPECT_EQ(MemoryBytesHeld(), held);
  EXPECT_EQ(open_descriptors(), descriptors);
  EXPECT_EQ(std::filesystem::file_size(dir / "001.NDX"), 0u) << "pending records stay unwritten";
  EXPECT_EQ(std::filesystem::file_size(dir / "002.NDX"), 0u) << "created before its buffer was refused";
}

// A packet must not hold an index that misses records: any index file that
// cannot be created, opened, positioned, written or closed (after the
// retries of its operation) stops the run, naming the file and the reason.
TEST_F(BuildIndexesTest, AnIndexOperationThatFailsStopsTheRun) {
  struct Case {
    const char* Name;
    OsOp Op;
    const char* File;
    int Errno;  // the fault's
    bool Existing;  // the index is there before the pass
    const char* Reason;
  } cases[] = {
      {"conference index not creatable", OsOp::Create, "007.NDX", EACCES, false, "access denied (DOS error 5)"},
      {"personal index not creatable", OsOp::Create, "PERSONAL.NDX", ENOSPC, false, "disk full (DOS error 101)"},
      {"conference index refused", OsOp::Open, "005.NDX", EACCES, false, "access denied (DOS error 5)"},
      {"existing personal index refused", OsOp::Open, "PERSONAL.NDX", EBUSY, true,
       "file in use (DOS error 32)"},
      {"no end to append at", OsOp::Seek, "005.NDX", ESPIPE, false, "seek error (DOS error 25)"},
      {"short write", OsOp::Write, "005.NDX", ENOSPC, false, "disk full (DOS error 101)"},
      {"write error", OsOp::Write, "PERSONAL.NDX", EIO, false, "write fault (DOS error 29)"},
      {"close of a kept index", OsOp::Close, "007.NDX", EIO, false, "write fault (DOS error 29)"},
      {"close of the personal index", OsOp::Close, "PERSONAL.NDX", EIO, false,
       "write fault (DOS error 29)"},
  };
  TextDriver.Mode = ConsoleMode::Plain;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    for (const std::string& name : NdxFiles()) std::filesystem::remove(dir / name);
    if (c.Existing) WriteFileBytes(dir / c.File, "");
    RetryCount = 2;
    ClearOsFaults();
    AddOsFault({c.Op, false, c.File, 1, true, c.Errno});
    WritePacketFile(packet, {M(5, "John Smith", "a", 2), M(7, "ALL", "b", 2), M(5, "ALL", "c", 2)});
    PlainCapture plain;
    EXPECT_EQ(BuildExpectingEnd("John Smith"), 1);
    EXPECT_EQ(plain.Stderr(), "Unable to write index file: " + (dir / c.File) + ": " + c.Reason + "\n");
  }
}

// Without faults the same packet gives all three indexes, so each case
// above stopped at its own fault.
TEST_F(BuildIndexesTest, ThePacketOfTheFailureCasesIndexesWhole) {
  Build({M(5, "John Smith", "a", 2), M(7, "ALL", "b", 2), M(5, "ALL", "c", 2)}, "John Smith");
  EXPECT_EQ(Ndx("005.NDX"), (Entries{{2, 5}, {6, 5}}));
  EXPECT_EQ(Ndx("007.NDX"), (Entries{{4, 7}}));
  EXPECT_EQ(Ndx("PERSONAL.NDX"), (Entries{{2, 5}}));
}

TEST_F(BuildIndexesTest, LongPathsAreNotCut) {
  std::string deep = dir / (std::string(60, 'd') + "/" + std::string(60, 'e'));
  std::filesystem::create_directories(deep);
  packet = deep + "/MESSAGES.DAT";
  Build({M(9, "ALL", "a", 2)});
  EXPECT_EQ(ReadNdxFile(deep + "/009.NDX"), (Entries{{2, 9}}));
  EXPECT_TRUE(capture.Lines.empty());
}

}  // namespace
