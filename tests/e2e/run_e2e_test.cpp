#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "support/run_fixture.h"
#include "support/rep_builder.h"
#include "support/run_program.h"
#include "support/scratch.h"
#include "support/shell_run.h"

namespace {

// The program in a directory of its own, with its configuration beside it;
// the directories of the configuration are relative to that directory, in
// which the program is run.
struct Installed {
  ScratchDir Dir;
  std::string Program = Dir / "zt";
  Installed() { CopyFileTo(ZT_BINARY, Program); }
  void WriteConfig(const std::string& name) {
    WriteFileBytes(Dir / name, JoinLines({"Example News Hub", "Springfield", "+1 555 0100", "HOMEBBS", "Jane Reader",
                                          "spool/", "work/", "qwk/", "", "", "./test-archiver", ""},
                                         "\n"));
    MakeDirectory(Dir / "spool");
    MakeDirectory(Dir / "work");
    MakeDirectory(Dir / "qwk");
    WriteExecutable(Dir / "test-archiver", "#!/bin/sh\n: > \"$1\"\n");
    WriteFileBytes(Dir / "spool/news",
                   "From jane@example.org Sat Jan  2 10:00:00 1993\n"
                   "From: jane@example.org (Jane Poster)\n"
                   "Newsgroups: comp.misc\n"
                   "Subject: Hello\n"
                   "Date: Sat, 2 Jan 1993 10:00:00 GMT\n"
                   "Lines: 1\n"
                   "\n"
                   "One body line.\n");
  }
  ProgramResult Run(const std::vector<std::string>& arguments) { return RunProgram(Program, arguments, Dir.Path); }
};

TEST(ProgramRun, UsageInPlainMode) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"HOMEBBS"}, std::vector<std::string>{"HOMEBBS", "/x"}}) {
    SCOPED_TRACE(arguments.size());
    Installed zt;
    zt.WriteConfig("HOMEBBS.CFG");
    ProgramResult r = zt.Run(arguments);
    EXPECT_FALSE(r.TimedOut);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Stderr, ZtNamed(PlainUsageText));
    EXPECT_EQ(r.Stdout, "");
  }
}

// A name of this test's own, so that no configuration of the machine's
// /etc/zt can answer for it.
const std::string MissingName = "ZTNOSUCHCONFIG";

TEST(ProgramRun, MissingConfigurationNamesEveryPlaceLookedAt) {
  Installed zt;
  ScratchDir elsewhere, xdg;
  WriteFileBytes(elsewhere / (MissingName + ".CFG"), "not the one: the current directory is no place\n");
  ProgramResult r = RunProgram(zt.Program, {MissingName, "/in"}, elsewhere.Path, {"XDG_CONFIG_HOME=" + xdg.Path});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Stderr, ZtNamed("Unable to open CFG file: " + (zt.Dir / (MissingName + ".CFG")) + ", " + xdg.Path +
                               "/zt/" + MissingName + ".CFG, /etc/zt/" + MissingName + ".CFG\n"));
}

