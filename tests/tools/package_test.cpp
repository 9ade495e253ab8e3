// The Debian package as a user meets it: built with cpack, installed with
// dpkg, run from cron with its configuration in /etc/zt, removed again.
// It changes the machine, so it runs only as root (as CI does), one run at a
// time across every checkout, and leaves nothing behind.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <fcntl.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_fixture.h"
#include "support/scratch.h"
#include "support/shell_run.h"

namespace fs = std::filesystem;

namespace {

const char* const ConfigDir = "/etc/zt";
// Written first and removed last: a run that was killed half-way is known
// by it, and its leftovers are cleared by the next run.
const char* const Marker = "/etc/zt/.zt-package-test";
std::string LockPath() {
  return std::filesystem::is_directory("/run/lock") ? "/run/lock/zt-package-test.lock" : "/tmp/zt-package-test.lock";
}

// Every checkout on the machine installs the same package name: one at a time.
struct MachineLock {
  int Fd = -1;
  MachineLock() {
    Fd = open(LockPath().c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
    if (Fd >= 0 && flock(Fd, LOCK_EX) != 0) {
      close(Fd);
      Fd = -1;
    }
  }
  ~MachineLock() {
    if (Fd >= 0) close(Fd);
  }
};

// "installed", "config-files" ... or "" when dpkg knows no zt.
std::string PackageStatus() {
  std::string status = RunShell("dpkg-query -W -f='${db:Status-Status}' zt 2>/dev/null").Out;
  return status == "not-installed" ? "" : status;
}

bool PackageInstalled() { return PackageStatus() == "installed"; }

// dpkg waits for nobody: another program's apt or dpkg may hold its lock
// for a while.
ShellResult Dpkg(const std::string& arguments) {
  return RunShell("for i in $(seq 60); do out=$(dpkg " + arguments +
                  " 2>&1) && { printf '%s' \"$out\"; exit 0; }; "
                  "case $out in *lock*) sleep 1 ;; *) break ;; esac; done; printf '%s' \"$out\" >&2; exit 1");
}

// Removes the package and the configuration this test put in place.
std::string Clean() {
  std::string problems;
  if (!PackageStatus().empty()) {
    ShellResult r = Dpkg("--purge zt");
    if (r.ExitCode != 0) problems += "dpkg --purge zt: " + r.Err + "\n";
  }
  std::error_code ignored;
  for (const char* name : {"/etc/zt/HOMEBBS.CFG", "/etc/zt/HOMEBBS.LST", "/etc/zt/HOMEBBS.NNTP", Marker})
    fs::remove(name, ignored);
  fs::remove(ConfigDir, ignored);  // only when empty
  return problems;
}

struct CleanAtEnd {
  ~CleanAtEnd() {
    std::string problems = Clean();
    EXPECT_EQ(problems, "") << "the machine is left with zt installed";
  }
};

// The package of this build, made by cpack into dir; "" when it failed
// (what cpack said in error).
std::string BuildPackage(const ScratchDir& dir, std::string& error) {
  std::string build_dir = fs::path(ZT_BINARY).parent_path().string();
  ShellResult r = RunShell("cd " + ShellQuote(build_dir) + " && cpack -G DEB -B " + ShellQuote(dir.Path));
  error = r.Out + r.Err;
  if (r.ExitCode != 0) return "";
  for (const auto& e : fs::directory_iterator(dir.Path))
    if (e.path().extension() == ".deb") return e.path().string();
  return "";
}

std::string Field(const std::string& deb, const char* name) {
  ShellResult r = RunShell("dpkg-deb -f " + ShellQuote(deb) + " " + name);
  return r.ExitCode == 0 ? r.Out : "(dpkg-deb failed: " + r.Err + ")";
}

}  // namespace

TEST(DebianPackage, InstallsRunsFromCronWithEtcConfigurationAndRemovesCleanly) {
  if (geteuid() != 0) GTEST_SKIP() << "not root: installing a package with dpkg needs root (CI runs as root)";
  for (const char* tool : {"cpack", "dpkg", "dpkg-deb", "dpkg-query", "unzip"})
    if (RunShell(std::string("command -v ") + tool).ExitCode != 0) GTEST_SKIP() << tool << " is not installed";
  MachineLock lock;
  ASSERT_GE(lock.Fd, 0) << "cannot lock " << LockPath();
  if (!PackageStatus().empty() && !fs::exists(Marker))
    GTEST_SKIP() << "a zt package is installed on this machine; the test would replace and remove it";
  if (fs::exists(ConfigDir) && !fs::exists(Marker))
    GTEST_SKIP() << "/etc/zt holds this machine's own configuration; the test would write into it";
  ASSERT_EQ(Clean(), "") << "the leftovers of an interrupted run";

  // The package of this build.
  ScratchDir packages;
  std::string cpack_said;
  std::string deb = BuildPackage(packages, cpack_said);
  ASSERT_NE(deb, "") << cpack_said;
  ShellResult r{0, "", ""};
  std::string arch = RunShell("dpkg --print-architecture").Out;
  while (!arch.empty() && arch.back() == '\n') arch.pop_back();
  std::string version = Field(deb, "Version");
  while (!version.empty() && version.back() == '\n') version.pop_back();
  EXPECT_EQ(fs::path(deb).filename().string(), "zt_" + version + "_" + arch + ".deb");
  EXPECT_EQ(Field(deb, "Package"), "zt\n");
  std::string depends = Field(deb, "Depends");
  // zip itself is not needed any more: qwkzip deflates with zlib and
  // writes the container with minizip.
  EXPECT_NE(depends.rfind("zip", 0), 0u) << depends;
  // The libraries that read reply packets, name the converted replies and
  // make the packet.
  for (const char* library : {"libarchive13", "libnettle8", "libminizip1", "zlib1g"})
    EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;

  // qwkfetch links OpenSSL: its library is named.
  EXPECT_NE(depends.find("libssl"), std::string::npos) << depends;

  std::vector<std::string> wanted = {"/usr/bin/zt", "/usr/bin/qwkfetch", "/usr/bin/qwkpost", "/usr/bin/qwksync",
                                     "/usr/bin/qwkzip",
                                     "/usr/share/doc/zt/copyright", "/usr/share/doc/zt/changelog.gz",
                                     "/usr/share/doc/zt/README.md"};
  for (const auto& e : fs::directory_iterator(ZT_SOURCE_DIR "/doc")) {
    std::string ext = e.path().extension().string();
    if (ext.size() == 2 && ext[1] >= '1' && ext[1] <= '8')
      wanted.push_back("/usr/share/man/man" + ext.substr(1) + "/" + e.path().filename().string() + ".gz");
  }
  for (const auto& e : fs::directory_iterator(ZT_SOURCE_DIR "/examples"))
    wanted.push_back("/usr/share/doc/zt/examples/" + e.path().filename().string());

  CleanAtEnd clean;
  WriteFileBytes(Marker, "written by the package test of zt; removed at its end\n");
  r = Dpkg("-i " + ShellQuote(deb));
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  ASSERT_TRUE(PackageInstalled());
  for (const std::string& path : wanted) {
    EXPECT_TRUE(fs::exists(path)) << path;
    if (path.rfind("/usr/bin/", 0) == 0) {
      EXPECT_NE(fs::status(path).permissions() & fs::perms::others_exec, fs::perms::none) << path;
    }
  }

  // The configuration in /etc/zt names the data, elsewhere.
  ScratchDir data;
  WriteExampleData(data.Path, "/etc/zt", "/usr/bin/qwkzip");
  MakeDirectory(data / "elsewhere");

  // As cron runs it: another directory, no environment at all (no HOME, no
  // PATH), no terminal; the bare name is found in /etc/zt.
  r = RunShell("cd " + ShellQuote(data / "elsewhere") + " && timeout 60 env -i /usr/bin/zt HOMEBBS /in /index");
  EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_TRUE(fs::is_empty(data / "work"));
  EXPECT_TRUE(fs::is_empty(data / "elsewhere"));
  ShellResult listing = RunShell("unzip -l " + ShellQuote(data / "qwk/HOMEBBS.QWK"));
  ASSERT_EQ(listing.ExitCode, 0) << listing.Err;
  for (const char* name : {" CONTROL.DAT\n", " MESSAGES.DAT\n", " 001.NDX\n"})
    EXPECT_NE(listing.Out.find(name), std::string::npos) << name << " missing from\n" << listing.Out;

  // Removed again: nothing of the package stays.
  r = Dpkg("-r zt");
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_FALSE(PackageInstalled());
  for (const std::string& path : wanted) EXPECT_FALSE(fs::exists(path)) << path;
  EXPECT_FALSE(fs::exists("/usr/share/doc/zt"));
}

// What Debian asks of a package, checked without installing it: every
// program in /usr/bin has its manual page, the copyright file and the
// changelog are where Debian keeps them, and lintian reports no error.
TEST(DebianPackage, EveryProgramHasItsManualPageAndLintianFindsNoError) {
  for (const char* tool : {"cpack", "dpkg-deb", "lintian"})
    if (RunShell(std::string("command -v ") + tool).ExitCode != 0) GTEST_SKIP() << tool << " is not installed";
  // cpack builds in the build directory: one package build at a time.
  MachineLock lock;
  ASSERT_GE(lock.Fd, 0) << "cannot lock " << LockPath();
  ScratchDir packages;
  std::string cpack_said;
  std::string deb = BuildPackage(packages, cpack_said);
  ASSERT_NE(deb, "") << cpack_said;
  ShellResult listing = RunShell("dpkg-deb -c " + ShellQuote(deb) + " | awk '{print $6}'");
  ASSERT_EQ(listing.ExitCode, 0) << listing.Err;
  std::vector<std::string> programs;
  for (std::size_t at = 0; (at = listing.Out.find("./usr/bin/", at)) != std::string::npos;) {
    std::size_t end = listing.Out.find('\n', at);
    std::string name = listing.Out.substr(at + 10, end - at - 10);
    if (!name.empty()) programs.push_back(name);
    at = end;
  }
  EXPECT_GE(programs.size(), 5u) << listing.Out;
  for (const std::string& program : programs)
    EXPECT_NE(listing.Out.find("./usr/share/man/man1/" + program + ".1.gz\n"), std::string::npos) << program;
  for (const char* doc :
       {"./usr/share/doc/zt/copyright\n", "./usr/share/doc/zt/changelog.gz\n", "./usr/share/doc/zt/README.md\n"})
    EXPECT_NE(listing.Out.find(doc), std::string::npos) << doc;
  ShellResult lint = RunShell("lintian --no-tag-display-limit " + ShellQuote(deb) + " 2>&1");
  std::string errors;
  for (std::size_t at = 0; at < lint.Out.size();) {
    std::size_t end = lint.Out.find('\n', at);
    if (end == std::string::npos) end = lint.Out.size();
    if (lint.Out.compare(at, 3, "E: ") == 0) errors += lint.Out.substr(at, end - at) + "\n";
    at = end + 1;
  }
  EXPECT_EQ(errors, "") << lint.Out;
}
