#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/run_fixture.h"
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
    EXPECT_EQ(r.Stderr, PlainUsageText);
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
  EXPECT_EQ(r.Stderr, "Unable to open CFG file: " + (zt.Dir / (MissingName + ".CFG")) + ", " + xdg.Path + "/zt/" +
                          MissingName + ".CFG, /etc/zt/" + MissingName + ".CFG\n");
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

// libarchive is loaded when a reply packet is read, not by every run.
TEST(ProgramRun, StartsWithoutLibarchive) {
  ShellResult libraries = RunShell("ldd " + ShellQuote(ZT_BINARY));
  ASSERT_EQ(libraries.ExitCode, 0) << libraries.Err;
  EXPECT_NE(libraries.Out.find("libc.so.6"), std::string::npos) << libraries.Out;
  EXPECT_EQ(libraries.Out.find("libarchive"), std::string::npos) << libraries.Out;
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
