// The whole "/IN /INDEX" run once for every file operation N it makes, with
// operation N failing: each run must end as the run's rules say for that
// operation (exit code, failure text, files left behind), and what it wrote
// before the fault must be intact.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>

#include "support/fault_expectations.h"
#include "support/fault_run.h"
#include "support/message_file_walk.h"
#include "support/spool_fingerprint.h"

namespace {

enum class Stage { Reading, Converting, Control, Indexing, CleanUp };

struct Expected {
  int ExitCode = 0;
  std::string Line;        // a line the failure output holds exactly
  std::string LineStart;   // or a line that begins so
  std::set<std::string> Left;  // files left in the work directory
  bool MessagesWhole = true;   // MESSAGES.DAT (left or packed) as in the clean run
  bool SpoolFileLost = false;  // the articles of one spool file are missing
  bool IndexesWhole = true;    // packed index files as in the clean run
};

bool IsIndexName(const std::string& name) { return name.size() > 4 && name.substr(name.size() - 4) == ".NDX"; }

std::string CodeText(int code) { return code == DosAccessDenied ? "ACCESS DENIED" : std::to_string(code); }

struct Sweep {
  FaultRunSetup Setup{SmallSpool()};
  FaultRunResult Clean;
  std::string CleanMessages;
  std::set<std::string> CleanPacked;
  std::map<std::string, std::vector<std::uint32_t>> CleanIndexes;
  std::size_t ControlCreate = 0, ControlClose = 0, CleanUpStart = 0;

  std::string Messages() const { return Setup.WorkDir + "MESSAGES.DAT"; }
  std::string Control() const { return Setup.WorkDir + "CONTROL.DAT"; }
  std::string Packed() const { return Setup.OutputDir + "packed/"; }

  void RunClean() {
    Clean = RunWithFaults(Setup, {});
    CleanMessages = ReadFileBytes(Packed() + "MESSAGES.DAT");
    for (const std::string& name : FilesIn(Packed())) {
      CleanPacked.insert(name);
      if (IsIndexName(name)) CleanIndexes[name] = NdxRecords(Packed() + name);
    }
    const auto& calls = Clean.Calls;
    for (std::size_t i = 0; i < calls.size(); ++i) {
      bool control = calls[i].Name == Control();
      if (control && calls[i].Op == DosOpKind::Create) ControlCreate = i;
      if (control && calls[i].Op == DosOpKind::Close) ControlClose = i;
      if (calls[i].Op == DosOpKind::Delete && calls[i].Name == Messages()) CleanUpStart = i;
    }
  }

  Stage StageOf(std::size_t i) const {
    if (i < ControlCreate) {
      for (std::size_t j = 0; j <= i; ++j)
        if (Clean.Calls[j].Name == Messages()) return Stage::Converting;
      return Stage::Reading;
    }
    if (i <= ControlClose) return Stage::Control;
    return i < CleanUpStart ? Stage::Indexing : Stage::CleanUp;
  }

  // The name the file layer's report shows: the file last opened or
  // created by name.
  std::string LastNamed(std::size_t i) const {
    for (std::size_t j = i + 1; j-- > 0;)
      if (Clean.Calls[j].Op == DosOpKind::Open || Clean.Calls[j].Op == DosOpKind::Create) return Clean.Calls[j].Name;
    return {};
  }

  bool FirstIndexRead(std::size_t i) const {
    for (std::size_t j = ControlClose + 1; j < i; ++j)
      if (Clean.Calls[j].Op == DosOpKind::Read) return false;
    return true;
  }

  // The first read of a spool file brings in all of its (small) data.
  bool FirstSpoolRead(std::size_t i) const { return Clean.Calls[i - 1].Op == DosOpKind::Open; }

