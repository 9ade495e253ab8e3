// The daily round as the README tells it: a fetcher fills the spool, zt only
// reads it, so the same spool read twice makes the same packet.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/run_fixture.h"
#include "support/scratch.h"
#include "support/shell_run.h"
#include "support/spool_fingerprint.h"

namespace fs = std::filesystem;

namespace {

// Makes the packet with the real archiver and unpacks it into unpacked/.
ShellResult MakeAndUnpack(const ScratchDir& data, const std::string& config, const std::string& unpacked) {
  // A hang in zt becomes a failure here: timeout kills it after 60 seconds and the nonzero code
  // goes back to the caller with the output. The run starts in elsewhere/, so the config has to be
  // passed as a full path.
  ShellResult r = RunShell("cd " + ShellQuote(data / "elsewhere") + " && TERM=dumb timeout 60 " +
                           ShellQuote(ZT_BINARY) + " " + ShellQuote(config) + " /in /index");
  if (r.ExitCode != 0) return r;
  MakeDirectory(unpacked);
  // unzip has no -o, so the target directory must hold none of the packet's files yet; the test
  // uses a new one for each run.
  return RunShell("unzip -q -d " + ShellQuote(unpacked) + " " + ShellQuote(data / "qwk/HOMEBBS.QWK"));
}

// Keys are bare file names, so the maps of two directories compare equal when names and bytes
// agree.
std::map<std::string, std::string> FilesOf(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) files[e.path().filename().string()] = ReadFileBytes(e.path());
  return files;
}

// CONTROL.DAT without its line 6, the time of the run.
std::string WithoutRunTime(const std::string& control) {
  std::size_t start = 0;
  for (int line = 1; line < 6 && start != std::string::npos; ++line) {
    start = control.find("\r\n", start);
    if (start != std::string::npos) start += 2;
  }
  if (start == std::string::npos) return control;
  std::size_t end = control.find("\r\n", start);
  return control.substr(0, start) + control.substr(end == std::string::npos ? control.size() : end);
}

}  // namespace

TEST(DailyRound, SameSpoolReadTwiceMakesTheSamePacketAndIsLeftAsItWas) {
  if (RunShell("command -v zip && command -v unzip").ExitCode != 0) GTEST_SKIP() << "zip or unzip is not installed";
  ScratchDir data;
  WriteExampleData(data.Path, data.Path, ZT_QWKZIP_BINARY);
  MakeDirectory(data / "elsewhere");
  auto spool_before = FingerprintFiles(data / "spool");
  ASSERT_FALSE(spool_before.empty());

  ShellResult r = MakeAndUnpack(data, data / "HOMEBBS.CFG", data / "first");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_EQ(FingerprintFiles(data / "spool"), spool_before) << "zt changed the spool";
  EXPECT_TRUE(fs::is_empty(data / "work"));
  r = MakeAndUnpack(data, data / "HOMEBBS.CFG", data / "second");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_EQ(FingerprintFiles(data / "spool"), spool_before) << "zt changed the spool";

  std::map<std::string, std::string> first = FilesOf(data / "first");
  std::map<std::string, std::string> second = FilesOf(data / "second");
  ASSERT_TRUE(first.count("MESSAGES.DAT") && first.count("CONTROL.DAT")) << first.size();
  ASSERT_GT(first["MESSAGES.DAT"].size(), 128u);
  EXPECT_EQ(WithoutRunTime(first["CONTROL.DAT"]), WithoutRunTime(second["CONTROL.DAT"]));
  first.erase("CONTROL.DAT");
  second.erase("CONTROL.DAT");
  EXPECT_EQ(first, second);
}
