// The whole "/IN /INDEX" run once for every file operation N it makes, with
// operation N failing: each run must end as the run's rules say for that
// operation (exit code, failure text, files left behind), and what it wrote
// before the fault must be intact. Every run starts with the work files of
// an unfinished run in the work directory, so the checks of the directories,
// the lock and the removal of those leftovers are swept too.
#include <gtest/gtest.h>

#include <cerrno>

#include <cstdio>
#include <cstdlib>
#include <set>

#include "os/fault_seam.h"
#include "os/dos_error.h"
#include "support/fault_expectations.h"
#include "support/fault_run.h"
#include "support/message_file_walk.h"
#include "support/spool_fingerprint.h"

namespace {

enum class Stage { Reading, Guard, FreshStart, Converting, Control, Indexing, CleanUp };

struct Expected {
  int ExitCode = 0;
  std::string Line;        // a line the failure output holds exactly
  std::string LineStart;   // or a line that begins so
  std::set<std::string> Left;  // files left in the work directory
  bool MessagesWhole = true;   // MESSAGES.DAT (left or packed) as in the clean run
  bool SpoolFileLost = false;  // the articles of one spool file are missing
  bool LastArticleLost = false;  // its last article (the one a failed read cut short) is missing
  bool IndexesWhole = true;    // packed index files as in the clean run
  bool LeftoversStay = false;  // MESSAGES.DAT, if left, is the leftover
};

// What an unfinished run left, in the byte order in which they are removed.
const std::vector<std::pair<std::string, std::string>> Leftovers = {
    {"001.ndx", std::string("\0\0\0\x82\x01", 5)},
    {"CONTROL.DAT", "from an unfinished run\r\n"},
    {"MESSAGES.DAT", std::string(128, 'x') + std::string(256, 'y')},
};

bool IsIndexName(const std::string& name) { return name.size() > 4 && name.substr(name.size() - 4) == ".NDX"; }

std::string CodeText(int code) { return code == DosAccessDenied ? "ACCESS DENIED" : std::to_string(code); }

struct Sweep {
  FaultRunSetup Setup{SmallSpool()};
  FaultRunResult Clean;
  std::string CleanMessages;
  std::set<std::string> CleanPacked;
  std::map<std::string, std::vector<std::uint32_t>> CleanIndexes;
  std::size_t ControlCreate = 0, ControlClose = 0, CleanUpStart = 0, MessagesCreate = 0;

  std::string Messages() const { return Setup.WorkDir + "MESSAGES.DAT"; }
  std::string Control() const { return Setup.WorkDir + "CONTROL.DAT"; }
  std::string Packed() const { return Setup.OutputDir + "packed/"; }

  void Prepare() const {
    Setup.ClearRunFiles();
    for (const auto& [name, bytes] : Leftovers) WriteFileBytes(Setup.WorkDir + name, bytes);
  }

  void RunClean() {
    Prepare();
    Clean = RunWithFaults(Setup, {});
    CleanMessages = ReadFileBytes(Packed() + "MESSAGES.DAT");
    for (const std::string& name : FilesIn(Packed())) {
      CleanPacked.insert(name);
      if (IsIndexName(name)) CleanIndexes[name] = NdxRecords(Packed() + name);
    }
    const auto& calls = Clean.Calls;
    for (std::size_t i = 0; i < calls.size(); ++i) {
      bool control = calls[i].Name == Control();
      if (control && calls[i].Op == OsOp::Create) ControlCreate = i;
      if (control && calls[i].Op == OsOp::Close) ControlClose = i;
      if (calls[i].Op == OsOp::Remove && calls[i].Name == Messages()) CleanUpStart = i;
      if (calls[i].Op == OsOp::Create && calls[i].Name == Messages() && !MessagesCreate) MessagesCreate = i;
    }
  }

  Stage StageOf(std::size_t i) const {
    OsOp op = Clean.Calls[i].Op;
    if (op == OsOp::Inspect || op == OsOp::Lock) return Stage::Guard;
    if (i < MessagesCreate && op == OsOp::Remove) return Stage::FreshStart;
    if (i < ControlCreate) {
      for (std::size_t j = 0; j <= i; ++j)
        if (Clean.Calls[j].Name == Messages() && Clean.Calls[j].Op != OsOp::Remove) return Stage::Converting;
      return Stage::Reading;
    }
    if (i <= ControlClose) return Stage::Control;
    return i < CleanUpStart ? Stage::Indexing : Stage::CleanUp;
  }

