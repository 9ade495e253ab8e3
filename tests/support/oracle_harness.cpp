#include "support/oracle_harness.h"

#include <cstdlib>
#include <filesystem>

#include "os/clock.h"
#include "support/in_process_run.h"
#include "support/packet_compare.h"
#include "support/run_fixture.h"
#include "support/stepping_clock.h"

namespace {

const std::string OracleScript = std::string(ZT_SOURCE_DIR) + "/tests/oracle/qwk_oracle.py";

// The fixed clock of the in-process run: 2 June 1995 (the stepping clock's
// date), 09:05:07.
constexpr std::int64_t FixedDayMs = (9 * 3600 + 5 * 60 + 7) * 1000;
// Must name the same time of day as FixedDayMs (32,707,000 ms): the model gets this string and the
// in-process run gets the number, and InProcessDifferences compares the time lines they lead to.
const char* FixedNow = "1995-06-02 09:05:07";

// Keeps the work files (the archiver runs before the clean-up deletes them)
// and makes the archive it is asked for, so that zt ends with 0.
const char* KeepingArchiver =
    "#!/bin/sh\n"
    "keep=\"$(dirname \"$0\")/keep\"\n"
    "mkdir -p \"$keep\"\n"
    "for f in \"$(dirname \"$2\")\"/*; do\n"
    "  if [ -f \"$f\" ]; then cp \"$f\" \"$keep/\" || exit 1; fi\n"
    "done\n"
    ": > \"$1\"\n";

// Twelve lines joined by CR LF. Both setups name the same spool, while the work, output and
// archiver paths lie under root.
std::string ConfigText(const OracleHarness& h, const std::string& root) {
  return JoinLines({h.BbsName, h.BbsCity, h.BbsPhone, h.BbsId, h.UserName, h.SpoolDir() + "/", root + "/work/",
                    root + "/qwk/", "reserved", "reserved", root + "/keep-archiver", "reserved"},
                   "\r\n");
}

void WriteWorkFiles(const OracleHarness& h, const std::string& directory) {
  MakeDirectory(directory);
  for (const auto& [name, bytes] : h.WorkFiles) WriteFileBytes(directory + "/" + name, bytes);
}

// A program directory of its own: configuration, list, work and output
// directories, the archiver.
void WriteSetup(const OracleHarness& h, const std::string& root) {
  MakeDirectory(root);
  WriteFileBytes(root + "/HOMEBBS.CFG", ConfigText(h, root));
  if (h.WithList) WriteFileBytes(root + "/HOMEBBS.LST", h.ListText);
  WriteWorkFiles(h, root + "/work");
  MakeDirectory(root + "/qwk");
  WriteExecutable(root + "/keep-archiver", KeepingArchiver);
}

// A run that stops before the archiver leaves its files in the work directory.
std::map<std::string, std::string> FilesLeft(const std::string& root) {
  // The archiver makes keep before it copies anything, so the directory's presence shows that it
  // was started.
  return ReadDirectoryFiles(PathExists(root + "/keep") ? root + "/keep" : root + "/work");
}

}  // namespace

bool PythonAvailable() {
  ScratchDir here;
  ProgramResult r = RunProgram("/bin/sh", {"-c", "command -v python3 >/dev/null"}, here.Path);
  return r.ExitCode == 0;
}

void OracleHarness::AddSpoolFile(const std::string& name, std::string_view bytes) const {
  WriteFileBytes(SpoolDir() + "/" + name, bytes);
}

void OracleHarness::Run() {
  MakeDirectory(SpoolDir());
  MakeDirectory(Dir / "expected");
  WriteWorkFiles(*this, Dir / "work-before");
  std::string program_root = Dir / "program", in_process_root = Dir / "inprocess";
  WriteSetup(*this, program_root);
  WriteSetup(*this, in_process_root);

  // sh takes the word after the command string as $0, so "$@" begins with the script's path;
  // without the extra python3 that path would be lost.
  OracleRun = RunProgram("/bin/sh",
                         {"-c", "exec python3 \"$@\"", "python3", OracleScript, "--config",
                          program_root + "/HOMEBBS.CFG", "--list", WithList ? program_root + "/HOMEBBS.LST" : "",
                          "--work", Dir / "work-before", "--now", FixedNow, "--out", Dir / "expected"},
                         Dir.Path, {}, 240000);
  Expected = ReadDirectoryFiles(Dir / "expected");

  CopyFileTo(ZT_BINARY, program_root + "/zt");
  ProgramResult r = RunProgram(program_root + "/zt", {"HOMEBBS", "/in", "/index"}, program_root, {}, 240000);
  Program = {r.TimedOut, r.ExitCode, r.Stdout + r.Stderr, FilesLeft(program_root)};

  // The clock stays switched until it is put back, so UseSystemClock follows the run directly.
  UseSteppingClock(FixedDayMs);
  InProcessResult p = RunSequenceInProcess(in_process_root + "/zt", {"HOMEBBS", "/in", "/index"});
  UseSystemClock();
  InProcess = {false, p.ExitCode, p.Stdout + p.Stderr, FilesLeft(in_process_root)};
}

// Also "" when neither side has a packet file, as before Run, so the exit codes need a check of
// their own.
std::string OracleHarness::ProgramDifferences() const {
  return ComparePacketFiles(Program.Files, Expected, TimeLine::FormOnly);
}

std::string OracleHarness::InProcessDifferences() const {
  return ComparePacketFiles(InProcess.Files, Expected, TimeLine::Compared);
}

void OracleHarness::KeepCopy(const std::string& name) const {
  const char* keep = std::getenv("ZT_ORACLE_KEEP");
  if (!keep || !*keep) return;
  namespace fs = std::filesystem;
  std::error_code ignored;
  fs::path target = fs::path(keep) / name;
  // An earlier copy of this name is removed first, so that two runs' files do not mix.
  fs::remove_all(target, ignored);
  fs::create_directories(target, ignored);
  fs::copy(Dir.Path, target, fs::copy_options::recursive, ignored);
}
