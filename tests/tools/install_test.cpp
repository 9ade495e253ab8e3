#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_fixture.h"
#include "support/scratch.h"
#include "support/shell_run.h"

namespace fs = std::filesystem;

namespace {

ShellResult InstallInto(const ScratchDir& prefix) {
  // The folder that holds the built program is taken as the build directory, so the binary must
  // lie at its top.
  std::string build_dir = fs::path(ZT_BINARY).parent_path().string();
  return RunShell("cmake --install " + ShellQuote(build_dir) + " --prefix " + ShellQuote(prefix.Path));
}

// The manual pages of doc/ (name.SECTION), for every check of them.
std::vector<fs::path> ManualPages() {
  std::vector<fs::path> pages;
  for (const auto& e : fs::directory_iterator(ZT_SOURCE_DIR "/doc")) {
    std::string ext = e.path().extension().string();
    if (ext.size() == 2 && ext[1] >= '1' && ext[1] <= '8') pages.push_back(e.path());
  }
  return pages;
}

}  // namespace

TEST(Install, PutsTheProgramsTheManualPageAndTheExamplesInPlace) {
  if (RunShell("command -v cmake").ExitCode != 0) GTEST_SKIP() << "cmake is not on the PATH";
  ScratchDir prefix;
  ShellResult r = InstallInto(prefix);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  for (const char* program : {"bin/zt", "bin/qwkzip", "bin/qwkfetch", "bin/qwkpost", "bin/qwksync"}) {
    fs::perms p = fs::status(prefix / program).permissions();
    EXPECT_NE(p & fs::perms::owner_exec, fs::perms::none) << program;
  }
  // Every manual page compressed, as Debian keeps them, in the directory of
  // its section; the package's changelog and copyright beside the examples.
  for (const fs::path& page : ManualPages()) {
    std::string installed = prefix / ("share/man/man" + page.extension().string().substr(1) + "/" +
                                      page.filename().string() + ".gz");
    EXPECT_EQ(RunShell("gzip -dc " + ShellQuote(installed)).Out, ReadFileBytes(page.string())) << installed;
  }
  EXPECT_EQ(RunShell("gzip -dc " + ShellQuote(prefix / "share/doc/zt/changelog.gz")).Out,
            ReadFileBytes(ZT_SOURCE_DIR "/doc/changelog"));
  EXPECT_EQ(ReadFileBytes(prefix / "share/doc/zt/copyright"), ReadFileBytes(ZT_SOURCE_DIR "/doc/copyright"));
  EXPECT_EQ(ReadFileBytes(prefix / "share/doc/zt/README.md"), ReadFileBytes(ZT_SOURCE_DIR "/README.md"));
  if (fs::exists(ZT_SOURCE_DIR "/examples")) {
    for (const auto& e : fs::recursive_directory_iterator(ZT_SOURCE_DIR "/examples")) {
      std::string relative = fs::relative(e.path(), ZT_SOURCE_DIR).string();
      EXPECT_TRUE(fs::exists(prefix / "share/doc/zt/" + relative)) << relative;
    }
  }
}

// The installed program run as cron runs it: another current directory, a
// bare environment, no terminal. It finds its configuration and list beside
// itself, and the installed qwkzip makes the packet.
TEST(Install, InstalledProgramRunsFromCronWithItsConfigurationBesideIt) {
  if (RunShell("command -v cmake").ExitCode != 0) GTEST_SKIP() << "cmake is not on the PATH";
  if (RunShell("command -v unzip").ExitCode != 0) GTEST_SKIP() << "unzip is not installed";
  ScratchDir prefix, data;
  ShellResult r = InstallInto(prefix);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  WriteExampleData(data.Path, prefix / "bin", prefix / "bin/qwkzip");
  MakeDirectory(data / "home");

  r = RunShell("cd " + ShellQuote(data / "home") + " && env -i HOME=" + ShellQuote(data / "home") +
               " PATH=/usr/bin:/bin timeout 20 " + ShellQuote(prefix / "bin/zt") + " HOMEBBS /in /index");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_EQ(r.Err, "");
  EXPECT_TRUE(fs::is_empty(data / "work"));
  ShellResult listing = RunShell("unzip -Z1 " + ShellQuote(data / "qwk/HOMEBBS.QWK") + " | sort");
  ASSERT_EQ(listing.ExitCode, 0) << listing.Err;
  // The packet files without directory names; 001.NDX for the first listed group.
  EXPECT_NE(listing.Out.find("CONTROL.DAT\nMESSAGES.DAT\n"), std::string::npos) << listing.Out;
  EXPECT_NE(listing.Out.find("001.NDX\n"), std::string::npos) << listing.Out;
  EXPECT_EQ(listing.Out.find('/'), std::string::npos) << listing.Out;
}

TEST(Install, ManualPagesFormatWithoutWarnings) {
  if (RunShell("command -v groff").ExitCode != 0) GTEST_SKIP() << "groff is not installed";
  for (const fs::path& page : ManualPages()) {
    ShellResult r = RunShell("groff -man -Tutf8 -ww -z " + ShellQuote(page.string()));
    EXPECT_EQ(r.ExitCode, 0) << page;
    EXPECT_EQ(r.Err, "") << page;
  }
  EXPECT_GE(ManualPages().size(), 5u);
}
