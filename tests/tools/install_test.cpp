#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/scratch.h"
#include "support/shell_run.h"

namespace fs = std::filesystem;

TEST(Install, PutsTheProgramsTheManualPageAndTheExamplesInPlace) {
  if (RunShell("command -v cmake").ExitCode != 0) GTEST_SKIP() << "cmake is not on the PATH";
  ScratchDir prefix;
  std::string build_dir = fs::path(ZT_BINARY).parent_path().string();
  ShellResult r = RunShell("cmake --install " + ShellQuote(build_dir) + " --prefix " + ShellQuote(prefix.Path));
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  for (const char* program : {"bin/zt", "bin/qwkzip"}) {
    fs::perms p = fs::status(prefix / program).permissions();
    EXPECT_NE(p & fs::perms::owner_exec, fs::perms::none) << program;
  }
  EXPECT_EQ(ReadFileBytes(prefix / "share/man/man1/zt.1"), ReadFileBytes(ZT_SOURCE_DIR "/doc/zt.1"));
  if (fs::exists(ZT_SOURCE_DIR "/examples")) {
    for (const auto& e : fs::recursive_directory_iterator(ZT_SOURCE_DIR "/examples")) {
      std::string relative = fs::relative(e.path(), ZT_SOURCE_DIR).string();
      EXPECT_TRUE(fs::exists(prefix / "share/doc/zt/" + relative)) << relative;
    }
  }
}

TEST(Install, ManualPageFormatsWithoutWarnings) {
  if (RunShell("command -v groff").ExitCode != 0) GTEST_SKIP() << "groff is not installed";
  ShellResult r = RunShell("groff -man -Tutf8 -ww -z " + ShellQuote(ZT_SOURCE_DIR "/doc/zt.1"));
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Err, "");
}
