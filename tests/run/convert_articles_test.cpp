#include <gtest/gtest.h>

#include <cerrno>

#include <filesystem>
#include <string>
#include <vector>

#include "base/run_end.h"
#include "console/console_text.h"
#include "console/program_window.h"
#include "os/fault_seam.h"
#include "os/dos_file.h"
#include "os/std_streams.h"
#include "io/memory_block.h"
#include "news/spool_scan.h"
#include "packet/control_dat.h"
#include "packet/message_file.h"
#include "packet/qwk_header.h"
#include "setup/conference_table.h"
#include "setup/config.h"
#include "run/run_sequence.h"
#include "setup/run_values.h"
#include "support/conversion_fixture.h"
#include "support/console_reset.h"

namespace {
// Gathers whatever the run sends to PlainOutputSink, which includes the summary line and runtime
// error text as well as the archiver's output. It adds up over runs until it is cleared.
std::string ArchiverOutput;
void CaptureArchiverOutput(std::string_view text) { ArchiverOutput += text; }

// The text starts with a "From " line and ends with a line feed, so several articles can be joined
// into one spool file and each separator still begins a line. There is no Newsgroups header.
std::string Article(const std::string& subject) {
  return "From jd@host.edu Mon Jun  5 14:05:33 1995\nFrom: jd@host.edu\nDate: 6 Jun 95 9:05\nSubject: " + subject +
         "\n\nbody of " + subject + "\n";
}

// The whole "/IN" run in-process: a spool and work directory, an output
// directory, and an archiver that keeps a copy of the files it is given.
struct ConvertArticlesTest : ::testing::Test {
  ScratchDir Scratch;
  std::string Root = Scratch.Path;
  void SetUp() override {
    ResetConversionState();
    ResetConsoleState();
    ArchiverOutput.clear();
    PlainOutputSink = CaptureArchiverOutput;
    RunValues.IndexWanted = false;
    for (const char* dir : {"/spool", "/work", "/qwk"}) std::filesystem::create_directory(Root + dir);
    UseDirectories(Root + "/spool", Root + "/work");
    Config.OutputDir = Root + "/qwk/";
    Config.BbsId = "HOMEBBS";
    Config.ArchiverPath = Root + "/archiver";
    WriteFileBytes(Config.ArchiverPath.Str(),
                   "#!/bin/sh\nmkdir -p '" + Root + "/kept' && cp '" + Root + "/work/'* '" + Root + "/kept/'\n: > \"$1\"\n");
    std::filesystem::permissions(Config.ArchiverPath.Str(), std::filesystem::perms::owner_all);
  }
  void TearDown() override {
    PlainOutputSink = WritePlainStdout;
    ClearOsFaults();
    SetMemoryLimitForTests(0);
  }
  // The exit code when the run ended early, else -1.
  int Run() { return RunToItsEnd(ConvertArticles); }
  std::string Kept(const std::string& name) { return ReadFileBytes(Root + "/kept/" + name); }
  bool Exists(const std::string& name) { return std::filesystem::exists(Root + "/" + name); }
};

}  // namespace

TEST_F(ConvertArticlesTest, ConvertsTheOrdinaryFilesInByteOrderThenWritesControlDatAndPacks) {
  WriteFileBytes(Root + "/spool/b", Article("b1") + Article("b2"));
  WriteFileBytes(Root + "/spool/B", Article("B1"));
  WriteFileBytes(Root + "/spool/a.txt", Article("a1"));
  WriteFileBytes(Root + "/spool/.hidden", Article("hidden"));
  std::filesystem::create_directory(Root + "/spool/sub");
  WriteFileBytes(Root + "/spool/sub/c", Article("sub"));
  std::string before = ReadFileBytes(Root + "/spool/b");
  std::size_t held = MemoryBytesHeld();  // what other tests of the process still hold

  EXPECT_EQ(Run(), -1) << CapturedFailureText;
  EXPECT_EQ(CapturedFailureText, "");
  EXPECT_EQ(Subjects(Kept("MESSAGES.DAT")), (std::vector<std::string>{"B1", "a1", "b1", "b2"}));
  EXPECT_EQ(Kept("CONTROL.DAT").find("00000 ,HOMEBBS\r\n"), Kept("CONTROL.DAT").find("SysOp, Sysop\r\n") + 14);
  EXPECT_TRUE(Exists("qwk/HOMEBBS.QWK"));
  // The work files are gone; the spool is as it was; the buffers are given back.
  EXPECT_FALSE(Exists("work/MESSAGES.DAT"));
  EXPECT_FALSE(Exists("work/CONTROL.DAT"));
  EXPECT_EQ(ReadFileBytes(Root + "/spool/b"), before);
  EXPECT_EQ(SpoolBuffer, nullptr);
  EXPECT_EQ(MemoryBytesHeld(), held);
  EXPECT_EQ(PacketFiles.Messages.Handle, -1);
}

