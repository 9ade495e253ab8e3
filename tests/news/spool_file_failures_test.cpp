// Spool files that fail while they are read, and names that are no longer
// ordinary files when they are opened: each is reported in one line, the
// run goes on, and no message is written from bytes that were not read.
#include <gtest/gtest.h>

#include <cerrno>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "os/fault_seam.h"
#include "os/dos_file.h"
#include "io/memory_block.h"
#include "news/spool_scan.h"
#include "packet/message_file.h"
#include "packet/qwk_header.h"
#include "support/conversion_fixture.h"

namespace fs = std::filesystem;

namespace {
const std::string SeparatorLine = "From jd@host.edu Mon Jun  5 14:05:33 1995";

std::string Article(int n) {
  std::string text = SeparatorLine + "\nFrom: jd@host.edu\nDate: 6 Jun 95 9:05\nSubject: s" + std::to_string(n) + "\n\n";
  for (int i = 0; i < 20; ++i) text += "body line " + std::to_string(i) + " of the article numbered " + std::to_string(n) + "\n";
  return text;
}

// The articles whose next separator line lies wholly in the first read of
// the file: the read after it fails, so those alone are finished.
std::size_t ArticlesFinishedWithin(const std::string& spool, std::size_t bytes) {
  std::size_t finished = 0;
  for (std::size_t at = spool.find(SeparatorLine, 1); at != std::string::npos; at = spool.find(SeparatorLine, at + 1))
    if (at + SeparatorLine.size() + 1 <= bytes) ++finished;
  return finished;
}

struct SpoolFileFailures : ::testing::Test {
  ScratchDir Scratch;
  std::string Root = Scratch.Path;
  void SetUp() override {
    ResetConversionState();
    fs::create_directory(Root + "/spool");
    fs::create_directory(Root + "/work");
    UseDirectories(Root + "/spool", Root + "/work");
  }
  void TearDown() override { ClearOsFaults(); }
};
}  // namespace

TEST_F(SpoolFileFailures, AReadErrorInTheMiddleReportsAndKeepsWhatCameBefore) {
  std::string big;
  for (int n = 1; big.size() < 3 * SpoolBufferBytes / 2; ++n) big += Article(n);
  WriteFileBytes(Root + "/spool/a-big", big);
  WriteFileBytes(Root + "/spool/b-after", Article(1000));
  ASSERT_EQ(RunConversionSteps(false), -1) << CapturedFailureText;
  std::string clean = ReadFileBytes(Root + "/work/MESSAGES.DAT");
  std::vector<WalkedMessage> clean_messages = WalkBlockCounts(clean);

  struct Case {
    const char* What;
    int Errno;  // of the fault
    int Error;  // the DOS code the line shows
  } cases[] = {{"read fault", EIO, DosReadFault}, {"access denied", EACCES, DosAccessDenied}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    ResetConversionState();
    UseDirectories(Root + "/spool", Root + "/work");
    AddOsFault({.Op = OsOp::Read, .NamePart = "a-big", .Nth = 2, .Errno = c.Errno});
    EXPECT_EQ(RunConversionSteps(false), -1) << "the run goes on";
    EXPECT_EQ(CapturedFailureText, "Cannot read spool file " + Root + "/spool/a-big: " +
                                       (c.Error == DosReadFault ? "read fault (DOS error 30)" : "access denied (DOS error 5)") +
                                       "; the rest of it passed over\r\n");
    std::string messages = ReadFileBytes(Root + "/work/MESSAGES.DAT");
    std::vector<WalkedMessage> got = WalkBlockCounts(messages);
    std::size_t kept = ArticlesFinishedWithin(big, SpoolBufferBytes);
    ASSERT_GT(kept, 0u);
    ASSERT_EQ(got.size(), kept + 1) << "the finished articles and the file after";
    // Byte for byte those of the clean run, up to the article the read cut.
    std::size_t end = got[kept].Offset;
    EXPECT_EQ(messages.substr(0, end), clean.substr(0, end));
    EXPECT_EQ(Field(got[kept].Header, SubjectOffset, 5), "s1000");
    EXPECT_EQ(got[kept].Lines, clean_messages.back().Lines);
  }
}

// The listing found ordinary files; by the time each is opened it may be a
// pipe (which would wait for a writer for ever), a device or a directory.
TEST_F(SpoolFileFailures, ANameThatIsNoLongerAnOrdinaryFileIsPassedOver) {
  std::string fifo = Root + "/spool/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string dir = Root + "/spool/dir";
  fs::create_directory(dir);
  std::string plain = Root + "/spool/plain";
  WriteFileBytes(plain, Article(7));
  int code = RunToItsEnd([&] {
    AllocateBlock(SpoolBuffer, SpoolBufferBytes);
    OpenMessageFile();
    for (const std::string& path : {fifo, std::string("/dev/null"), dir, plain}) ConvertSpoolFile(path);
    CloseMessageFile();
    FreeBlock(SpoolBuffer);
  });
  EXPECT_EQ(code, -1);
  std::string expected;
  for (const std::string& path : {fifo, std::string("/dev/null"), dir})
    expected += "Cannot read spool file " + path + ": not an ordinary file (DOS error 102); passed over\r\n";
  EXPECT_EQ(CapturedFailureText, expected);
  std::vector<WalkedMessage> got = WalkBlockCounts(ReadFileBytes(Root + "/work/MESSAGES.DAT"));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(Field(got[0].Header, SubjectOffset, 2), "s7");
}
