// "/OUT" runs that refuse or fail: nothing written but whole files, the
// reply packet kept, every bad reply named.
#include <gtest/gtest.h>

#include <cerrno>

#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "console/screen.h"
#include "console/console_text.h"
#include "os/fault_seam.h"
#include "os/archive_read.h"
#include "os/clock.h"
#include "terminal/keyboard.h"
#include "support/stepping_clock.h"
#include "os/dos_file.h"
#include "support/reply_fixture.h"
#include "support/run_fixture.h"
#include "support/shell_run.h"

namespace {

// Drives the converter into refusals and failures and checks that it leaves a state from which the
// next run can start again. Bad replies, bad settings, a held lock, a missing library and failing
// file operations are set up around a ReplySetup; then the exit code, standard error, the output
// directories and the reply packet are compared with what was there before. Faults, the archive
// library's name, the console mode and the clock belong to the whole process. They are therefore
// set just before a run and put back straight after it, ahead of any assertion that could leave
// the test early.
struct RefusalCase {
  const char* Name;
  std::vector<ReplyMessage> Replies;
  std::string PacketId;
  std::string Expected;  // the first line on standard error
};

TEST(ConvertReplies, RefusedRepliesWriteNothingAndKeepThePacket) {
  UtcZone utc;
  ReplyMessage good = Reply(' ', 1, "ALL", "Fine", 0, {"ok"});
  ReplyMessage long_count = Reply(' ', 1, "ALL", "Too long", 0, {"x"});
  long_count.BlockCount = 9;
  ReplyMessage zero_count = Reply(' ', 1, "ALL", "No blocks", 0, {"x"});
  zero_count.BlockCount = 0;
  ReplyMessage word_count = Reply(' ', 1, "ALL", "Word count", 0, {"x"});
  word_count.NumberField = "1";
  const RefusalCase cases[] = {
      {"another system's packet", {good}, "OTHERBBS", "Reply packet is for another system: OTHERBBS"},
      {"a first block that names no system", {good}, "", "Reply packet is for another system: its first block names none"},
      {"an address longer than a header line",
       {good, Reply(' ', 0, "ALL", "Long", 0, {"To: " + std::string(995, 'a') + "@example.com", "x"})}, "HOMEBBS",
       "Reply 2: An address is too long for a header line: Long"},
      {"a block count past the end", {good, long_count}, "HOMEBBS",
       "Reply 2: Reply runs past the end of the packet: Too long"},
      {"a block count of 0", {zero_count}, "HOMEBBS", "Reply 1: Block count is not a number of blocks: No blocks"},
      {"a conference the packet does not hold", {Reply(' ', 7, "ALL", "Where", 0, {"x"}), good}, "HOMEBBS",
       "Reply 1: Conference 7 is not in the packet: Where"},
      {"a higher number whose original has another subject", {Reply(' ', 3, "ALL", "Something else", 9, {"x"})},
       "HOMEBBS", "Reply 1: Packet has changed since this reply was written: Something else"},
      {"a higher number answering no original", {Reply(' ', 3, "ALL", "Brand new group topic", 0, {"x"})},
       "HOMEBBS", "Reply 1: Packet has changed since this reply was written: Brand new group topic"},
      {"a higher number naming an original of another conference",
       {Reply(' ', 3, "ALL", "Space FAQ 12/15 - Controv", 5, {"x"})}, "HOMEBBS",
       "Reply 1: Packet has changed since this reply was written: Space FAQ 12/15 - Controv"},
      {"mail without any address", {good, Reply(' ', 0, "SYSOP", "Help", 0, {"x"})}, "HOMEBBS",
       "Reply 2: No address to send this reply to: Help"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ReplySetup setup;
    setup.WritePacket(PacketConferences, Originals);
    // The member has this system's name whatever identifier it holds.
    ASSERT_EQ(ZipReplyPacket(setup.RepPath(), {{"HOMEBBS.MSG", BuildReplyMessages(c.PacketId, c.Replies)}}), "");
    // A packet made after the replies were saved: the reader had another.
    struct timespec later[2] = {{std::time(nullptr) + 60, 0}, {std::time(nullptr) + 60, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (setup.Dir / "qwk/HOMEBBS.QWK").c_str(), later, 0), 0);
    std::string rep = ReadFileBytes(setup.RepPath());
    InProcessResult r = setup.Run();
    EXPECT_TRUE(r.Ended);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Stderr.substr(0, r.Stderr.find('\n')), c.Expected) << r.Stderr;
    EXPECT_TRUE(setup.Files("news").empty());
    EXPECT_TRUE(setup.Files("mail").empty());
    EXPECT_EQ(ReadFileBytes(setup.RepPath()), rep) << "the reply packet stays as it was";
  }
}

// Checking must go on after the first bad reply, so the user can mend all of them at once.
TEST(ConvertReplies, EveryBadReplyIsNamed) {
  ReplySetup setup;
  setup.WritePacket(PacketConferences, Originals);
  std::vector<ReplyMessage> replies;
  for (int i = 1; i <= 8; ++i) replies.push_back(Reply(' ', 40 + i, "ALL", "Bad " + std::to_string(i), 0, {"x"}));
  // The good reply goes to index 2 and becomes the third. From there on the numbers shift by one:
  // "Bad 3" is reply 4 and "Bad 8" is reply 9, while the final count stays at 8.
  replies.insert(replies.begin() + 2, Reply(' ', 1, "ALL", "Good", 0, {"x"}));
  setup.WriteReplies(replies);
  InProcessResult r = setup.Run();
  EXPECT_EQ(r.ExitCode, 1);
  // Every one named in its place, then their count.
  EXPECT_EQ(r.Stderr,
            "Reply 1: Conference 41 is not in the packet: Bad 1\n"
            "Reply 2: Conference 42 is not in the packet: Bad 2\n"
            "Reply 4: Conference 43 is not in the packet: Bad 3\n"
            "Reply 5: Conference 44 is not in the packet: Bad 4\n"
            "Reply 6: Conference 45 is not in the packet: Bad 5\n"
            "Reply 7: Conference 46 is not in the packet: Bad 6\n"
            "Reply 8: Conference 47 is not in the packet: Bad 7\n"
            "Reply 9: Conference 48 is not in the packet: Bad 8\n"
            "8 replies refused; nothing written\n");
  EXPECT_TRUE(setup.Files("news").empty());
}

TEST(ConvertReplies, MailWithoutMailDirectoryIsRefused) {
  ReplySetup setup;
  // The empty third line leaves the mail directory unset. That alone is no error; it becomes one
  // when a reply turns out to be mail.
  setup.WriteSettings("jane@example.org", setup.Dir / "news/", "", "");
  setup.WritePacket(PacketConferences, Originals);
  // Status '*' makes the second reply mail although its conference is a news group. The public
  // reply before it could be written, yet nothing may appear in news/.
  setup.WriteReplies({Reply(' ', 1, "ALL", "Public", 0, {"x"}), Reply('*', 1, "BOB", "Hello", 7, {"x"})});
  InProcessResult r = setup.Run();
  EXPECT_EQ(r.ExitCode, 1);
  // A single refusal is the whole output: no count line follows it.
  EXPECT_EQ(r.Stderr, "Reply 2: Mail replies need a mail directory (line 3 of the OUT file): Hello\n");
  EXPECT_TRUE(setup.Files("news").empty());
  EXPECT_TRUE(PathExists(setup.RepPath()));
}

// Without a reply packet the settings are not looked at, so a user who never replies needs no OUT
// file. With one, a missing file and an unusable address give the same message. The address must
// stand alone, without a name or angle brackets.
TEST(ConvertReplies, SettingsFileIsNeededOnlyWithARepyPacket) {
  struct Case {
    const char* Name;
    bool Packet;
    std::string Settings;  // "-" for no file
    int ExitCode;
    std::string Stderr;
  } cases[] = {
      {"no reply packet, no settings: nothing to do", false, "-", 0, ""},
      {"a reply packet without settings", true, "-", 1, "Unable to open OUT file: @/HOMEBBS.OUT\n"},
      {"settings without an address", true, "\nnews/\nmail/\n", 1, "Unable to open OUT file: @/HOMEBBS.OUT\n"},
      {"an address without @", true, "jane\nnews/\nmail/\n", 1, "Unable to open OUT file: @/HOMEBBS.OUT\n"},
      {"a name with the address", true, "Jane <jane@example.org>\nnews/\nmail/\n", 1,
       "Unable to open OUT file: @/HOMEBBS.OUT\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ReplySetup setup;
    // The setup may already have put a settings file there, so it is removed first; otherwise the
    // "-" cases would run with valid settings.
    std::remove((setup.Dir / "HOMEBBS.OUT").c_str());
    if (c.Settings != "-") WriteFileBytes(setup.Dir / "HOMEBBS.OUT", c.Settings);
    if (c.Packet) setup.WriteReplies({Reply(' ', 1, "ALL", "x", 0, {"x"})});
    InProcessResult r = setup.Run();
    EXPECT_EQ(r.ExitCode, c.ExitCode);
    std::string expected = c.Stderr;
    // "@" stands for the setup's directory, which is known only at run time. The search has to be
    // tested, because the first case expects empty output and replace at npos would throw.
    if (std::size_t at = expected.find("@/"); at != std::string::npos) expected.replace(at, 1, setup.Dir.Path);
    EXPECT_EQ(r.Stderr, expected);
    if (!c.Packet) {
      EXPECT_EQ(r.Stdout, "No reply packet: " + setup.RepPath() + "\n");
    }
    // A packet that was there must be kept, and a run without one must not create it.
    EXPECT_EQ(PathExists(setup.RepPath()), c.Packet);
  }
}

std::string Two() {
  return BuildReplyMessages("HOMEBBS", {Reply(' ', 1, "ALL", "one", 0, {"1"}), Reply(' ', 1, "ALL", "two", 0, {"2"})});
}

TEST(ConvertReplies, UnreadableReplyPackets) {
  struct Case {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> Members;  // empty: the file holds Raw
    std::string Raw;
    std::string Expected;
  } cases[] = {
      {"no message file in it", {{"README.TXT", "hello"}}, "", "No HOMEBBS.MSG in reply packet: @"},
      {"not an archive", {}, "plain text, not an archive\n", "Unable to read reply packet: @ ("},
      {"two message files", {{"HOMEBBS.MSG", Two()}, {"homebbs.msg", Two()}}, "",
       "Reply packet holds HOMEBBS.MSG more than once: @\n"},
      {"an empty message file", {{"HOMEBBS.MSG", ""}}, "", "Reply packet is damaged: @: the message file is empty\n"},
      {"a reply cut short", {{"HOMEBBS.MSG", Two().substr(0, 600)}}, "",
       "Reply packet is damaged: @: its size, 600 bytes, is no whole number of 128-byte blocks\n"},
      {"a blank block, then a reply", {{"HOMEBBS.MSG", Two().substr(0, 384) + std::string(128, ' ') + Two().substr(384)}},
       "", "Reply packet is damaged: @: a blank block at byte 384 is followed by more data\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ReplySetup setup;
    if (c.Members.empty()) {
      WriteFileBytes(setup.RepPath(), c.Raw);
    } else {
      ASSERT_EQ(ZipReplyPacket(setup.RepPath(), c.Members), "");
    }
    InProcessResult r = setup.Run();
    EXPECT_EQ(r.ExitCode, 1);
    std::string expected = c.Expected;
    expected.replace(expected.find('@'), 1, setup.RepPath());
    EXPECT_EQ(r.Stderr.substr(0, expected.size()), expected) << r.Stderr;
    EXPECT_TRUE(PathExists(setup.RepPath()));
  }
}

TEST(ConvertReplies, MessageFileOverTheCapIsRefused) {
  ReplySetup setup;
  std::string msg = BuildReplyMessages("HOMEBBS", {Reply(' ', 1, "ALL", "x", 0, {"x"})});
  // 64 << 20 is 67,108,864 bytes, and 128 more make the file one message block too long. The size
  // stays a multiple of 128, so the cap is the only thing wrong with it. The blanks after the
  // reply are mere filling.
  msg.resize((64u << 20) + 128, ' ');
  WriteFileBytes(setup.Dir / "qwk/HOMEBBS.MSG", msg);
  InProcessResult r = setup.Run();
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Stderr, "Reply packet is larger than 64 MiB: " + setup.Dir / "qwk/HOMEBBS.MSG\n");
  EXPECT_TRUE(setup.Files("news").empty());
}

struct FailureCase {
  const char* Name;
  OsFault Fault;
  std::string Stderr;  // "@" stands for the directory of the setup
};

// A run that fails after some of its files were written takes them back:
// the packet stays, and the next run writes every reply once. Left in
// place, they would be posted now and again after the next run.
TEST(ConvertReplies, ARunThatFailsWritesNoReplyAndKeepsThePacket) {
  // Each file is one write and one flush (a sync to the fault seam).
  const FailureCase cases[] = {
      {"a full disk at the first article", {OsOp::Write, false, ".art", 1, true, ENOSPC},
       "Unable to write to disk!  Disk may be full!  (@news/"},
      {"a full disk at the flush of the first", {OsOp::Sync, false, ".art", 1, true, ENOSPC},
       "Unable to write to disk!  Disk may be full!  (@news/"},
      {"a full disk at the second article", {OsOp::Write, false, ".art", 2, true, ENOSPC},
       "Unable to write to disk!  Disk may be full!  (@news/"},
      {"a mail directory that takes no file", {OsOp::Create, false, ".mail", 1, true, EACCES},
       "Unable to create: @mail/"},
      {"the reply packet cannot be removed", {OsOp::Remove, false, "HOMEBBS.REP", 1, true, EACCES},
       "Runtime error 5"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ReplySetup setup;
    setup.WriteReplies({Reply(' ', 1, "ALL", "a", 0, {"a"}), Reply(' ', 1, "ALL", "b", 0, {"b"}),
                        Reply(' ', 2, "ALL", "c", 0, {"c"}), Reply(' ', 0, "bob@example.com", "d", 0, {"d"})});
    std::string rep = ReadFileBytes(setup.RepPath());
    ResetRunState();
    AddOsFault(c.Fault);
    InProcessResult r = RunSequenceAs(setup.Program, {"HOMEBBS", "/out"});
    ClearOsFaults();
    UnlockDirectory();
    EXPECT_NE(r.ExitCode, 0);
    std::string expected = c.Stderr;
    if (std::size_t at = expected.find('@'); at != std::string::npos) expected.replace(at, 1, setup.Dir.Path + "/");
    EXPECT_EQ(r.Stderr.substr(0, expected.size()), expected) << r.Stderr;
    EXPECT_TRUE(setup.Files("news").empty()) << "no file of the failed run stays, whole or not";
    EXPECT_TRUE(setup.Files("mail").empty());
    EXPECT_EQ(ReadFileBytes(setup.RepPath()), rep);
    // The next run, with room on the disk, writes the set.
    ASSERT_EQ(setup.Run().ExitCode, 0);
    EXPECT_EQ(setup.Files("news").size(), 3u);
    EXPECT_EQ(setup.Files("mail").size(), 1u);
  }
}

TEST(ConvertReplies, AFileThatWasThereBeforeTheFailedRunStays) {
  ReplySetup setup;
  std::vector<ReplyMessage> replies = {Reply(' ', 1, "ALL", "a", 0, {"a"}), Reply(' ', 1, "ALL", "b", 0, {"b"})};
  setup.WriteReplies({replies[0]});
  ASSERT_EQ(setup.Run().ExitCode, 0);
  std::vector<std::string> before = setup.Files("news");
  ASSERT_EQ(before.size(), 1u);
  // The same reply again, and one more whose write fails.
  setup.WriteReplies(replies);
  ResetRunState();
  AddOsFault({OsOp::Write, false, ".art", 2, true, ENOSPC});
  InProcessResult r = RunSequenceAs(setup.Program, {"HOMEBBS", "/out"});
  ClearOsFaults();
  UnlockDirectory();
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(setup.Files("news"), before) << "the earlier run's file is not this run's to take back";
}

TEST(ConvertReplies, AReadErrorOnTheReplyPacketStopsWithItsCode) {
  ReplySetup setup;
  setup.WriteReplies({Reply(' ', 1, "ALL", "x", 0, {"x"})});
  ResetRunState();
  AddOsFault({OsOp::Read, false, "HOMEBBS.REP", 1, true, EIO});
  InProcessResult r = RunSequenceAs(setup.Program, {"HOMEBBS", "/out"});
  ClearOsFaults();
  EXPECT_EQ(r.ExitCode, DosReadFault);
  EXPECT_NE(r.Stderr.find("Runtime error 30"), std::string::npos) << r.Stderr;
  EXPECT_TRUE(setup.Files("news").empty());
  EXPECT_TRUE(PathExists(setup.RepPath()));
}

}  // namespace

namespace {

TEST(ConvertReplies, AnotherRunOnTheWorkDirectoryTurnsItAway) {
  ReplySetup setup;
  setup.WriteReplies({Reply(' ', 1, "ALL", "x", 0, {"x"})});
  int other = ::open((setup.Dir / "work").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(other, 0);
  // A flock lock belongs to the open file description, so this one conflicts with the run's own
  // attempt even though both are in the same process. LOCK_NB makes the call fail at once instead
  // of waiting if something else holds the lock.
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  InProcessResult r = setup.Run();
  ::close(other);
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Stderr, "Another run is using the work directory: " + setup.Dir / "work/\n");
  EXPECT_TRUE(setup.Files("news").empty());
  EXPECT_TRUE(PathExists(setup.RepPath()));
}

TEST(ConvertReplies, AMissingDirectoryIsReportedBeforeAnyFileIsWritten) {
  ReplySetup setup;
  setup.WriteSettings("jane@example.org", setup.Dir / "news/", setup.Dir / "no-mail/", "");
  // The article comes first and its directory exists, so it would be written if the directories
  // were checked only as each file's turn came.
  setup.WriteReplies({Reply(' ', 1, "ALL", "x", 0, {"x"}), Reply(' ', 0, "bob@example.com", "y", 0, {"y"})});
  InProcessResult r = setup.Run();
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Stderr, "Cannot find mail directory: " + setup.Dir / "no-mail/\n");
  EXPECT_TRUE(setup.Files("news").empty());
  EXPECT_TRUE(PathExists(setup.RepPath()));
}

}  // namespace

namespace {

// Maps "news/name" or "mail/name" to the file's bytes, so that one comparison covers which files
// exist, where they are and what they hold.
std::map<std::string, std::string> Contents(const ReplySetup& setup) {
  std::map<std::string, std::string> all;
  for (const char* dir : {"news", "mail"})
    for (const std::string& f : setup.Files(dir)) all[std::string(dir) + "/" + f] = ReadFileBytes(setup.Dir / (std::string(dir) + "/" + f));
  return all;
}

void ClearOutput(const ReplySetup& setup) {
  for (const char* dir : {"news", "mail"})
    for (const std::string& f : setup.Files(dir)) std::remove((setup.Dir / (std::string(dir) + "/" + f)).c_str());
}

// Every file operation of a run failing in turn: the run ends either done
// (every file whole, the reply packet gone) or refused with a message (the
// reply packet as it was, no file of the run, nothing temporary).
TEST(ConvertReplies, EveryFileOperationFailingInTurn) {
  UtcZone utc;
  ReplySetup setup;
  setup.WritePacket(PacketConferences, Originals);
  setup.WriteReplies({Reply(' ', 2, "ALL", "Space FAQ 12/15 - Controv", 5, {"One."}),
                      Reply(' ', 1, "ALL", "Two", 0, {"Two."}), Reply('*', 1, "BOB", "Hello", 7, {"Three."})});
  std::string rep = ReadFileBytes(setup.RepPath());

  std::vector<OsCallRecord> trace;
  ResetRunState();
  TraceOsCalls(&trace);
  InProcessResult clean = RunSequenceAs(setup.Program, {"HOMEBBS", "/out"});
  TraceOsCalls(nullptr);
  ASSERT_EQ(clean.ExitCode, 0) << clean.Stderr;
  std::map<std::string, std::string> done = Contents(setup);
  ASSERT_EQ(done.size(), 3u);
  ASSERT_GT(trace.size(), 10u);

  for (std::size_t i = 1; i <= trace.size(); ++i) {
    SCOPED_TRACE("operation " + std::to_string(i) + " on " + trace[i - 1].Name);
    ClearOutput(setup);
    WriteFileBytes(setup.RepPath(), rep);
    ResetRunState();
    OsFault fault;
    fault.AnyOp = true;
    fault.Nth = static_cast<long>(i);
    OsOp op = trace[i - 1].Op;
    fault.Errno = op == OsOp::Write || op == OsOp::Sync ? ENOSPC : EACCES;
    AddOsFault(fault);
    InProcessResult r = RunSequenceAs(setup.Program, {"HOMEBBS", "/out"});
    ClearOsFaults();
    UnlockDirectory();
    std::map<std::string, std::string> now = Contents(setup);
    if (r.ExitCode == 0) {
      EXPECT_EQ(now, done);
      EXPECT_FALSE(PathExists(setup.RepPath()));
      continue;
    }
    EXPECT_FALSE(r.Stderr.empty());
    // All or none: a failure after some files were written takes them back.
    EXPECT_TRUE(now.empty()) << now.size() << " files left";
    EXPECT_EQ(ReadFileBytes(setup.RepPath()), rep);
  }
}

}  // namespace

namespace {

TEST(ConvertReplies, TheOutputDirectoryIsCheckedAsForThePacket) {
  ReplySetup setup;
  std::vector<std::string> lines = ExampleConfigLines(setup.Dir.Path);
  // The eighth configuration line loses its final slash. Unlike the directories in the OUT file,
  // which have theirs added, this one must be refused, even for a run that only converts replies.
  lines[7] = setup.Dir / "qwk";
  WriteFileBytes(setup.Dir / "HOMEBBS.CFG", JoinLines(lines, "\r\n"));
  setup.WriteReplies({Reply(' ', 1, "ALL", "x", 0, {"x"})});
  InProcessResult r = setup.Run();
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Stderr, "Directory values must end with \"/\": " + setup.Dir / "qwk\n");
  EXPECT_TRUE(PathExists(setup.RepPath()));
}

}  // namespace