// Kept where Linux keeps settings, the configuration is found from any
// directory, as cron runs it; a path names one file and nothing is searched.
TEST(ProgramRun, ConfigurationFromTheUsersConfigDirectoryOrAPath) {
  struct Case {
    const char* Name;
    std::string Argument;
    bool InXdg;
  } cases[] = {
      {"bare name from ~/.config/zt", "HOMEBBS", true},
      {"relative path from the current directory", "setup/HOMEBBS", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Installed zt;
    ScratchDir home;
    // The configuration's directories are relative to the run's directory.
    zt.WriteConfig("HOMEBBS.CFG");
    std::string place = c.InXdg ? home / ".config/zt" : zt.Dir / "setup";
    MakeDirectory(place);
    CopyFileTo(zt.Dir / "HOMEBBS.CFG", place + "/HOMEBBS.CFG");
    std::remove((zt.Dir / "HOMEBBS.CFG").c_str());
    // A group no article names: it reaches CONTROL.DAT only from the list.
    WriteFileBytes(place + "/HOMEBBS.LST", "alt.listed.only\n");
    WriteExecutable(zt.Dir / "test-archiver", "#!/bin/sh\ncat work/CONTROL.DAT > \"$1\"\n");
    MakeDirectory(zt.Dir / "bin");
    CopyFileTo(zt.Program, zt.Dir / "bin/zt");
    ProgramResult r =
        RunProgram(zt.Dir / "bin/zt", {c.Argument, "/in"}, zt.Dir.Path, {"HOME=" + home.Path, "XDG_CONFIG_HOME="});
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_EQ(r.Stderr, "");
    EXPECT_NE(ReadFileBytes(zt.Dir / "qwk/HOMEBBS.QWK").find("alt.listed.only"), std::string::npos)
        << "the list beside the configuration";
  }
}

TEST(ProgramRun, OutWithoutReplyPacketSaysSoAndEndsWithZero) {
  Installed zt;
  zt.WriteConfig("homebbs.cfg");
  ProgramResult r = zt.Run({"homebbs", "/out"});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Stdout, "No reply packet: qwk/HOMEBBS.REP\n");
  EXPECT_EQ(r.Stderr, "");
}

TEST(ProgramRun, InConvertsAndEndsWithZero) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"HOMEBBS", "/in"}, std::vector<std::string>{"homebbs", "/IN", "/index"}}) {
    SCOPED_TRACE(arguments[1]);
    Installed zt;
    zt.WriteConfig("HOMEBBS.CFG");
    WriteFileBytes(zt.Dir / "HOMEBBS.LST", "comp.misc\n");
    ProgramResult r = zt.Run(arguments);
    EXPECT_FALSE(r.TimedOut);
    EXPECT_EQ(r.Signal, 0);
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_EQ(r.Stderr.find("Unable"), std::string::npos) << r.Stderr;
    EXPECT_EQ(r.Stderr.find("Runtime error"), std::string::npos) << r.Stderr;
    EXPECT_EQ(ReadFileBytes(zt.Dir / "spool/news").substr(0, 5), "From ") << "the spool is only read";
  }
}

}  // namespace