  // The name the file layer's report shows: the file last opened or
  // created by name.
  std::string LastNamed(std::size_t i) const {
    for (std::size_t j = i + 1; j-- > 0;)
      if (Clean.Calls[j].Op == OsOp::Open || Clean.Calls[j].Op == OsOp::Create) return Clean.Calls[j].Name;
    return {};
  }

  // The first read of a spool file brings in all of its (small) data.
  bool FirstSpoolRead(std::size_t i) const { return Clean.Calls[i - 1].Op == OsOp::Open; }

  // The leftovers still there before operation i: those not yet removed.
  std::set<std::string> LeftoversBefore(std::size_t i) const {
    std::set<std::string> left;
    for (const auto& [name, bytes] : Leftovers) left.insert(name);
    for (std::size_t j = 0; j < i; ++j)
      if (Clean.Calls[j].Op == OsOp::Remove) left.erase(Clean.Calls[j].Name.substr(Setup.WorkDir.size()));
    return left;
  }

  // The index files in the work directory just before operation i: created
  // and not yet removed as empty.
  std::set<std::string> IndexesBefore(std::size_t i) const {
    std::set<std::string> left;
    for (std::size_t j = MessagesCreate; j < i; ++j) {
      std::string name = Clean.Calls[j].Name.substr(Setup.WorkDir.size());
      if (!IsIndexName(name)) continue;
      if (Clean.Calls[j].Op == OsOp::Create) left.insert(name);
      if (Clean.Calls[j].Op == OsOp::Remove) left.erase(name);
    }
    return left;
  }

