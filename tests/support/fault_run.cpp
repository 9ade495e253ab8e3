#include "support/fault_run.h"

#include <algorithm>
#include <filesystem>

#include "console/console_text.h"
#include "console/message_box.h"
#include "console/program_window.h"
#include "console/screen.h"
#include "os/fault_seam.h"
#include "os/clock.h"
#include "io/file_ops.h"
#include "io/memory_block.h"
#include "news/article_fields.h"
#include "news/message_writer.h"
#include "news/name_date.h"
#include "news/spool_reader.h"
#include "news/spool_scan.h"
#include "packet/index_builder.h"
#include "packet/message_file.h"
#include "support/in_process_run.h"
#include "support/instant_clock.h"
#include "support/file_sweep.h"

namespace fs = std::filesystem;

namespace {
std::string Article(const std::string& from, const std::string& groups, const std::string& subject,
                    const std::string& to, int lines) {
  std::string text = "From " + from + " Mon Jun  5 10:00:00 1995\n";
  text += "From: " + from + " (Poster Name)\n";
  if (!groups.empty()) text += "Newsgroups: " + groups + "\n";
  text += "Subject: " + subject + "\n";
  text += "Date: Mon, 5 Jun 1995 10:00:00 GMT\n";
  if (!to.empty()) text += "To: " + to + "\n";
  text += "Message-ID: <" + subject.substr(0, 4) + "@site.example>\n\n";
  for (int i = 1; i <= lines; ++i) text += "Body line " + std::to_string(i) + " of " + subject + ".\n";
  return text;
}

}  // namespace

FaultRunSetup::FaultRunSetup(const std::vector<std::pair<std::string, std::string>>& spool) {
  ProgramPath = Root / "zt";
  SpoolDir = Root / "spool/";
  WorkDir = Root / "work/";
  OutputDir = Root / "qwk/";
  std::string config = "Example News Hub\r\nSpringfield\r\n+1 555 0100\r\nHOMEBBS\r\nJane Reader\r\n" + SpoolDir +
                       "\r\n" + WorkDir + "\r\n" + OutputDir + "\r\nreserved\r\nreserved\r\n" + (Root / "archiver") +
                       "\r\nreserved\r\n";
  // The base name must equal the first argument of the run, HOMEBBS by default.
  WriteFileBytes(Root / "HOMEBBS.CFG", config);
  // The list names two groups; misc.x in SmallSpool is left off it, so the small spool holds both
  // listed and unlisted groups.
  WriteFileBytes(Root / "HOMEBBS.LST", "comp.a\r\nalt.test\r\n");
  for (const auto& [name, bytes] : spool) WriteFileBytes(SpoolDir + name, bytes);
  MakeDirectory(WorkDir);
  MakeDirectory(OutputDir);
  // Arguments: the archive, then the work directory's pattern. The copy of
  // the work files shows what the archiver was given.
  WriteExecutable(Root / "archiver",
                  "#!/bin/sh\nout=$(dirname \"$1\")\nmkdir -p \"$out/packed\"\n"
                  "cp \"$(dirname \"$2\")\"/* \"$out/packed/\" 2>/dev/null\n: > \"$1\"\n");
}

void FaultRunSetup::ClearRunFiles() const {
  for (const std::string& dir : {WorkDir, OutputDir}) {
    // This also removes the archiver's "packed" copy, which would otherwise mix with the files of
    // the next run.
    fs::remove_all(dir);
    MakeDirectory(dir);
  }
}

std::vector<std::pair<std::string, std::string>> SmallSpool() {
  return {
      {"alpha", Article("ann@site.example", "comp.a", "First of alpha", "", 3) +
                    Article("bob@site.example", "misc.x,alt.test", "Second of alpha", "", 12)},
      {"beta", Article("cy@site.example", "comp.a", "To the reader", "Jane Reader <jane@hub>", 2)},
      {"gamma", Article("dee@site.example", "", "Mail without group", "", 1) +
                    Article("eve@site.example", "misc.x", "cmsg cancel <First@site.example>", "", 1)},
  };
}

FaultRunResult RunWithFaults(const FaultRunSetup& setup, const std::vector<OsFault>& faults,
                             std::vector<std::string> arguments) {
  ResetRunState();
  ReadRetryCount();  // RETRY_COUNT as the test set it
  UseInstantClock();
  for (const OsFault& f : faults) AddOsFault(f);

  FaultRunResult result;
  std::vector<OsCallRecord> trace;
  TraceOsCalls(&trace);
  InProcessResult run = RunSequenceAs(setup.ProgramPath, arguments);
  TraceOsCalls(nullptr);
  // The file calls: the sweeps of the archiver's start are the process
  // starter's own.
  result.Calls = FileCallsOf(trace);
  ClearOsFaults();
  ReleaseWhatARunLeftOpen();
  UseSystemClock();
  result.Ended = run.Ended;
  result.ExitCode = run.ExitCode;
  result.Stdout = std::move(run.Stdout);
  result.Stderr = std::move(run.Stderr);
  result.SleptMs = InstantClockSleptMs();
  return result;
}

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  // With the error code a missing directory gives an empty list instead of an exception.
  // Subdirectories such as "packed" are not listed.
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(dir, ignored))
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}
