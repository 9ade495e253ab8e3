// File failures at the points where the run's rules name an outcome: each
// case checks the exit code, the exact failure text, what is left in the
// work directory, and that the spool files are untouched.
#include <gtest/gtest.h>

#include <cerrno>

#include <cstdlib>
#include <set>

#include "packet/message_stream.h"
#include "support/fault_expectations.h"
#include "support/fault_run.h"
#include "support/message_file_walk.h"
#include "support/spool_fingerprint.h"

namespace {

std::set<std::string> FileSet(const std::string& dir) {
  std::vector<std::string> names = FilesIn(dir);
  return {names.begin(), names.end()};
}

int LinesStarting(std::string_view text, std::string_view prefix) {
  int n = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (text.substr(at, prefix.size()) == prefix) ++n;
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return n;
}

OsFault Fault(OsOp op, std::string name_part, int error, long nth = 1, bool from_then_on = false) {
  OsFault f;
  f.Op = op;
  f.NamePart = std::move(name_part);
  f.Errno = error;
  f.Nth = nth;
  f.FromThenOn = from_then_on;
  return f;
}

// Sets RETRY_COUNT for one scope.
struct RetryCountVariable {
  explicit RetryCountVariable(const char* value) {
    if (value) ::setenv("RETRY_COUNT", value, 1);
  }
  ~RetryCountVariable() { ::unsetenv("RETRY_COUNT"); }
};

std::string BigArticle(const std::string& subject, int lines) {
  std::string text = "From big@site.example Mon Jun  5 10:00:00 1995\nFrom: big@site.example\n"
                     "Newsgroups: comp.a\nSubject: " + subject + "\nDate: 5 Jun 1995 10:00\n\n";
  for (int i = 0; i < lines; ++i) text += "A long article, line " + std::to_string(i) + std::string(70, '.') + "\n";
  return text;
}

class FileFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    spool_before = FingerprintFiles(setup.SpoolDir);
    clean = RunWithFaults(setup, {});
    ASSERT_FALSE(clean.Ended) << clean.Stderr;
    clean_messages = ReadFileBytes(setup.OutputDir + "packed/MESSAGES.DAT");
    for (const std::string& name : FilesIn(setup.OutputDir + "packed/"))
      if (name.find(".NDX") != std::string::npos) clean_indexes[name] = NdxRecords(setup.OutputDir + "packed/" + name);
    setup.ClearRunFiles();
  }
  void TearDown() override { EXPECT_TRUE(FingerprintFiles(setup.SpoolDir) == spool_before) << "the spool changed"; }

  FaultRunResult Run(const std::vector<OsFault>& faults) { return RunWithFaults(setup, faults); }
  std::string Work(const std::string& name) const { return setup.WorkDir + name; }
  std::string Packed(const std::string& name) const { return setup.OutputDir + "packed/" + name; }

  FaultRunSetup setup{SmallSpool()};
  std::map<std::string, SpoolFingerprint> spool_before;
  FaultRunResult clean;
  std::string clean_messages;
  std::map<std::string, std::vector<std::uint32_t>> clean_indexes;
};

TEST_F(FileFailure, FullDiskWritingControlDatStopsWithRuntimeError101) {
  FaultRunResult run = Run({Fault(OsOp::Write, "CONTROL.DAT", ENOSPC, 3)});
  EXPECT_EQ(run.ExitCode, 101);
  EXPECT_EQ(LinesStarting(run.Stderr, "Runtime error 101"), 1) << run.Stderr;
  EXPECT_FALSE(HasLineStarting(run.Stderr, "Unable")) << "no message box: " << run.Stderr;
  EXPECT_EQ(FileSet(setup.WorkDir), (std::set<std::string>{"CONTROL.DAT", "MESSAGES.DAT"}));
  EXPECT_EQ(ReadFileBytes(Work("CONTROL.DAT")), "Example News Hub\r\nSpringfield\r\n");
  EXPECT_EQ(ReadFileBytes(Work("MESSAGES.DAT")), clean_messages);
  EXPECT_EQ(FilesIn(setup.OutputDir), std::vector<std::string>{}) << "no archiver run";
}

TEST_F(FileFailure, ControlDatThatCannotBeErasedStopsAfterPacking) {
  FaultRunResult run = Run({Fault(OsOp::Remove, "CONTROL.DAT", EACCES)});
  EXPECT_EQ(run.ExitCode, 5);
  EXPECT_EQ(LinesStarting(run.Stderr, "Runtime error 5"), 1) << run.Stderr;
  std::set<std::string> left{"CONTROL.DAT"};
  for (const auto& [name, records] : clean_indexes) left.insert(name);
  EXPECT_EQ(FileSet(setup.WorkDir), left) << "MESSAGES.DAT goes first; the index files stay";
  EXPECT_TRUE(FileSet(setup.OutputDir).count("HOMEBBS.QWK"));
  EXPECT_EQ(ReadFileBytes(Packed("MESSAGES.DAT")), clean_messages);
}

