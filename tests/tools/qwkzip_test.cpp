#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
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

const std::string QwkZip = ZT_SOURCE_DIR "/tools/qwkzip";

ShellResult RunQwkZip(const std::string& archive, const std::string& pattern, const std::string& path_prefix = "") {
  std::string env = path_prefix.empty() ? "" : "PATH=" + ShellQuote(path_prefix) + ":\"$PATH\" ";
  return RunShell(env + ShellQuote(QwkZip) + " " + ShellQuote(archive) + " " + ShellQuote(pattern));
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
  fs::create_directories(tree / "bin");
  WriteFileBytes(tree / "work/MESSAGES.DAT", "m");
  WriteFileBytes(tree / "OLD.QWK", "old packet");
  // A zip that writes half an archive (to its standard output) and fails.
  WriteFileBytes(tree / "bin/zip", "#!/bin/sh\necho 'PK partial'\nexit 12\n");
  fs::permissions(tree / "bin/zip", fs::perms::owner_all);
  struct Case {
    const char* What;
    std::string Pattern;
    std::string Bin;
    const char* Reason;
  } cases[] = {
      {"empty directory", tree / "empty/*.*", "", "no file matches"},
      {"missing directory", tree / "gone/*.*", "", "no such directory"},
      {"failing zip", tree / "work/*.*", (tree / "bin"), "zip failed (exit code 12)"},
  };
  for (const Case& c : cases) {
    ShellResult r = RunQwkZip(tree / "OLD.QWK", c.Pattern, c.Bin);
    EXPECT_NE(r.ExitCode, 0) << c.What;
    EXPECT_NE(r.Err.find(c.Reason), std::string::npos) << c.What << ": " << r.Err;
    EXPECT_EQ(ReadFileBytes(tree / "OLD.QWK"), "old packet") << c.What;
    int entries = 0;
    for (auto it = fs::directory_iterator(tree.Path); it != fs::directory_iterator(); ++it) ++entries;
    EXPECT_EQ(entries, 4) << c.What << ": a temporary file was left";
  }
  ShellResult usage = RunShell(ShellQuote(QwkZip) + " only-one");
  EXPECT_NE(usage.ExitCode, 0);
  EXPECT_NE(usage.Err.find("usage: qwkzip ARCHIVE PATTERN"), std::string::npos);
}

// Stopped by a signal while zip works, qwkzip stops zip and leaves nothing
// of its own or of zip's in the archive's directory: the old archive stays
// as it was.
TEST(QwkZip, ASignalLeavesOnlyTheOldArchive) {
  ScratchDir tree;
  fs::create_directories(tree / "work");
  fs::create_directories(tree / "out");
  fs::create_directories(tree / "bin");
  WriteFileBytes(tree / "work/MESSAGES.DAT", "m");
  // A zip that has begun its output and takes its time.
  WriteExecutable(tree / "bin/zip", "#!/bin/sh\necho $$ > '" + (tree / "zip.pid") + "'\nprintf PK\nexec sleep 30\n");
  for (int sig : {SIGHUP, SIGINT, SIGTERM}) {
    SCOPED_TRACE("signal " + std::to_string(sig));
    WriteFileBytes(tree / "out/OLD.QWK", "old packet");
    fs::remove(tree / "zip.pid");
    std::string command = "PATH=" + ShellQuote(tree / "bin") + ":\"$PATH\" exec " + ShellQuote(QwkZip) + " " +
                          ShellQuote(tree / "out/OLD.QWK") + " " + ShellQuote(tree / "work/*.*");
    std::vector<char*> argv{const_cast<char*>("/bin/sh"), const_cast<char*>("-c"), command.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv.data(), environ), 0);
    ASSERT_TRUE(WaitFor([&] { return !ReadTrimmed(tree / "zip.pid").empty(); }, 10000));
    pid_t zip = static_cast<pid_t>(std::stol(ReadTrimmed(tree / "zip.pid")));
    int entries = 0;
    for (auto it = fs::directory_iterator(tree / "out"); it != fs::directory_iterator(); ++it) ++entries;
    EXPECT_EQ(entries, 2) << "the temporary file is there while zip works";
    ::kill(pid, sig);  // qwkzip alone, as a user or a service manager would
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0);
    EXPECT_TRUE(WaitFor([&] { return ::kill(zip, 0) != 0; }, 5000)) << "zip still runs";
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(tree / "out")) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"OLD.QWK"});
    EXPECT_EQ(ReadFileBytes(tree / "out/OLD.QWK"), "old packet");
  }
}