  Expected ExpectFor(std::size_t i) const;
};

Expected Sweep::ExpectFor(std::size_t i) const {
  const OsCallRecord& call = Clean.Calls[i];
  const std::string& name = call.Name;
  int error = SweepErrorFor(call.Op);
  Expected e;
  auto runtime_error = [&](int code) {
    e.ExitCode = code;
    e.LineStart = "Runtime error " + std::to_string(code);
  };
  if (call.Op == OsOp::List) {
    // After packing, a work directory that does not list only leaves the
    // packed index files for the next run to remove.
    if (i > ControlClose) {
      for (const std::string& packed : CleanPacked)
        if (IsIndexName(packed)) e.Left.insert(packed);
      return e;
    }
    // Before, it stops the run: an unfinished run's files, or the spool's
    // articles, would be passed over unseen.
    bool spool = name == Setup.SpoolDir;
    e.ExitCode = 1;
    e.MessagesWhole = false;
    e.Line = std::string(spool ? "Cannot read the spool directory: " : "Cannot read the work directory: ") + name +
             ": access denied (DOS error 5)";
    if (spool) {
      e.Left = {"MESSAGES.DAT"};
    } else {
      e.LeftoversStay = true;
      e.Left = LeftoversBefore(i);
    }
    return e;
  }
  switch (StageOf(i)) {
    case Stage::Reading: {
      bool config = name == Setup.Root / "HOMEBBS.CFG";
      e.MessagesWhole = false;
      e.LeftoversStay = true;
      e.Left = LeftoversBefore(i);
      if (call.Op == OsOp::Open) {
        e.ExitCode = 1;
        e.Line = config ? "Unable to open CFG file: " + name
                        : "Unable to open/read conflist file: " + name + ": access denied (DOS error 5)";
      } else {
        runtime_error(error);
      }
      return e;
    }
    case Stage::Guard: {
      e.ExitCode = 1;
      e.MessagesWhole = false;
      e.LeftoversStay = true;
      e.Left = LeftoversBefore(i);
      if (call.Op == OsOp::Lock) {
        e.Line = "Cannot lock the work directory: " + name + ": access denied (DOS error 5)";
      } else {
        const char* which = name == Setup.SpoolDir ? "spool" : name == Setup.WorkDir ? "work" : "output";
        e.Line = std::string("Cannot find ") + which + " directory: " + name;
      }
      return e;
    }
    case Stage::FreshStart:
      e.ExitCode = 1;
      e.MessagesWhole = false;
      e.LeftoversStay = true;
      e.Left = LeftoversBefore(i);
      e.Line = "Cannot remove a file left by an unfinished run: " + name + ": access denied (DOS error 5)";
      return e;
    case Stage::Converting:
      if (name != Messages()) {  // a spool file: passed over, or its data ends early
        if (call.Op == OsOp::Open) e.Line = "Cannot read spool file " + name + ": access denied (DOS error 5); passed over";
        if (call.Op == OsOp::Read)
          e.Line = "Cannot read spool file " + name + ": read fault (DOS error 30); the rest of it passed over";
        e.SpoolFileLost = call.Op == OsOp::Open || (call.Op == OsOp::Read && FirstSpoolRead(i));
        // A later read is the one that looks for more of the last article:
        // what it would have brought is unknown, so that article goes too.
        e.LastArticleLost = call.Op == OsOp::Read && !e.SpoolFileLost;
        e.IndexesWhole = !e.SpoolFileLost && !e.LastArticleLost;
        e.MessagesWhole = e.IndexesWhole;
        return e;
      }
      e.ExitCode = 1;
      e.MessagesWhole = false;
      if (call.Op == OsOp::Create) {
        e.Line = "Cannot open/create: " + name + ": access denied (DOS error 5)";
      } else {
        e.Line = "Unable to write to disk!  Disk may be full!";
        e.Left = {"MESSAGES.DAT"};
      }
      return e;
    case Stage::Control:
      if (call.Op == OsOp::Create) {
        e.ExitCode = 1;
        e.Line = "Unable to create: " + name + ": access denied (DOS error 5)";
        e.Left = {"MESSAGES.DAT"};
      } else {
        runtime_error(error);
        e.Left = {"CONTROL.DAT", "MESSAGES.DAT"};
      }
      return e;
    case Stage::Indexing: {
      std::string report = " DOS error [" + CodeText(error) + "] on file [" + LastNamed(i) + "] during [";
      if (call.Op == OsOp::Open) e.Line = report + "OPEN]";  // the next attempt opens it
      if (call.Op == OsOp::Seek) e.LineStart = report;
      // An open is tried again, a delete only leaves an empty index, the
      // close of an index just made empty loses nothing, and a move that no
      // write follows is made again before the next write. Every other
      // failure of an index file (the move to its end after the open, the
      // move before a write, the write, the close) stops the run before
      // packing.
      auto same_file = [&](std::size_t j, OsOp op) {
        return j < Clean.Calls.size() && Clean.Calls[j].Op == op && Clean.Calls[j].Name == name;
      };
      bool harmless = call.Op == OsOp::Open || call.Op == OsOp::Remove ||
                      name == Messages() || (call.Op == OsOp::Close && same_file(i - 1, OsOp::Create)) ||
                      (call.Op == OsOp::Seek && !same_file(i - 1, OsOp::Open) &&
                       !same_file(i + 1, OsOp::Write));
      if (harmless) return e;
      e.ExitCode = 1;
      e.Line = "Unable to write index file: " + name + ": " + DosErrorReason(error) + " (DOS error " +
               std::to_string(error) + ")";
      e.Left = IndexesBefore(i);
      if (call.Op == OsOp::Create) e.Left.erase(name.substr(Setup.WorkDir.size()));
      e.Left.insert("CONTROL.DAT");
      e.Left.insert("MESSAGES.DAT");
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
  ASSERT_GT(sweep.MessagesCreate, 0u);
  std::size_t clean_count = WalkMessageFile(sweep.CleanMessages).Messages.size();
  const bool print_table = std::getenv("ZT_FAULT_TABLE") != nullptr;

  for (std::size_t i = 0; i < sweep.Clean.Calls.size(); ++i) {
    const OsCallRecord& call = sweep.Clean.Calls[i];
    std::string where = "operation " + std::to_string(i + 1) + " (" + OpKindName(call.Op) + " " + call.Name + ")";
    SCOPED_TRACE(where);
    sweep.Prepare();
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
    if (expected.LeftoversStay) {
      for (const auto& [name, bytes] : Leftovers) {
        if (expected.Left.count(name)) {
          EXPECT_EQ(ReadFileBytes(sweep.Setup.WorkDir + name), bytes) << name;
        }
      }
    } else if (expected.Left.count("MESSAGES.DAT")) {
      if (expected.MessagesWhole) {
        EXPECT_EQ(left_messages, sweep.CleanMessages);
      } else {
        ExpectEarlierMessagesIntact(left_messages, sweep.CleanMessages, where);
      }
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
      if (expected.LastArticleLost) {
        EXPECT_EQ(walk.Messages.size(), clean_count - 1);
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
        if (expected.SpoolFileLost || expected.LastArticleLost) continue;  // numbered differently
        const std::vector<std::uint32_t>& clean = sweep.CleanIndexes[name];
        if (expected.IndexesWhole) {
          EXPECT_EQ(records, clean) << name;
        } else {
          EXPECT_TRUE(IsSubsequence(records, clean)) << name << " holds records the clean run did not write";
        }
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