  Expected ExpectFor(std::size_t i) const;
};

Expected Sweep::ExpectFor(std::size_t i) const {
  const DosCallRecord& call = Clean.Calls[i];
  const std::string& name = call.Name;
  int error = SweepErrorFor(call.Op);
  Expected e;
  auto runtime_error = [&](int code) {
    e.ExitCode = code;
    e.LineStart = "Runtime error " + std::to_string(code);
  };
  switch (StageOf(i)) {
    case Stage::Reading: {
      bool config = name == Setup.Root / "HOMEBBS.CFG";
      e.MessagesWhole = false;
      if (call.Op == DosOpKind::Open) {
        e.ExitCode = 1;
        e.Line = (config ? "Unable to open CFG file: " : "Unable to open/read conflist file: ") + name;
      } else {
        runtime_error(error);
      }
      return e;
    }
    case Stage::Converting:
      if (name != Messages()) {  // a spool file: passed over, or its data ends early
        if (call.Op == DosOpKind::Open) e.LineStart = "Cannot read spool file " + name;
        e.SpoolFileLost = call.Op == DosOpKind::Open || (call.Op == DosOpKind::Read && FirstSpoolRead(i));
        e.IndexesWhole = !e.SpoolFileLost;
        e.MessagesWhole = !e.SpoolFileLost;
        return e;
      }
      e.ExitCode = 1;
      e.MessagesWhole = false;
      if (call.Op == DosOpKind::Create || (call.Op == DosOpKind::Seek && Clean.Calls[i - 1].Op == DosOpKind::Create)) {
        e.Line = "Cannot open/create: " + name;
        if (call.Op == DosOpKind::Seek) e.Left = {"MESSAGES.DAT"};
      } else {
        e.Line = "Unable to write to disk!  Disk may be full!";
        e.Left = {"MESSAGES.DAT"};
      }
      return e;
    case Stage::Control:
      if (call.Op == DosOpKind::Create) {
        e.ExitCode = 1;
        e.Line = "Unable to create: " + name;
        e.Left = {"MESSAGES.DAT"};
      } else {
        runtime_error(error);
        e.Left = {"CONTROL.DAT", "MESSAGES.DAT"};
      }
      return e;
    case Stage::Indexing: {
      std::string report = " DOS error [" + CodeText(error) + "] on file [" + LastNamed(i) + "] during [";
      if (call.Op == DosOpKind::Open) e.Line = report + "OPEN]";  // the next attempt opens it
      if (call.Op == DosOpKind::Create) e.Line = report + "CREAT]";
      if (call.Op == DosOpKind::Read) e.Line = report + "READ]";
      if (call.Op == DosOpKind::Seek) e.LineStart = report;
      if (call.Op == DosOpKind::Read && name == Messages() && FirstIndexRead(i)) {
        e.ExitCode = 1;
        e.Line = name + " packet header Read error!";
        e.Left = {"CONTROL.DAT", "MESSAGES.DAT"};
        return e;
      }
      // An open is tried again, a later read of the packet ends the walk
      // where the file ends anyway, and a delete only leaves an empty index.
      // Failed creates, seeks, writes and closes of an index are not looked
      // at: the index may come out short, never wrong.
      e.IndexesWhole = call.Op == DosOpKind::Open || call.Op == DosOpKind::Read || call.Op == DosOpKind::Delete ||
                       (call.Op == DosOpKind::Close && name == Messages());
      return e;
    }
    case Stage::CleanUp:
      if (name == Control()) {
        runtime_error(error);
        e.Left = {"CONTROL.DAT"};
        for (const std::string& packed : CleanPacked)
          if (IsIndexName(packed)) e.Left.insert(packed);
      } else {
        e.Left = {name.substr(Setup.WorkDir.size())};
      }
      return e;
  }
  return e;
}

std::size_t ArticlesIn(const std::string& spool_bytes) {
  std::size_t n = 0;
  for (std::size_t at = spool_bytes.find("\nFrom: "); at != std::string::npos; at = spool_bytes.find("\nFrom: ", at + 1)) ++n;
  return n;
}

// Every message of the clean run that lies wholly inside the image is there
// byte for byte.
void ExpectEarlierMessagesIntact(const std::string& image, const std::string& clean, const std::string& where) {
  MessageFileWalk walk = WalkMessageFile(clean);
  ASSERT_TRUE(walk.Fault.empty()) << walk.Fault;
  if (image.size() >= 128) {
    EXPECT_EQ(image.substr(0, 128), clean.substr(0, 128)) << where;
  }
  for (const WalkedMessage& m : walk.Messages) {
    std::size_t end = m.Offset + 128 * m.Blocks;
    if (end > image.size()) break;
    EXPECT_EQ(image.substr(m.Offset, end - m.Offset), clean.substr(m.Offset, end - m.Offset))
        << where << ": message at " << m.Offset << " is not intact";
  }
}

}  // namespace