namespace {

// Settings files are opened as spool files are: without waiting, ordinary
// files only, within a size. A link to /dev/zero was read for ever, a pipe
// waited for ever (as HOMEBBS.OUT, holding the work directory's lock).
TEST(ProgramRun, SettingsFilesThatAreNoOrdinaryFilesAreRefusedAtOnce) {
  struct Case {
    const char* Name;
    const char* Direction;
    std::function<void(const std::string& dir)> Spoil;
    int ExitCode;
    std::string Stderr;  // "@" stands for the directory
  } cases[] = {
      {"the configuration a link to /dev/zero", "/in",
       [](const std::string& d) {
         std::remove((d + "/HOMEBBS.CFG").c_str());
         ASSERT_EQ(::symlink("/dev/zero", (d + "/HOMEBBS.CFG").c_str()), 0);
       },
       1, "Unable to open CFG file: @/HOMEBBS.CFG: not an ordinary file (DOS error 102)\n"},
      {"the configuration a pipe", "/in",
       [](const std::string& d) {
         std::remove((d + "/HOMEBBS.CFG").c_str());
         ASSERT_EQ(::mkfifo((d + "/HOMEBBS.CFG").c_str(), 0600), 0);
       },
       1, "Unable to open CFG file: @/HOMEBBS.CFG: not an ordinary file (DOS error 102)\n"},
      {"a configuration of 2 MiB", "/in",
       [](const std::string& d) {
         WriteFileBytes(d + "/HOMEBBS.CFG", ReadFileBytes(d + "/HOMEBBS.CFG") + std::string(2 << 20, 'x'));
       },
       1, "Unable to open CFG file: @/HOMEBBS.CFG: too large for a settings file (DOS error 103)\n"},
      {"the conference list a pipe: no list, as a directory is none", "/in",
       [](const std::string& d) {
         std::remove((d + "/HOMEBBS.LST").c_str());
         ASSERT_EQ(::mkfifo((d + "/HOMEBBS.LST").c_str(), 0600), 0);
       },
       0, ""},
      {"the posting settings a pipe", "/out",
       [](const std::string& d) {
         ASSERT_EQ(::mkfifo((d + "/HOMEBBS.OUT").c_str(), 0600), 0);
         WriteFileBytes(d + "/qwk/HOMEBBS.MSG", BuildReplyMessages("HOMEBBS", {ReplyMessage{}}));
       },
       1, "Unable to open OUT file: @/HOMEBBS.OUT: not an ordinary file (DOS error 102)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Installed zt;
    zt.WriteConfig("HOMEBBS.CFG");
    WriteFileBytes(zt.Dir / "HOMEBBS.LST", "comp.misc\n");
    c.Spoil(zt.Dir.Path);
    ProgramResult r = RunProgram(zt.Program, {"HOMEBBS.CFG", c.Direction}, zt.Dir.Path, {}, 10000);
    EXPECT_FALSE(r.TimedOut) << "the run hung";
    EXPECT_EQ(r.ExitCode, c.ExitCode);
    std::string expected = c.Stderr;
    if (std::size_t at = expected.find('@'); at != std::string::npos) expected.replace(at, 1, zt.Dir.Path);
    EXPECT_EQ(r.Stderr, ZtNamed(expected));
  }
}

TEST(ProgramRun, AConfigurationLinkedToAnOrdinaryFileIsRead) {
  Installed zt;
  zt.WriteConfig("REAL.CFG");
  ASSERT_EQ(::symlink((zt.Dir / "REAL.CFG").c_str(), (zt.Dir / "HOMEBBS.CFG").c_str()), 0);
  ProgramResult r = zt.Run({"HOMEBBS", "/in"});
  EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
  EXPECT_TRUE(PathExists(zt.Dir / "qwk/HOMEBBS.QWK"));
}

// Whoever may write the spool directory must not put into the packet a
// file that only the running user may read: a link is reported and passed
// over like the other names that are no ordinary files.
TEST(ProgramRun, ALinkInTheSpoolIsNotFollowed) {
  Installed zt;
  zt.WriteConfig("HOMEBBS.CFG");
  std::string secret = ReadFileBytes(zt.Dir / "spool/news");
  secret.replace(secret.find("Subject: Hello"), 14, "Subject: Secret");
  WriteFileBytes(zt.Dir / "private", secret);
  ASSERT_EQ(::symlink((zt.Dir / "private").c_str(), (zt.Dir / "spool/link").c_str()), 0);
  ProgramResult r = zt.Run({"HOMEBBS", "/in"});
  EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
  EXPECT_EQ(r.Stderr, ZtNamed("Cannot read spool file spool/link: not an ordinary file (DOS error 102); passed over\n"));
  EXPECT_EQ(r.Stdout.substr(r.Stdout.find("Messages Processed:")),
            "Messages Processed: 1 in 1 conference; packet qwk/HOMEBBS.QWK; 1 spool file passed over\n");
}

// Each directory goes to the archiver as one argument, blanks and all.
TEST(ProgramRun, DirectoriesWithBlanksReachTheArchiverWhole) {
  Installed zt;
  zt.WriteConfig("HOMEBBS.CFG");
  std::vector<std::string> lines = {"Example News Hub", "Springfield", "+1 555 0100", "HOMEBBS", "Jane Reader",
                                    "spool/", "my work/", "my  packets/", "", "", "./test-archiver", ""};
  WriteFileBytes(zt.Dir / "HOMEBBS.CFG", JoinLines(lines, "\n"));
  MakeDirectory(zt.Dir / "my work");
  MakeDirectory(zt.Dir / "my  packets");
  WriteExecutable(zt.Dir / "test-archiver", "#!/bin/sh\n[ $# = 2 ] && [ \"$2\" = 'my work/*.*' ] && : > \"$1\"\n");
  ProgramResult r = zt.Run({"HOMEBBS", "/in"});
  EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
  EXPECT_TRUE(PathExists(zt.Dir / "my  packets/HOMEBBS.QWK"));
}

}  // namespace