TEST_F(ConvertArticlesTest, AnEmptySpoolDirectoryGivesAnEmptyPacket) {
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(CapturedFailureText, "") << "no message box";
  // With no articles the message file is the header block alone, byte for byte.
  EXPECT_EQ(Kept("MESSAGES.DAT"), PacketHeaderBlock());
  std::string control = Kept("CONTROL.DAT");
  std::string tail = "\r\nMENU\r\n0\r\n0\r\n0\r\n0\r\nelectronic.mail\r\n";
  // Stops the test on a short file, where the subtraction below would wrap round and substr would
  // throw.
  ASSERT_GE(control.size(), tail.size());
  EXPECT_EQ(control.substr(control.size() - tail.size()), tail);
}

// A spool directory that is not there is a mistake in the configuration,
// not an empty packet: nothing is written.
TEST_F(ConvertArticlesTest, AMissingSpoolDirectoryStopsTheRun) {
  // Replaces the directories set in SetUp; the new spool path is never created.
  UseDirectories(Root + "/no-spool", Root + "/work");
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(CapturedFailureText, "Cannot find spool directory: " + Root + "/no-spool/\n");
  EXPECT_FALSE(Exists("work/MESSAGES.DAT"));
  EXPECT_FALSE(Exists("kept"));
  EXPECT_FALSE(Exists("qwk/HOMEBBS.QWK"));
}

TEST_F(ConvertArticlesTest, EarlyEndsKeepTheOrderOfTheSteps) {
  struct Case {
    const char* what;
    void (*arrange)();
    int exit_code;
    std::string failure;       // held in what the run printed
    std::size_t messages;      // complete messages in work/MESSAGES.DAT; -1: no file
    bool control_dat;
  } cases[] = {
      // The spool buffer comes before the message file.
      {"the spool buffer is refused", [] { SetMemoryLimitForTests(1000); }, 99, "dos_getmem: Can't allocate 65408",
       std::size_t(-1), false},
      {"MESSAGES.DAT cannot be created",
       [] { AddOsFault({OsOp::Create, false, "MESSAGES.DAT", 1, false, EACCES}); }, 1,
       "Cannot open/create: ", std::size_t(-1), false},
      // MESSAGES.DAT is closed, whole, before CONTROL.DAT is made.
      {"CONTROL.DAT cannot be created",
       [] { AddOsFault({OsOp::Create, false, "CONTROL.DAT", 1, false, EACCES}); }, 1,
       "Unable to create: ", 2, false},
      {"CONTROL.DAT meets a full disk",
       [] { AddOsFault({OsOp::Write, false, "CONTROL.DAT", 3, false, ENOSPC}); }, 101, "Runtime error 101",
       2, true},
  };
  WriteFileBytes(Root + "/spool/a", Article("a1") + Article("a2"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"/work/MESSAGES.DAT", "/work/CONTROL.DAT"}) std::filesystem::remove(Root + name);
    ClearOsFaults();
    SetMemoryLimitForTests(0);
    CapturedFailureText.clear();
    ArchiverOutput.clear();
    c.arrange();
    EXPECT_EQ(Run(), c.exit_code);
    EXPECT_NE((CapturedFailureText + ArchiverOutput).find(c.failure), std::string::npos)
        << CapturedFailureText << ArchiverOutput;
    if (c.messages == std::size_t(-1)) {
      EXPECT_FALSE(Exists("work/MESSAGES.DAT"));
    } else {
      EXPECT_EQ(Subjects(ReadFileBytes(Root + "/work/MESSAGES.DAT")).size(), c.messages);
    }
    EXPECT_EQ(Exists("work/CONTROL.DAT"), c.control_dat);
    EXPECT_FALSE(Exists("kept")) << "the archiver never ran";
    EXPECT_FALSE(Exists("qwk/HOMEBBS.QWK"));
  }
}

namespace {
// An empty newsgroups argument leaves the header out altogether, which makes the article mail,
// counted under conference 0.
std::string Posted(const std::string& newsgroups, const std::string& to = "") {
  return "From jd@host.edu Mon Jun  5 14:05:33 1995\nFrom: jd@host.edu\n" +
         (newsgroups.empty() ? std::string() : "Newsgroups: " + newsgroups + "\n") +
         (to.empty() ? std::string() : "To: " + to + "\n") + "Date: 6 Jun 95 9:05\nSubject: s\n\nbody\n";
}
}  // namespace