TEST(IoFaultSweep, EveryFileOperationOfTheRunFailingInTurn) {
  Sweep sweep;
  std::map<std::string, SpoolFingerprint> spool_before = FingerprintFiles(sweep.Setup.SpoolDir);
  sweep.RunClean();
  ASSERT_FALSE(sweep.Clean.Ended) << sweep.Clean.Stderr;
  ASSERT_EQ(sweep.Clean.Stderr, "");
  ASSERT_TRUE(WalkMessageFile(sweep.CleanMessages).Fault.empty());
  ASSERT_GT(sweep.CleanUpStart, sweep.ControlClose);
  ASSERT_EQ(FilesIn(sweep.Setup.WorkDir), std::vector<std::string>{});
  std::size_t clean_count = WalkMessageFile(sweep.CleanMessages).Messages.size();
  const bool print_table = std::getenv("ZT_FAULT_TABLE") != nullptr;

  for (std::size_t i = 0; i < sweep.Clean.Calls.size(); ++i) {
    const DosCallRecord& call = sweep.Clean.Calls[i];
    std::string where = "operation " + std::to_string(i + 1) + " (" + OpKindName(call.Op) + " " + call.Name + ")";
    SCOPED_TRACE(where);
    sweep.Setup.ClearRunFiles();
    Expected expected = sweep.ExpectFor(i);
    FaultRunResult run = RunWithFaults(sweep.Setup, {FaultAt(sweep.Clean.Calls, i)});

    // The run met the same operation at the same point.
    ASSERT_GT(run.Calls.size(), i);
    EXPECT_EQ(run.Calls[i].Op, call.Op);
    EXPECT_EQ(run.Calls[i].Name, call.Name);

    EXPECT_EQ(run.ExitCode, expected.ExitCode) << run.Stderr;
    EXPECT_EQ(run.Ended, expected.ExitCode != 0);
    if (!expected.Line.empty()) {
      EXPECT_TRUE(HasLine(run.Stderr, expected.Line)) << expected.Line << "\n" << run.Stderr;
    } else if (!expected.LineStart.empty()) {
      EXPECT_TRUE(HasLineStarting(run.Stderr, expected.LineStart)) << expected.LineStart << "\n" << run.Stderr;
    } else {
      EXPECT_EQ(run.Stderr, "");
    }

    std::vector<std::string> left = FilesIn(sweep.Setup.WorkDir);
    EXPECT_EQ(std::set<std::string>(left.begin(), left.end()), expected.Left);

    std::string left_messages = ReadFileBytes(sweep.Messages());
    if (expected.Left.count("MESSAGES.DAT")) {
      if (expected.MessagesWhole)
        EXPECT_EQ(left_messages, sweep.CleanMessages);
      else
        ExpectEarlierMessagesIntact(left_messages, sweep.CleanMessages, where);
    }

    if (expected.ExitCode == 0) {
      std::string packed = ReadFileBytes(sweep.Packed() + "MESSAGES.DAT");
      MessageFileWalk walk = WalkMessageFile(packed);
      EXPECT_TRUE(walk.Fault.empty()) << walk.Fault;
      if (expected.MessagesWhole) {
        EXPECT_EQ(packed, sweep.CleanMessages);
      }
      if (expected.SpoolFileLost) {
        std::string spool = ReadFileBytes(call.Name);
        EXPECT_EQ(walk.Messages.size(), clean_count - ArticlesIn(spool));
      }
      std::set<std::uint32_t> headers;
      for (const WalkedMessage& m : walk.Messages) headers.insert(static_cast<std::uint32_t>(m.Offset / 128 + 1));
      std::set<std::string> seen;
      for (const std::string& name : FilesIn(sweep.Packed())) {
        if (!IsIndexName(name)) continue;
        std::vector<std::uint32_t> records = NdxRecords(sweep.Packed() + name);
        for (std::uint32_t r : records) EXPECT_TRUE(headers.count(r)) << name << " names record " << r;
        if (records.empty()) continue;
        seen.insert(name);
        if (expected.SpoolFileLost) continue;  // numbered differently
        const std::vector<std::uint32_t>& clean = sweep.CleanIndexes[name];
        if (expected.IndexesWhole)
          EXPECT_EQ(records, clean) << name;
        else
          EXPECT_TRUE(IsSubsequence(records, clean)) << name << " holds records the clean run did not write";
      }
      if (expected.IndexesWhole) {
        for (const auto& [name, records] : sweep.CleanIndexes) EXPECT_TRUE(seen.count(name)) << name << " missing";
      }
    }
    EXPECT_TRUE(FingerprintFiles(sweep.Setup.SpoolDir) == spool_before) << "the spool changed";

    if (print_table) {
      std::string text = expected.Line.empty() ? expected.LineStart : expected.Line;
      std::string files;
      for (const std::string& f : left) files += (files.empty() ? "" : " ") + f;
      std::printf("| %zu | %s %s | %d | %d | %s | %s |\n", i + 1, OpKindName(call.Op),
                  call.Name.substr(sweep.Setup.Root.Path.size() + 1).c_str(), SweepErrorFor(call.Op), run.ExitCode,
                  text.empty() ? "-" : text.substr(0, 70).c_str(), files.empty() ? "-" : files.c_str());
    }
  }
}
