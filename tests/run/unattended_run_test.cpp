// Whole "/IN" runs in-process, as cron would start them: what a run makes
// sure of before it writes anything, the fresh start from an unfinished
// run's files, the lock against a second run, and the packet's size limit.
#include <gtest/gtest.h>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "console/console_text.h"
#include "console/program_window.h"
#include "os/fault_seam.h"
#include "os/dos_file.h"
#include "os/std_streams.h"
#include "packet/leftover_files.h"
#include "packet/message_file.h"
#include "packet/qwk_header.h"
#include "run/run_guard.h"
#include "run/run_sequence.h"
#include "setup/config.h"
#include "setup/run_values.h"
#include "support/conversion_fixture.h"
#include "support/console_reset.h"
#include "support/lock_probe.h"

namespace fs = std::filesystem;

namespace {
std::string PlainOut;
void CapturePlainOut(std::string_view text) { PlainOut += text; }

std::string Article(int n, std::size_t body_lines = 1) {
  std::string text = "From jd@host.edu Mon Jun  5 14:05:33 1995\nFrom: jd@host.edu\nDate: 6 Jun 95 9:05\nSubject: s" +
                     std::to_string(n) + "\n\n";
  for (std::size_t i = 0; i < body_lines; ++i) text += "line " + std::to_string(i) + " of article " + std::to_string(n) + "\n";
  return text;
}

std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  if (!fs::exists(dir)) return names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

struct UnattendedRun : ::testing::Test {
  ScratchDir Scratch;
  std::string Root = Scratch.Path;
  void SetUp() override {
    ResetConversionState();
    ResetConsoleState();
    PlainOut.clear();
    PlainOutputSink = CapturePlainOut;
    TextDriver.Mode = ConsoleMode::Plain;
    RunValues.IndexWanted = true;
    for (const char* dir : {"/spool", "/work", "/qwk"}) fs::create_directory(Root + dir);
    UseDirectories(Root + "/spool", Root + "/work");
    Config.OutputDir = Root + "/qwk/";
    Config.BbsId = "HOMEBBS";
    Config.UserName = "Jane Reader";
    Config.ArchiverPath = Root + "/archiver";
    // Keeps a copy of what it was given to pack.
    WriteExecutable(Config.ArchiverPath.Str(), "#!/bin/sh\nrm -rf '" + Root + "/kept'; mkdir '" + Root +
                                                   "/kept' && cp '" + Root + "/work/'* '" + Root +
                                                   "/kept/'\n: > \"$1\"\n");
  }
  void TearDown() override {
    PlainOutputSink = WritePlainStdout;
    PacketLimitBytes = PacketLimitBlocks * 128u;
    UnlockDirectory();
    ClearOsFaults();
  }
  int Run() {
    int code = RunToItsEnd(ConvertArticles);
    UnlockDirectory();
    return code;
  }
  std::string Kept(const std::string& name) { return ReadFileBytes(Root + "/kept/" + name); }
};

}  // namespace