namespace {

TEST(ConvertReplies, TemporaryFilesOfAnInterruptedRunGo) {
  ReplySetup setup;
  // Shaped like the converter's own working files: a dot, 64 characters, the ending and .tmp. The
  // second name is hidden and ends in .tmp too, but lacks the 64 characters, so it belongs to
  // someone else and must survive.
  std::string leftover = setup.Dir / ("news/." + std::string(64, 'b') + ".art.tmp");
  std::string other = setup.Dir / "news/.mine.tmp";
  WriteFileBytes(leftover, "half an artic");
  WriteFileBytes(other, "not ours");
  setup.WriteReplies({Reply(' ', 1, "ALL", "x", 0, {"x"})});
  ASSERT_EQ(setup.Run().ExitCode, 0);
  EXPECT_FALSE(PathExists(leftover));
  EXPECT_TRUE(PathExists(other));
}

}  // namespace

namespace {

// Kept outside the test because the hook takes no arguments and has nowhere else to put what it
// reads.
std::vector<std::string> BoxLines;
// Called at each sleep, while a box is on the screen. It reads columns 5 to 76 of row 20, trims
// the blanks and stores the text only if it differs from the last one, so a box that stays through
// several sleeps is noted once.
void NoteBoxLine() {
  std::string line = ScreenChars(5, 20, 72);
  std::size_t first = line.find_first_not_of(' '), last = line.find_last_not_of(' ');
  line = first == std::string::npos ? "" : line.substr(first, last - first + 1);
  if (BoxLines.empty() || BoxLines.back() != line) BoxLines.push_back(line);
}

TEST(ConvertReplies, ATerminalShowsTheFirstRefusedRepliesInBoxesThenTheirCount) {
  ReplySetup setup;
  std::vector<ReplyMessage> replies;
  for (int i = 1; i <= 5; ++i) replies.push_back(Reply(' ', 40 + i, "ALL", "Bad " + std::to_string(i), 0, {"x"}));
  setup.WriteReplies(replies);
  ResetRunState();
  ResetKeyboardForTests();
  TextDriver.Mode = ConsoleMode::Terminal;
  UseSteppingClock(12 * 3600000);
  BoxLines.clear();
  TestClock.OnSleep = NoteBoxLine;
  InProcessResult r = RunSequenceAs(setup.Program, {"HOMEBBS", "/out"});
  TestClock.OnSleep = nullptr;
  UseSystemClock();
  TextDriver.Mode = ConsoleMode::Plain;
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(BoxLines, (std::vector<std::string>{"Reply 1: Conference 41 is not in the packet: Bad 1",
                                                "Reply 2: Conference 42 is not in the packet: Bad 2",
                                                "Reply 3: Conference 43 is not in the packet: Bad 3",
                                                "5 replies refused; nothing written"}));
}

}  // namespace