// The last line of a plain run counts what it wrote: the messages, the
// conferences that received them, with /INDEX the personal ones, and the
// spool files it could not read.
TEST_F(ConvertArticlesTest, PlainRunEndsWithTheSummaryLine) {
  struct Case {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> Files;
    std::vector<std::pair<OsOp, std::string>> Failing;  // the operation that fails on a name, each time
    bool Index;
    std::string Counts;  // what follows "Messages Processed: ", before "; packet"
    std::string After;   // what follows the packet's path
  } cases[] = {
      {"files and conferences", {{"a", Posted("comp.misc") + Posted("sci.space")}, {"b", Posted("comp.misc")}}, {},
       false, "3 in 2 conferences", ""},
      {"with /INDEX the personal ones",
       {{"a", Posted("comp.misc", "Jane Reader") + Posted("sci.space") + Posted("sci.space", "jane reader")}}, {},
       true, "3 in 2 conferences, 2 personal", ""},
      {"none personal, one conference", {{"a", Posted("comp.misc")}}, {}, true, "1 in 1 conference, 0 personal", ""},
      {"a cross-post is one message in one conference", {{"a", Posted("comp.misc,sci.space,alt.test")}}, {}, false,
       "1 in 1 conference", ""},
      {"a cross-post goes to a group an earlier article added",
       {{"a", Posted("sci.space") + Posted("comp.misc,sci.space")}}, {}, false, "2 in 1 conference", ""},
      {"mail counts under conference 0", {{"a", Posted("") + Posted("comp.misc")}}, {}, false, "2 in 2 conferences",
       ""},
      {"an empty spool", {}, {}, false, "0 in 0 conferences", ""},
      {"a file passed over",
       {{"a", Posted("comp.misc")}, {"b", Posted("sci.space") + Posted("sci.space")}, {"c", Posted("comp.misc")}},
       {{OsOp::Open, "spool/b"}}, false, "2 in 1 conference", "; 1 spool file passed over"},
      {"files passed over", {{"a", Posted("comp.misc")}, {"b", Posted("sci.space")}, {"c", Posted("alt.test")}},
       {{OsOp::Open, "spool/a"}, {OsOp::Open, "spool/c"}}, true, "1 in 1 conference, 0 personal",
       "; 2 spool files passed over"},
      // A read that fails keeps no article of the file: the articles of the others count.
      {"a file read only in part", {{"a", Posted("comp.misc")}, {"b", Posted("sci.space")}, {"c", Posted("alt.test")}},
       {{OsOp::Read, "spool/b"}}, false, "2 in 2 conferences", "; 1 spool file read only in part"},
      {"both kinds", {{"a", Posted("comp.misc")}, {"b", Posted("sci.space")}, {"c", Posted("alt.test")}},
       {{OsOp::Read, "spool/a"}, {OsOp::Open, "spool/b"}, {OsOp::Read, "spool/c"}}, false,
       "0 in 0 conferences", "; 1 spool file passed over; 2 spool files read only in part"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove_all(Root + "/spool");
    std::filesystem::create_directory(Root + "/spool");
    for (const auto& [name, text] : c.Files) WriteFileBytes(Root + "/spool/" + name, text);
    ClearOsFaults();
    ResetConferences();  // as every run starts
    for (const auto& [op, name] : c.Failing) {
      OsFault fault;
      fault.Op = op;
      fault.NamePart = name;
      fault.FromThenOn = true;
      AddOsFault(fault);
    }
    Config.UserName = "Jane Reader";
    RunValues.IndexWanted = c.Index;
    ArchiverOutput.clear();
    EXPECT_EQ(Run(), -1) << CapturedFailureText;
    ClearOsFaults();
    std::string last = ArchiverOutput.substr(ArchiverOutput.rfind('\n', ArchiverOutput.size() - 2) + 1);
    EXPECT_EQ(last, "Messages Processed: " + c.Counts + "; packet " + Root + "/qwk/HOMEBBS.QWK" + c.After + "\n");
  }
}

TEST_F(ConvertArticlesTest, TerminalRunHasNoSummaryLine) {
  WriteFileBytes(Root + "/spool/a", Posted("comp.misc"));
  TextDriver.Mode = ConsoleMode::Terminal;
  int code = Run();
  TextDriver.Mode = ConsoleMode::Plain;
  EXPECT_EQ(code, -1) << CapturedFailureText;
  EXPECT_TRUE(Exists("qwk/HOMEBBS.QWK"));
  EXPECT_EQ(ArchiverOutput.find("Messages Processed"), std::string::npos) << ArchiverOutput;
}