TEST(PacketIdentifier, UsableFileNames) {
  struct Case {
    std::string Id;
    bool Usable;
  } cases[] = {
      {"HOMEBBS", true}, {"a.b", true},       {"x-1_2", true},    {"\xE9t\xE9", true}, {"", false},
      {".", false},      {"..", false},       {".HIDDEN", false}, {"../X", false},     {"A/B", false},
      {"A\\B", false},   {"HOME BBS", false}, {"A\tB", false},    {"A\x1F", false},    {"X\x7F", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsUsablePacketIdentifier(c.Id), c.Usable) << "'" << c.Id << "'";
}

// Each bad identifier or directory value stops the run before anything is
// written: the message names the value, exit code 1, the work and output
// directories as they were (a leftover file included).
TEST_F(UnattendedRun, BadValuesStopBeforeAnythingIsWritten) {
  WriteFileBytes(Root + "/spool/a", Article(1));
  WriteFileBytes(Root + "/a-file", "not a directory");
  WriteFileBytes(Root + "/work/MESSAGES.DAT", "left by an unfinished run");
  struct Case {
    const char* What;
    std::string Value;
    void (*Set)(const std::string&);
    std::string Message;
  } cases[] = {
      {"empty identifier", "", [](const std::string& v) { Config.BbsId = v; },
       "Packet identifier is not a usable file name: "},
      {"identifier leaving the directory", "../X", [](const std::string& v) { Config.BbsId = v; },
       "Packet identifier is not a usable file name: ../X"},
      {"identifier with a blank", "A B", [](const std::string& v) { Config.BbsId = v; },
       "Packet identifier is not a usable file name: A B"},
      {"hidden identifier", ".QWK", [](const std::string& v) { Config.BbsId = v; },
       "Packet identifier is not a usable file name: .QWK"},
      {"missing spool directory", Root + "/none/", [](const std::string& v) { Config.SpoolDir = v; },
       "Cannot find spool directory: " + Root + "/none/"},
      {"spool value naming a file", Root + "/a-file/", [](const std::string& v) { Config.SpoolDir = v; },
       "Cannot find spool directory: " + Root + "/a-file/"},
      {"spool value in a missing directory", Root + "/none/x", [](const std::string& v) { Config.SpoolDir = v; },
       "Cannot find spool directory: " + Root + "/none/x"},
      {"missing work directory", Root + "/none/", [](const std::string& v) { Config.WorkDir = v; },
       "Cannot find work directory: " + Root + "/none/"},
      {"missing output directory", Root + "/none/", [](const std::string& v) { Config.OutputDir = v; },
       "Cannot find output directory: " + Root + "/none/"},
      {"output value naming a file", Root + "/a-file/", [](const std::string& v) { Config.OutputDir = v; },
       "Cannot find output directory: " + Root + "/a-file/"},
      {"spool without the final /", Root + "/spool", [](const std::string& v) { Config.SpoolDir = v; },
       "Directory values must end with \"/\": " + Root + "/spool"},
      {"work without the final /", Root + "/work", [](const std::string& v) { Config.WorkDir = v; },
       "Directory values must end with \"/\": " + Root + "/work"},
      {"output without the final /", Root + "/qwk", [](const std::string& v) { Config.OutputDir = v; },
       "Directory values must end with \"/\": " + Root + "/qwk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    ConfigRecord saved = Config;
    c.Set(c.Value);
    CapturedFailureText.clear();
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(CapturedFailureText, c.Message + "\n");
    EXPECT_EQ(Names(Root + "/work"), std::set<std::string>{"MESSAGES.DAT"});
    EXPECT_EQ(ReadFileBytes(Root + "/work/MESSAGES.DAT"), "left by an unfinished run");
    EXPECT_EQ(Names(Root + "/qwk"), std::set<std::string>{});
    EXPECT_EQ(Names(Root), (std::set<std::string>{"a-file", "archiver", "qwk", "spool", "work"}));
    Config = saved;
  }
  // The same setup with good values makes the packet.
  CapturedFailureText.clear();
  EXPECT_EQ(Run(), -1) << CapturedFailureText;
  EXPECT_EQ(Subjects(Kept("MESSAGES.DAT")), std::vector<std::string>{"s1"});
}

// Only the files a run writes are removed, whatever their letter case; the
// packet then holds this run's messages once.
TEST_F(UnattendedRun, FreshStartRemovesTheWorkFilesOfAnUnfinishedRun) {
  WriteFileBytes(Root + "/spool/a", Article(1) + Article(2));
  std::string earlier = std::string(PacketHeaderBlock()) + std::string(256, 'x');
  struct Name {
    const char* Name;
    bool Removed;
  } names[] = {
      {"messages.dat", true}, {"Control.Dat", true}, {"000.NDX", true},    {"001.ndx", true},
      {"1234.NDX", true},     {"PERSONAL.NDX", true}, {"12.NDX", false},   {"A01.NDX", false},
      {"001.NDX.bak", false}, {"notes.txt", false},   {"MESSAGES.DA", false},
  };
  std::set<std::string> kept;
  for (const Name& n : names) {
    WriteFileBytes(Root + "/work/" + n.Name, earlier);
    if (!n.Removed) kept.insert(n.Name);
  }
  EXPECT_EQ(Run(), -1) << CapturedFailureText;
  EXPECT_NE(PlainOut.find("Removed 6 files left by an unfinished run\r\n"), std::string::npos) << PlainOut;
  EXPECT_EQ(Subjects(Kept("MESSAGES.DAT")), (std::vector<std::string>{"s1", "s2"}));
  // The others were packed as they were; after packing, the clean-up of an
  // "/INDEX" run removes every *.NDX as before.
  std::set<std::string> packed = Names(Root + "/kept");
  for (const std::string& name : kept) {
    EXPECT_TRUE(packed.count(name)) << name;
    EXPECT_EQ(Kept(name), earlier) << name;
    if (!name.ends_with(".NDX")) {
      EXPECT_EQ(ReadFileBytes(Root + "/work/" + name), earlier) << name;
    }
  }
  EXPECT_EQ(Names(Root + "/work"), (std::set<std::string>{"001.NDX.bak", "MESSAGES.DA", "notes.txt"}));

  // With nothing left over, no line.
  for (const std::string& name : kept) fs::remove(Root + "/work/" + name);
  ASSERT_EQ(Names(Root + "/work"), std::set<std::string>{});
  PlainOut.clear();
  EXPECT_EQ(Run(), -1) << CapturedFailureText;
  EXPECT_EQ(PlainOut.find("left by an unfinished run"), std::string::npos) << PlainOut;
}

TEST_F(UnattendedRun, ALeftoverThatCannotBeRemovedStopsTheRun) {
  WriteFileBytes(Root + "/spool/a", Article(1));
  WriteFileBytes(Root + "/work/007.NDX", "old");
  AddOsFault({.Op = OsOp::Remove, .NamePart = "007.NDX", .Errno = EACCES});
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(CapturedFailureText, "Cannot remove a file left by an unfinished run: " + Root +
                                     "/work/007.NDX: access denied (DOS error 5)\n");
  EXPECT_EQ(Names(Root + "/work"), std::set<std::string>{"007.NDX"});
  EXPECT_EQ(Names(Root + "/qwk"), std::set<std::string>{});
}

// A lock held by another process (here a descriptor of the test's own, which
// flock treats the same) turns the run away before it changes anything.
TEST_F(UnattendedRun, ASecondRunOnTheWorkDirectoryIsTurnedAway) {
  WriteFileBytes(Root + "/spool/a", Article(1));
  WriteFileBytes(Root + "/work/MESSAGES.DAT", "left by an unfinished run");
  int other = ::open((Root + "/work").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(CapturedFailureText, "Another run is using the work directory: " + Root + "/work/\n");
  EXPECT_EQ(Names(Root + "/work"), std::set<std::string>{"MESSAGES.DAT"});
  EXPECT_EQ(ReadFileBytes(Root + "/work/MESSAGES.DAT"), "left by an unfinished run");
  EXPECT_EQ(Names(Root + "/qwk"), std::set<std::string>{});
  ::close(other);

  // Released, the next run goes ahead.
  CapturedFailureText.clear();
  EXPECT_EQ(Run(), -1) << CapturedFailureText;
  EXPECT_EQ(Subjects(Kept("MESSAGES.DAT")), std::vector<std::string>{"s1"});
}

// The run holds the lock while the archiver works: the archiver tries to
// take it itself and must fail.
TEST_F(UnattendedRun, TheLockIsHeldWhileTheArchiverRuns) {
  WriteFileBytes(Root + "/spool/a", Article(1));
  WriteExecutable(Config.ArchiverPath.Str(),
                  "#!/bin/sh\nif flock -n -E 7 '" + Root + "/work' true; then echo free; else echo held; fi\n: > \"$1\"\n");
  EXPECT_EQ(Run(), -1) << CapturedFailureText;
  EXPECT_NE(PlainOut.find("held"), std::string::npos) << PlainOut;
  EXPECT_EQ(PlainOut.find("free"), std::string::npos) << PlainOut;
}

// Articles that would take MESSAGES.DAT past the limit are left out, those
// that still fit after them are written; what fits is packed, indexed and
// reported, and the run ends with exit code 1.
TEST_F(UnattendedRun, ArticlesPastThePacketLimitAreLeftOut) {
  // Messages of 2 blocks (small) and of about 1.5 MB (large, more than
  // a stream buffer, so its start is on disk when it is found too big).
  std::string spool = Article(1) + Article(2, 60000) + Article(3) + Article(4, 60000) + Article(5);
  WriteFileBytes(Root + "/spool/a", spool);
  ASSERT_EQ(Run(), -1) << CapturedFailureText;
  std::string whole = Kept("MESSAGES.DAT");
  std::vector<WalkedMessage> all = WalkBlockCounts(whole);
  ASSERT_EQ(all.size(), 5u);
  ASSERT_EQ(all[0].Blocks, 2u);
  ASSERT_GT(all[1].Blocks * 128, MessageStreamBufferBytes);

  struct Case {
    const char* What;
    std::uint32_t LimitBlocks;
    std::vector<std::string> Subjects;
  } cases[] = {
      {"all fit exactly", static_cast<std::uint32_t>(whole.size() / 128), {"s1", "s2", "s3", "s4", "s5"}},
      {"the last small one passes by a block", static_cast<std::uint32_t>(whole.size() / 128 - 1),
       {"s1", "s2", "s3", "s4"}},
      {"the second large one does not fit", 1 + 2 + all[1].Blocks + 2 + 2 + 10, {"s1", "s2", "s3", "s5"}},
      {"only small ones fit", 1 + 2 + 2 + 2 + 5, {"s1", "s3", "s5"}},
      // Most of the large one is on disk by then: the file is cut back.
      {"a large one passes by a block", 1 + 2 + all[1].Blocks - 1, {"s1", "s3", "s5"}},
      {"the first alone", 1 + 2 + 1, {"s1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    PacketLimitBytes = c.LimitBlocks * 128u;
    CapturedFailureText.clear();
    int left_out = 5 - static_cast<int>(c.Subjects.size());
    EXPECT_EQ(Run(), left_out ? 1 : -1);
    std::string messages = Kept("MESSAGES.DAT");
    EXPECT_LE(messages.size(), PacketLimitBytes);
    EXPECT_EQ(Subjects(messages), c.Subjects);
    std::size_t blocks = 1;
    for (const WalkedMessage& m : WalkBlockCounts(messages)) blocks += m.Blocks;
    EXPECT_EQ(messages.size(), 128 * blocks) << "nothing of a message left out stays in the file";
    if (left_out) {
      EXPECT_EQ(CapturedFailureText, "Packet full: " + std::to_string(left_out) +
                                         (left_out == 1 ? " article" : " articles") + " left out\n");
    } else {
      EXPECT_EQ(CapturedFailureText, "");
    }
    EXPECT_TRUE(fs::exists(Root + "/qwk/HOMEBBS.QWK"));
    EXPECT_EQ(Names(Root + "/work"), std::set<std::string>{});
    // The messages written are those of the whole run, byte for byte.
    for (const WalkedMessage& m : WalkBlockCounts(messages)) {
      bool found = false;
      for (const WalkedMessage& w : all) found = found || (w.Header.substr(71, 25) == m.Header.substr(71, 25) && w.Lines == m.Lines);
      EXPECT_TRUE(found) << m.Header.substr(71, 25);
    }
  }
}

// In plain mode the archiver's standard error goes where the run's failures
// go (cron mails it) and its standard output with the run's output; each
// keeps its own lines whole.
TEST_F(UnattendedRun, ThePlainRunKeepsTheArchiversTwoStreamsApart) {
  WriteFileBytes(Root + "/spool/a", Article(1));
  WriteExecutable(Config.ArchiverPath.Str(), "#!/bin/sh\necho progress one\necho warning one >&2\necho progress two\n"
                                             "echo warning two >&2\n: > \"$1\"\n");
  EXPECT_EQ(Run(), -1) << CapturedFailureText;
  EXPECT_EQ(CapturedFailureText, "warning one\nwarning two\n");
  EXPECT_NE(PlainOut.find("progress one\r\nprogress two\r\n"), std::string::npos) << PlainOut;
  EXPECT_EQ(PlainOut.find("warning"), std::string::npos) << PlainOut;
}

// A run that locks its work directory again ("/OUT", then "/IN") keeps the
// lock it holds, never letting it go in between; a lock on another
// directory gives the first one up.
TEST(WorkDirectoryLock, KeptForTheSameDirectoryGivenUpForAnother) {
  ScratchDir scratch;
  MakeDirectory(scratch / "one");
  MakeDirectory(scratch / "two");
  ASSERT_EQ(DosLockDirectory(scratch / "one/"), DosOk);
  int held = HeldLockHandle();
  EXPECT_FALSE(FlockFree(scratch / "one"));
  ASSERT_EQ(DosLockDirectory(scratch / "one"), DosOk);
  EXPECT_EQ(HeldLockHandle(), held) << "the same lock, never let go";
  ASSERT_EQ(DosLockDirectory(scratch / "two/"), DosOk);
  EXPECT_TRUE(FlockFree(scratch / "one"));
  EXPECT_FALSE(FlockFree(scratch / "two"));
  UnlockDirectory();
  EXPECT_TRUE(FlockFree(scratch / "two"));
  EXPECT_EQ(HeldLockHandle(), -1);
}
