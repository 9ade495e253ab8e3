#include "support/oracle_harness.h"

#include <cstdlib>
#include <filesystem>

#include "support/packet_compare.h"
#include "support/run_fixture.h"

namespace {

const std::string OracleScript = std::string(ZT_SOURCE_DIR) + "/tests/oracle/qwk_oracle.py";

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
  std::string root = Dir.Path + "/";
  CopyFileTo(ZT_BINARY, Dir / "zt");
  WriteFileBytes(Dir / "HOMEBBS.CFG",
                 JoinLines({"Example News Hub", "Springfield", "+1 555 0100", "HOMEBBS", UserName, root + "spool/",
                            root + "work/", root + "qwk/", "reserved", "reserved", root + "keep-archiver", "reserved"},
                           "\r\n"));
  if (WithList) WriteFileBytes(Dir / "HOMEBBS.LST", ListText);
  MakeDirectory(SpoolDir());
  MakeDirectory(Dir / "work");
  MakeDirectory(Dir / "qwk");
  MakeDirectory(Dir / "expected");
  WriteExecutable(Dir / "keep-archiver", KeepingArchiver);

  ZtRun = RunProgram(Dir / "zt", {"HOMEBBS", "/in", "/index"}, Dir.Path, {}, 240000);
  // A run that stops before the archiver leaves its files in the work directory.
  Actual = ReadDirectoryFiles(PathExists(Dir / "keep") ? Dir / "keep" : Dir / "work");

  OracleRun = RunProgram("/bin/sh",
                         {"-c", "exec python3 \"$@\"", "python3", OracleScript, "--config", Dir / "HOMEBBS.CFG",
                          "--list", WithList ? Dir / "HOMEBBS.LST" : "", "--out", Dir / "expected"},
                         Dir.Path, {}, 240000);
  Expected = ReadDirectoryFiles(Dir / "expected");
}

std::string OracleHarness::Differences() const { return ComparePacketFiles(Actual, Expected); }

void OracleHarness::KeepCopy(const std::string& name) const {
  const char* keep = std::getenv("ZT_ORACLE_KEEP");
  if (!keep || !*keep) return;
  namespace fs = std::filesystem;
  std::error_code ignored;
  fs::path target = fs::path(keep) / name;
  fs::remove_all(target, ignored);
  fs::create_directories(target, ignored);
  fs::copy(Dir.Path, target, fs::copy_options::recursive, ignored);
}
