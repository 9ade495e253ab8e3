#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <unistd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>
#include <string>

#include "support/scratch.h"
#include "support/shell_run.h"
#include "support/wait_for.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

const std::string QwkZip = ZT_QWKZIP_BINARY;

// env: assignments put before the command, such as "ZT_ZIP_LEVEL=9 ".
ShellResult RunQwkZip(const std::string& archive, const std::string& pattern, const std::string& env = "") {
  return RunShell(env + ShellQuote(QwkZip) + " " + ShellQuote(archive) + " " + ShellQuote(pattern));
}

int EntriesIn(const std::string& dir) {
  int entries = 0;
  for (auto it = fs::directory_iterator(dir); it != fs::directory_iterator(); ++it) ++entries;
  return entries;
}

// Text that deflate at level 9 works hard on: words at random, so that
// every position has many earlier matches to weigh.
void WriteSlowText(const std::string& path, std::size_t size) {
  static const char* const words[] = {"orbit ", "orbital ", "orbiter ", "shuttle ", "shuttles ", "\r\n", "the "};
  std::mt19937 random(11);
  std::string text;
  text.reserve(size + 16);
  while (text.size() < size) text += words[random() % std::size(words)];
  WriteFileBytes(path, text);
}

// The names in the archive, one a line, in byte order (the shell's file
// order depends on the locale).
std::string Listing(const std::string& archive) {
  return RunShell("unzip -Z1 " + ShellQuote(archive) + " | LC_ALL=C sort").Out;
}

}  // namespace

TEST(QwkZip, PacksEveryOrdinaryFileOfTheDirectoryWithoutDirectoryNames) {
  ScratchDir tree;
  fs::create_directories(tree / "work dir/sub");
  fs::create_directories(tree / "out put");
  for (const char* name : {"MESSAGES.DAT", "CONTROL.DAT", "000.NDX", "no dot", ".hidden", "sub/inner"})
    WriteFileBytes((tree / std::string("work dir/") + name), name);
  std::string archive = tree / "out put/HOMEBBS.QWK";

  ShellResult r = RunQwkZip(archive, tree / "work dir/*.*");
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(Listing(archive), "000.NDX\nCONTROL.DAT\nMESSAGES.DAT\nno dot\n");
  EXPECT_EQ(RunShell("unzip -p " + ShellQuote(archive) + " CONTROL.DAT").Out, "CONTROL.DAT");
  int entries = 0;
  for (auto it = fs::directory_iterator(tree / "out put"); it != fs::directory_iterator(); ++it) ++entries;
  EXPECT_EQ(entries, 1) << "a temporary file was left beside the archive";

  // A narrower pattern, and an archive made in the directory it packs.
  r = RunQwkZip(tree / "work dir/P.QWK", tree / "work dir/*.DAT");
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(Listing(tree / "work dir/P.QWK"), "CONTROL.DAT\nMESSAGES.DAT\n");
  r = RunQwkZip(tree / "work dir/P.QWK", tree / "work dir/*.*");
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(Listing(tree / "work dir/P.QWK"), "000.NDX\nCONTROL.DAT\nMESSAGES.DAT\nno dot\n");

  // Relative names, as ZT gives them with an empty work directory: the
  // pattern alone is the current directory.
  r = RunShell("cd " + ShellQuote(tree / "work dir") + " && " + ShellQuote(QwkZip) + " '../out put/R.QWK' '*.*'");
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(Listing(tree / "out put/R.QWK"), "000.NDX\nCONTROL.DAT\nMESSAGES.DAT\nP.QWK\nno dot\n");
}

