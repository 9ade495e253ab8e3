#include <gtest/gtest.h>

#include <cerrno>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "os/fault_seam.h"
#include "os/dos_file.h"
#include "news/spool_scan.h"
#include "packet/message_file.h"
#include "packet/message_stream.h"
#include "packet/qwk_header.h"
#include "setup/config.h"
#include "support/conversion_fixture.h"

namespace {
struct MessageFileTest : ::testing::Test {
  void SetUp() override { ResetConversionState(); }
};

std::string Article(int n, std::size_t body_bytes = 20) {
  return "From jd@host.edu Mon Jun  5 14:05:33 1995\nFrom: jd@host.edu\nDate: 6 Jun 95 9:05\nSubject: n" +
         std::to_string(n) + "\n\n" + std::string(body_bytes, 'b') + "\n";
}

std::string Articles(int count, std::size_t body_bytes = 20) {
  std::string spool;
  for (int i = 1; i <= count; ++i) spool += Article(i, body_bytes);
  return spool;
}
}  // namespace

TEST_F(MessageFileTest, NewFileWithoutArticleIsTheHeaderBlockAlone) {
  ConvertedSpool run({});
  EXPECT_EQ(run.ExitCode, -1);
  ASSERT_EQ(run.Messages.size(), 128u);
  std::string_view block = run.Messages;
  EXPECT_EQ(block.substr(0, 37), "Produced by Qmail Compatible ZT v1.01");
  EXPECT_EQ(block.substr(64, 2), "\r\n");
  EXPECT_EQ(block.substr(126, 2), "\r\n");
  // Lines filled with blanks, no other line end inside.
  EXPECT_EQ(block.substr(0, 64).find_first_of("\r\n"), std::string_view::npos);
  EXPECT_EQ(block.substr(66, 60).find_first_of("\r\n"), std::string_view::npos);
  EXPECT_EQ(block[63], ' ');
  EXPECT_EQ(block[125], ' ');
  EXPECT_EQ(block, PacketHeaderBlock());
}

// A file that an earlier run left, empty or not, is started anew: the
// spool is read from its start every time, so continuing it would hold
// every article twice.
TEST_F(MessageFileTest, ALeftoverFileIsStartedAnew) {
  ScratchDir scratch;
  std::string root = scratch.Path;
  std::filesystem::create_directory(root + "/spool");
  WriteFileBytes(root + "/spool/a", Articles(2));
  UseDirectories(root + "/spool", root);
  WriteFileBytes(MessagesPath, "");
  ASSERT_EQ(RunConversionSteps(false), -1);
  std::string first = ReadFileBytes(MessagesPath);
  ASSERT_EQ(first.substr(0, 128), PacketHeaderBlock());
  ASSERT_EQ(WalkBlockCounts(first).size(), 2u);

  ResetConversionState();
  UseDirectories(root + "/spool", root);
  ASSERT_EQ(RunConversionSteps(false), -1);
  EXPECT_EQ(ReadFileBytes(MessagesPath), first);
}