TEST_F(FileFailure, SpoolFileThatCannotBeOpenedIsPassedOver) {
  std::string beta = setup.SpoolDir + "beta";
  FaultRunResult run = Run({Fault(OsOp::Open, "spool/beta", EACCES, 1, true)});
  EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
  EXPECT_EQ(LinesStarting(run.Stderr, "Cannot read spool file " + beta), 1) << run.Stderr;
  EXPECT_EQ(FilesIn(setup.WorkDir), std::vector<std::string>{});
  MessageFileWalk walk = WalkMessageFile(ReadFileBytes(Packed("MESSAGES.DAT")));
  EXPECT_TRUE(walk.Fault.empty()) << walk.Fault;
  EXPECT_EQ(walk.Messages.size(), WalkMessageFile(clean_messages).Messages.size() - 1);
  for (const WalkedMessage& m : walk.Messages)
    for (const std::string& line : m.Lines) EXPECT_NE(line, "Subject: To the reader");
}

// A run that began MESSAGES.DAT indexes it from what the conversion noted of
// each message: the file is never opened or read back, so faults aimed at
// that find no call, and the packet comes out whole. (The walk's own
// failures to open or read a packet are the index builder's tests.)
TEST_F(FileFailure, PacketFaultsFindNoCallWhenTheRunIndexesFromItsNotes) {
  struct Case {
    const char* Name;
    OsFault Fault;
  } cases[] = {
      {"packet open refused", Fault(OsOp::Open, "MESSAGES.DAT", EACCES, 1, true)},
      {"packet read refused", Fault(OsOp::Read, "MESSAGES.DAT", EACCES, 1, true)},
      {"packet read error", Fault(OsOp::Read, "MESSAGES.DAT", EIO)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    setup.ClearRunFiles();
    FaultRunResult run = Run({c.Fault});
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_EQ(run.SleptMs, 0);
    for (const OsCallRecord& call : run.Calls)
      EXPECT_FALSE(call.Name == Work("MESSAGES.DAT") && (call.Op == OsOp::Open || call.Op == OsOp::Read));
    EXPECT_EQ(ReadFileBytes(Packed("MESSAGES.DAT")), clean_messages);
    for (const auto& [name, records] : clean_indexes) EXPECT_EQ(NdxRecords(Packed(name)), records) << name;
  }
}

// The index builder's files refused or unreadable, with the attempts that
// RETRY_COUNT allows; each refused attempt reports and pauses three seconds.
TEST_F(FileFailure, IndexBuilderFilesRefusedOrUnreadable) {
  std::string messages = Work("MESSAGES.DAT");
  auto report = [](int code, const std::string& file, const char* op) {
    return std::string(" DOS error [") + (code == DosAccessDenied ? "ACCESS DENIED" : std::to_string(code)) +
           "] on file [" + file + "] during [" + op + "]";
  };
  struct Case {
    const char* Name;
    const char* RetryCount;
    OsFault Fault;
    std::string Report;      // the report line of each attempt
    int Reports;
    int ExitCode;
    std::string FinalLine;   // the builder's own failure line, "" none
    std::string MissingIndex;  // an index file that the packet lacks
  } cases[] = {
      {"conference index refused", "2", Fault(OsOp::Open, "001.NDX", EACCES, 1, true),
       report(5, Work("001.NDX"), "OPEN"), 2, 1,
       "Unable to write index file: " + Work("001.NDX") + ": access denied (DOS error 5)", ""},
      {"personal index not creatable", nullptr, Fault(OsOp::Create, "PERSONAL.NDX", EACCES),
       report(5, Work("PERSONAL.NDX"), "CREAT"), 1, 1,
       "Unable to write index file: " + Work("PERSONAL.NDX") + ": access denied (DOS error 5)", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    setup.ClearRunFiles();
    RetryCountVariable retry(c.RetryCount);
    FaultRunResult run = Run({c.Fault});
    EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Stderr;
    EXPECT_EQ(LinesStarting(run.Stderr, c.Report), c.Reports) << run.Stderr;
    EXPECT_EQ(run.SleptMs, 3000 * c.Reports);
    if (!c.FinalLine.empty()) {
      EXPECT_TRUE(HasLine(run.Stderr, c.FinalLine)) << run.Stderr;
      std::set<std::string> left = FileSet(setup.WorkDir);
      EXPECT_TRUE(left.count("CONTROL.DAT") && left.count("MESSAGES.DAT"));
      for (const std::string& name : left)
        EXPECT_TRUE(name == "CONTROL.DAT" || name == "MESSAGES.DAT" || name.ends_with(".NDX")) << name;
      EXPECT_FALSE(FileSet(setup.OutputDir).count("HOMEBBS.QWK")) << "no packet without its indexes";
      EXPECT_EQ(ReadFileBytes(messages), clean_messages);
      continue;
    }
    EXPECT_EQ(FilesIn(setup.WorkDir), std::vector<std::string>{});
    EXPECT_EQ(ReadFileBytes(Packed("MESSAGES.DAT")), clean_messages);
    for (const auto& [name, records] : clean_indexes) {
      if (name == c.MissingIndex) {
        EXPECT_FALSE(FileSet(setup.OutputDir + "packed/").count(name)) << name;
      } else {
        EXPECT_EQ(NdxRecords(Packed(name)), records) << name;
      }
    }
  }
}

// A full disk at each kind of write of MESSAGES.DAT. The stream holds 1 MiB
// and, when full, keeps the open message's header back if it lies in the
// buffer's second half. So with a first message of about 560 KB (lines of 94
// bytes) and a big one of 2.3 MB the writes are: the messages before the big
// one; its provisional header with the first body lines; body lines alone;
// its final header written in place; and at the close its last lines with
// the fill. The first three go out from the writer thread, so their failure
// shows at the next hand-over of a buffer.
TEST(MessageFileFullDiskTest, EachKindOfWriteEndsTheRunWithEarlierMessagesIntact) {
  constexpr int BeforeLines = 6000;
  FaultRunSetup setup({{"big", BigArticle("Before the big one", BeforeLines) + BigArticle("The big one", 25000) +
                                   BigArticle("After it", 3)}});
  std::map<std::string, SpoolFingerprint> spool_before = FingerprintFiles(setup.SpoolDir);
  FaultRunResult clean = RunWithFaults(setup, {});
  ASSERT_FALSE(clean.Ended) << clean.Stderr;
  std::string clean_messages = ReadFileBytes(setup.OutputDir + "packed/MESSAGES.DAT");
  MessageFileWalk clean_walk = WalkMessageFile(clean_messages);
  ASSERT_TRUE(clean_walk.Fault.empty()) << clean_walk.Fault;
  ASSERT_EQ(clean_walk.Messages.size(), 3u);
  const std::size_t big_at = clean_walk.Messages[1].Offset;
  const std::string big_header = clean_messages.substr(big_at, 128);
  ASSERT_GT(big_at, MessageStreamBufferBytes / 2) << "the big message's header must be kept back";

  long writes = 0;
  for (const OsCallRecord& call : clean.Calls)
    if (call.Op == OsOp::Write && call.Name == setup.WorkDir + "MESSAGES.DAT") ++writes;
  ASSERT_GE(writes, 5) << "the big message must take several writes";

  struct Case {
    const char* Kind;
    long Nth;                 // which write of MESSAGES.DAT fails
    bool FinalHeaderOnDisk;   // the big message's header on disk is the final one
  } cases[] = {
      {"provisional header", 2, false},
      {"body lines", 3, false},
      {"final header", writes - 1, false},
      {"last lines and fill", writes, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Kind);
    setup.ClearRunFiles();
    FaultRunResult run = RunWithFaults(setup, {Fault(OsOp::Write, "MESSAGES.DAT", ENOSPC, c.Nth)});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Stderr, "Unable to write to disk!  Disk may be full!\n");
    EXPECT_EQ(FilesIn(setup.WorkDir), std::vector<std::string>{"MESSAGES.DAT"});
    std::string image = ReadFileBytes(setup.WorkDir + "MESSAGES.DAT");
    // The packet header block and the message before the big one, whole.
    ASSERT_GE(image.size(), big_at);
    EXPECT_EQ(image.substr(0, big_at), clean_messages.substr(0, big_at));
    MessageFileWalk walk = WalkCompleteMessages(image.substr(0, big_at));
    ASSERT_EQ(walk.Messages.size(), 1u) << walk.Fault;
    EXPECT_EQ(walk.Messages[0].Lines.back(), "A long article, line " + std::to_string(BeforeLines - 1) + std::string(70, '.'));
    // What came after it shows which write failed.
    EXPECT_LT(image.size(), clean_messages.size());
    if (c.Nth == 2) {
      EXPECT_EQ(image.size(), big_at) << "nothing of the big message reached the disk";
    } else {
      ASSERT_GE(image.size(), big_at + 128);
      EXPECT_EQ(image.substr(big_at, 128) == big_header, c.FinalHeaderOnDisk);
    }
  }
  EXPECT_TRUE(FingerprintFiles(setup.SpoolDir) == spool_before) << "the spool changed";
}

}  // namespace