namespace {

// A reader or another run acting on the reply packet while this run works,
// at a chosen file operation of the run: the hook runs before each read and
// looks at the calls traced so far.
struct Meddling {
  std::vector<OsCallRecord> Trace;
  std::function<bool(const std::vector<OsCallRecord>&)> When;  // true: act now
  std::function<void()> Act;
  bool Done = false;
};
Meddling* Current = nullptr;
void MeddleBeforeRead() {
  if (Current && !Current->Done && Current->When(Current->Trace)) {
    Current->Done = true;
    Current->Act();
  }
}

InProcessResult RunMeddled(const ReplySetup& setup, Meddling& meddling) {
  ResetRunState();
  Current = &meddling;
  TraceOsCalls(&meddling.Trace);
  BeforeFileReadHook = MeddleBeforeRead;
  InProcessResult r = RunSequenceAs(setup.Program, {"HOMEBBS", "/out"});
  BeforeFileReadHook = nullptr;
  TraceOsCalls(nullptr);
  Current = nullptr;
  UnlockDirectory();
  return r;
}

bool Called(const std::vector<OsCallRecord>& trace, OsOp op, const std::string& name_part) {
  for (const OsCallRecord& c : trace)
    if (c.Op == op && c.Name.find(name_part) != std::string::npos) return true;
  return false;
}

TEST(ConvertReplies, APacketSavedDuringTheRunIsLeftForTheNext) {
  UtcZone utc;
  ReplySetup setup;
  setup.WritePacket(PacketConferences, Originals);
  setup.WriteReplies({Reply(' ', 1, "ALL", "First packet", 0, {"1"})});
  std::string second;
  {
    ReplySetup other;
    other.WriteReplies({Reply(' ', 1, "ALL", "Second packet", 0, {"2"})});
    second = ReadFileBytes(other.RepPath());
  }
  Meddling m;
  // After the reply packet was read, while the packet it answers is.
  m.When = [](const std::vector<OsCallRecord>& t) { return Called(t, OsOp::Open, "HOMEBBS.QWK"); };
  m.Act = [&] {
    // The reader saves under a temporary name and renames it into place.
    WriteFileBytes(setup.Dir / "qwk/new.tmp", second);
    std::rename((setup.Dir / "qwk/new.tmp").c_str(), setup.RepPath().c_str());
  };
  InProcessResult r = RunMeddled(setup, m);
  ASSERT_TRUE(m.Done);
  EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
  EXPECT_NE(r.Stdout.find("A new reply packet arrived during the run; it is left for the next run: " + setup.RepPath()),
            std::string::npos)
      << r.Stdout;
  EXPECT_NE(setup.OnlyFile("news").find("Subject: First packet\n"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(setup.RepPath()), second) << "the new packet is not removed unread";
  ASSERT_EQ(setup.Run().ExitCode, 0);
  EXPECT_EQ(setup.Files("news").size(), 2u);
}

TEST(ConvertReplies, APacketStillBeingWrittenIsKept) {
  ReplySetup setup;
  std::string path = setup.Dir / "qwk/HOMEBBS.MSG";
  std::string first = BuildReplyMessages("HOMEBBS", {Reply(' ', 1, "ALL", "one", 0, {"1"})});
  std::string both = BuildReplyMessages("HOMEBBS", {Reply(' ', 1, "ALL", "one", 0, {"1"}),
                                                    Reply(' ', 1, "ALL", "two", 0, {"2"})});
  WriteFileBytes(path, first);
  Meddling m;
  // The reader writes its second reply after this run's first read.
  m.When = [](const std::vector<OsCallRecord>& t) { return Called(t, OsOp::Read, "HOMEBBS.MSG"); };
  m.Act = [&] { WriteFileBytes(path, both); };
  InProcessResult r = RunMeddled(setup, m);
  ASSERT_TRUE(m.Done);
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Stderr, "Reply packet changed while it was read: " + path + "\n");
  EXPECT_TRUE(setup.Files("news").empty());
  EXPECT_EQ(ReadFileBytes(path), both);
  ASSERT_EQ(setup.Run().ExitCode, 0);
  EXPECT_EQ(setup.Files("news").size(), 2u);
}

TEST(ConvertReplies, APacketThatARunBeforeThisOneConvertedIsNoneForIt) {
  ReplySetup setup;
  setup.WriteReplies({Reply(' ', 1, "ALL", "x", 0, {"x"})});
  Meddling m;
  // The run that held the lock removes the packet as this one takes it.
  m.When = [](const std::vector<OsCallRecord>&) { return HeldLockHandle() >= 0; };
  m.Act = [&] { std::remove(setup.RepPath().c_str()); };
  InProcessResult r = RunMeddled(setup, m);
  ASSERT_TRUE(m.Done);
  EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
  EXPECT_EQ(r.Stderr, "");
  EXPECT_EQ(r.Stdout, "No reply packet: " + setup.RepPath() + "\n");
  EXPECT_TRUE(setup.Files("news").empty());
}

TEST(ConvertReplies, TheSameReplyTwiceIsWrittenAndCountedOnce) {
  ReplySetup setup;
  ReplyMessage a = Reply(' ', 1, "ALL", "Twice", 0, {"Same text."});
  setup.WriteReplies({a, a, Reply(' ', 1, "ALL", "Once", 0, {"Other."})});
  InProcessResult r = setup.Run();
  ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
  EXPECT_EQ(setup.Files("news").size(), 2u);
  EXPECT_EQ(r.Stdout, "Replies Processed: 3; 2 articles to " + setup.Dir / "news/, 0 mails to " +
                          setup.Dir / "mail/; 1 reply given twice, written once\n");
}

TEST(ConvertReplies, AnArchiveThatUnpacksToTooMuchIsRefusedSoon) {
  ReplySetup setup;
  ScratchDir staging;
  WriteFileBytes(staging / "HOMEBBS.MSG", Two());
  // The message file first, then a member of zeros past the cap: the rest
  // is read only to the cap, not to its end.
  ShellResult made = RunShell("cd " + ShellQuote(staging.Path) + " && truncate -s 200M zeros && zip -q -X -1 p.zip HOMEBBS.MSG zeros && mv p.zip " +
                              ShellQuote(setup.RepPath()));
  ASSERT_EQ(made.ExitCode, 0) << made.Err;
  std::string rep = ReadFileBytes(setup.RepPath());
  InProcessResult r = setup.Run();
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Stderr, "Unable to read reply packet: " + setup.RepPath() + " (it unpacks to more than 128 MiB)\n");
  EXPECT_TRUE(setup.Files("news").empty());
  EXPECT_EQ(ReadFileBytes(setup.RepPath()), rep);
}

}  // namespace