TEST_F(MessageFileTest, CannotOpenOrCreate) {
  struct Case {
    const char* what;
    void (*arrange)(const std::string& work);
    const char* reason;
  } cases[] = {
      {"the work directory is missing", [](const std::string& work) { std::filesystem::remove_all(work); },
       "path not found (DOS error 3)"},
      {"a directory has the name",
       [](const std::string& work) { std::filesystem::create_directory(work + "/MESSAGES.DAT"); },
       "access denied (DOS error 5)"},
      {"the file cannot be created",
       [](const std::string& work) {
         WriteFileBytes(work + "/MESSAGES.DAT", std::string(PacketHeaderBlock()));
         AddOsFault({OsOp::Create, false, "MESSAGES.DAT", 1, false, EACCES});
       },
       "access denied (DOS error 5)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetConversionState();
    ScratchDir scratch;
    std::string root = scratch.Path;
    std::filesystem::create_directory(root + "/spool");
    std::filesystem::create_directory(root + "/work");
    WriteFileBytes(root + "/spool/a", Articles(1));
    UseDirectories(root + "/spool", root + "/work");
    c.arrange(root + "/work");
    EXPECT_EQ(RunConversionSteps(false), 1);
    EXPECT_EQ(CapturedFailureText, "Cannot open/create: " + root + "/work/MESSAGES.DAT: " + c.reason + "\n");
    EXPECT_EQ(SpoolBuffer, nullptr) << "the stop gave the spool buffer back on its way out";
    if (std::filesystem::is_regular_file(MessagesPath)) {
      EXPECT_EQ(ReadFileBytes(MessagesPath), PacketHeaderBlock()) << "left as it was";
    }
  }
}

TEST_F(MessageFileTest, AboutOneWritePerBufferAndNoCallsPerMessage) {
  constexpr std::size_t B = MessageStreamBufferBytes;
  struct Case {
    const char* what;
    int articles;
    std::size_t body;
    std::size_t first_body;  // of the first article, when not 0
  } cases[] = {
      {"all in one buffer", 100, 20, 0},
      {"small messages", 12000, 200, 0},
      {"messages of a quarter buffer", 12, B / 4, 0},
      {"messages just under half a buffer", 8, B / 2 - 3000, 0},
      // The first message ends at the first buffer's end, so the next header
      // finds the buffer full and nothing left to keep. Its body line of
      // 1,044,174 characters arrives as 4,095 lines: with the 51 bytes of
      // copies, 1,044,174 + 4,095 + 51 = 1 MiB less the two header blocks.
      {"a buffer ends between messages", 3000, 200, 1044174},
      {"messages larger than the buffer", 4, B + B / 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetConversionState();
    std::string spool = c.first_body ? Article(1, c.first_body) : "";
    for (int i = c.first_body ? 2 : 1; i <= c.articles; ++i) spool += Article(i, c.body);
    ConvertedSpool run({{"a", spool}});
    std::string problem;
    ASSERT_EQ(WalkBlockCounts(run.Messages, &problem).size(), static_cast<std::size_t>(c.articles)) << problem;
    long writes = OsCallCount(OsOp::Write);
    long seeks = OsCallCount(OsOp::Seek);
    long size = static_cast<long>(run.Messages.size());
    long buffers = (size + static_cast<long>(B) - 1) / static_cast<long>(B);
    EXPECT_GE(writes, buffers);
    if (c.first_body) {
      EXPECT_EQ(WalkBlockCounts(run.Messages)[1].Offset, B);
      EXPECT_EQ(seeks, 0);
      EXPECT_EQ(writes, buffers);
    } else if (c.body < B / 2) {
      // The final header is patched in the buffer: the file is never moved
      // in. A buffer goes out short of full only by the open message it
      // keeps, at most half a buffer.
      EXPECT_EQ(seeks, 0);
      EXPECT_LE(writes, 2 * size / static_cast<long>(B) + 1);
      if (c.body <= B / 4) {
        EXPECT_LE(writes, buffers + 1);
      }
    } else {
      // The header has left the buffer: one write at its place and the moves
      // there and back for each message, nothing more.
      EXPECT_LE(writes, buffers + c.articles + 2);
      EXPECT_LE(seeks, 2 * c.articles);
    }
  }
}

TEST_F(MessageFileTest, StreamErrorIsStickyAndWritesStop) {
  ScratchDir scratch;
  std::string root = scratch.Path;
  std::string path = root + "/f";
  DosResult r = DosCreate(path);
  ASSERT_EQ(r.Error, 0);
  MessageStream& s = PacketFiles.Messages;
  StartStream(s, static_cast<int>(r.Value), path, 0, 0);
  AddOsFault({OsOp::Write, false, "", 1, false, ENOSPC});
  std::string chunk(MessageStreamBufferBytes, 'x');
  StreamWrite(s, chunk.data(), chunk.size());
  EXPECT_EQ(OsCallCount(OsOp::Write), 0);  // still in the buffer
  StreamWrite(s, "y", 1);
  // The full buffer went to the writer thread; its failure shows at the
  // next hand-over, here the flush.
  EXPECT_EQ(OsCallCount(OsOp::Write), 1);
  EXPECT_EQ(s.Error, 0);
  StreamFlush(s);
  EXPECT_EQ(s.Error, DosDiskFull);
  EXPECT_EQ(OsCallCount(OsOp::Write), 1) << "nothing more is written after the failure";
  long calls = OsCallCount();
  StreamWrite(s, chunk.data(), chunk.size());
  StreamFlush(s);
  EXPECT_EQ(OsCallCount(), calls);
  EXPECT_EQ(s.Error, DosDiskFull);
  StreamClose(s);
  EXPECT_EQ(ReadFileBytes(path), "");

  // Positions are 32-bit: a write past 4 GiB fails before any call.
  r = DosCreate(path);
  StartStream(s, static_cast<int>(r.Value), path, 0xFFFFFF00u, 0xFFFFFF00u);
  calls = OsCallCount();
  StreamWrite(s, chunk.data(), 0xFF);
  EXPECT_EQ(s.Error, 0);
  StreamWrite(s, chunk.data(), 2);
  EXPECT_EQ(s.Error, DosDiskFull);
  EXPECT_EQ(OsCallCount(), calls);
  s.BufferUsed = 0;  // nothing of this may reach the file
  StreamClose(s);
}

TEST_F(MessageFileTest, FullDiskStopsWithMessageAndKeepsEarlierMessages) {
  // About three buffers of messages; the second write finds the disk full.
  AddOsFault({OsOp::Write, false, "MESSAGES.DAT", 2, true, ENOSPC});
  ConvertedSpool run({{"a", Articles(6200, 300)}});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(CapturedFailureText, "Unable to write to disk!  Disk may be full!\n");
  // The first write went out whole: every message in it is complete.
  ASSERT_GT(run.Messages.size(), MessageStreamBufferBytes * 9 / 10);
  ASSERT_LE(run.Messages.size(), MessageStreamBufferBytes);
  std::vector<WalkedMessage> m = WalkBlockCounts(run.Messages);
  ASSERT_GT(m.size(), 100u);
  for (std::size_t i = 0; i < m.size(); ++i) {
    std::string subject = std::string("n").append(std::to_string(i + 1));
    EXPECT_EQ(Field(m[i].Header, SubjectOffset, 25), subject + std::string(25 - subject.size(), ' '));
    EXPECT_EQ(m[i].Blocks, 4u);
  }
  EXPECT_EQ(run.Messages.size() % 128, 0u);
}

TEST_F(MessageFileTest, FailuresAtCloseAreReported) {
  struct Case {
    const char* what;
    OsFault fault;
  } cases[] = {
      {"the last write comes up short", {OsOp::Write, false, "MESSAGES.DAT", 1, false, ENOSPC}},
      {"the last write fails", {OsOp::Write, false, "MESSAGES.DAT", 1, false, EIO}},
      {"the close fails", {OsOp::Close, false, "MESSAGES.DAT", 1, false, EACCES}},
  };
  for (const Case& c : cases) {
    ResetConversionState();
    AddOsFault(c.fault);
    ConvertedSpool run({{"a", Articles(3)}});
    EXPECT_EQ(run.ExitCode, 1) << c.what;
    EXPECT_EQ(CapturedFailureText, "Unable to write to disk!  Disk may be full!\n") << c.what;
  }
}

TEST_F(MessageFileTest, MessagesDatLinkedToDevFull) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no writable /dev/full on this system";
  ScratchDir scratch;
  std::string root = scratch.Path;
  std::filesystem::create_directory(root + "/spool");
  WriteFileBytes(root + "/spool/a", Articles(5));
  UseDirectories(root + "/spool", root);
  std::filesystem::create_symlink("/dev/full", MessagesPath);
  EXPECT_EQ(RunConversionSteps(), 1);
  EXPECT_EQ(CapturedFailureText, "Unable to write to disk!  Disk may be full!\n");
  EXPECT_FALSE(std::filesystem::exists(root + "/CONTROL.DAT"));
}