TEST(QwkZip, FailsWithAReasonAndLeavesTheOldArchiveAlone) {
  ScratchDir tree;
  fs::create_directories(tree / "empty");
  fs::create_directories(tree / "work");
  fs::create_directories(tree / "big");
  fs::create_directories(tree / "OLD.DIR");
  WriteFileBytes(tree / "work/MESSAGES.DAT", "m");
  WriteFileBytes(tree / "OLD.QWK", "old packet");
  // Sparse: 4 GiB of nothing on the disk, refused before anything is read.
  WriteFileBytes(tree / "big/MESSAGES.DAT", "");
  ASSERT_EQ(::truncate((tree / "big/MESSAGES.DAT").c_str(), off_t{4} << 30), 0);
  struct Case {
    const char* What;
    std::string Archive;
    std::string Pattern;
    std::string Env;
    const char* Reason;
  } cases[] = {
      {"empty directory", tree / "OLD.QWK", tree / "empty/*.*", "", "no file matches"},
      {"missing directory", tree / "OLD.QWK", tree / "gone/*.*", "", "no such directory: "},
      {"no name pattern", tree / "OLD.QWK", tree / "work/", "", "no file name pattern in"},
      {"missing archive directory", tree / "gone/OLD.QWK", tree / "work/*.*", "", "no such directory for the archive"},
      {"archive is a directory", tree / "OLD.DIR", tree / "work/*.*", "", "is a directory"},
      {"no archive name", tree / "", tree / "work/*.*", "", "no archive name in"},
      {"bad level", tree / "OLD.QWK", tree / "work/*.*", "ZT_ZIP_LEVEL=10 ", "ZT_ZIP_LEVEL must be a number from 0 to 9"},
      {"bad threads", tree / "OLD.QWK", tree / "work/*.*", "ZT_ZIP_THREADS=two ", "ZT_ZIP_THREADS must be a number"},
      {"4 GiB file", tree / "OLD.QWK", tree / "big/*.*", "", "is 4 GiB or larger"},
  };
  for (const Case& c : cases) {
    ShellResult r = RunQwkZip(c.Archive, c.Pattern, c.Env);
    EXPECT_EQ(r.ExitCode, 1) << c.What;
    EXPECT_NE(r.Err.find(std::string("qwkzip: ")), std::string::npos) << c.What;
    EXPECT_NE(r.Err.find(c.Reason), std::string::npos) << c.What << ": " << r.Err;
    EXPECT_EQ(ReadFileBytes(tree / "OLD.QWK"), "old packet") << c.What;
    EXPECT_EQ(EntriesIn(tree.Path), 5) << c.What << ": a temporary file was left";
  }
  ShellResult usage = RunShell(ShellQuote(QwkZip) + " only-one");
  EXPECT_EQ(usage.ExitCode, 2);
  EXPECT_NE(usage.Err.find("usage: qwkzip ARCHIVE PATTERN"), std::string::npos);
}

// Stopped by a signal while it deflates (one thread at level 9 on a large
// file takes seconds), qwkzip removes its temporary file and ends with exit
// code 1: the old archive stays as it was.
TEST(QwkZip, ASignalLeavesOnlyTheOldArchive) {
  ScratchDir tree;
  fs::create_directories(tree / "out");
  WriteSlowText(tree / "work/MESSAGES.DAT", 48 << 20);
  for (int sig : {SIGHUP, SIGINT, SIGTERM}) {
    SCOPED_TRACE("signal " + std::to_string(sig));
    WriteFileBytes(tree / "out/OLD.QWK", "old packet");
    std::string command = "ZT_ZIP_THREADS=1 ZT_ZIP_LEVEL=9 exec " + ShellQuote(QwkZip) + " " +
                          ShellQuote(tree / "out/OLD.QWK") + " " + ShellQuote(tree / "work/*.*");
    std::vector<char*> argv{const_cast<char*>("/bin/sh"), const_cast<char*>("-c"), command.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv.data(), environ), 0);
    bool working = WaitFor([&] { return EntriesIn(tree / "out") == 2; }, 10000);
    ::kill(pid, sig);  // qwkzip alone, as a user or a service manager would
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(working) << "the temporary file never appeared";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(tree / "out")) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"OLD.QWK"});
    EXPECT_EQ(ReadFileBytes(tree / "out/OLD.QWK"), "old packet");
  }
}

// The archive's disk runs full (a small tmpfs, as root): an error that says
// so, no temporary file, and the old archive as it was.
TEST(QwkZip, AFullDiskLeavesOnlyTheOldArchive) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  if (RunShell("unshare --mount true").ExitCode != 0) GTEST_SKIP() << "unshare --mount is refused here";
  ScratchDir tree;
  std::string noise(3 << 20, '\0');
  std::mt19937 random(3);
  for (char& c : noise) c = static_cast<char>(random());
  WriteFileBytes(tree / "work/NOISE.DAT", noise);
  fs::create_directories(tree / "disk");
  fs::create_directories(tree / "after");
  // The tmpfs lives as long as the namespace: what the run left on it is
  // copied out before the namespace ends.
  ShellResult r = RunShell("timeout 60 unshare --mount sh -c 'mount -t tmpfs -o size=1m tmpfs \"$0\" || exit 99; "
                           "echo old packet > \"$0/OLD.QWK\"; \"$1\" \"$0/OLD.QWK\" \"$2\"; code=$?; "
                           "cp -a \"$0\"/. \"$3\"/; exit $code' " +
                           ShellQuote(tree / "disk") + " " + ShellQuote(QwkZip) + " " + ShellQuote(tree / "work/*.*") +
                           " " + ShellQuote(tree / "after"));
  ASSERT_NE(r.ExitCode, 99) << "tmpfs could not be mounted: " << r.Err;
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.Err.find("no space left on device"), std::string::npos) << r.Err;
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(tree / "after")) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"OLD.QWK"});
  EXPECT_EQ(ReadFileBytes(tree / "after/OLD.QWK"), "old packet\n");
}
