#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "setup/conference_table.h"
#include "setup/config.h"
#include "setup/run_values.h"
#include "support/config_homes.h"
#include "support/in_process_run.h"
#include "support/run_fixture.h"
#include "support/scratch.h"

namespace {

// In the table below, Ended, exit code 1 and Usage go together: a run either stops with the usage
// text or goes through with code 0.
struct DirectionCase {
  const char* Name;
  std::vector<std::string> Arguments;
  bool Ended;
  int ExitCode;
  bool Usage;
  bool NoReplyPacket;  // "/OUT" looked for a reply packet and found none
  bool IndexWanted;
};

TEST(RunSequence, ArgumentsAndDirection) {
  const DirectionCase cases[] = {
      {"no arguments", {}, true, 1, true, false, false},
      {"one argument", {"HOMEBBS"}, true, 1, true, false, false},
      {"no direction word", {"HOMEBBS", "/x"}, true, 1, true, false, false},
      {"a dash is no slash", {"HOMEBBS", "-in"}, true, 1, true, false, false},
      {"in", {"HOMEBBS", "/in"}, false, 0, false, false, false},
      // The example spool is empty: "/INDEX" finds no message to index, and
      // the empty packet is made all the same.
      {"in with index", {"HOMEBBS", "/in", "/index"}, false, 0, false, false, true},
      {"INDEX holds IN", {"HOMEBBS", "/INDEX"}, false, 0, false, false, true},
      {"only the substring counts", {"HOMEBBS", "x/inx"}, false, 0, false, false, false},
      {"index anywhere", {"HOMEBBS", "/in", "extra", "zz/Index"}, false, 0, false, false, true},
      {"words split at blanks inside one argument", {"HOMEBBS /in"}, false, 0, false, false, false},
      {"words split at tabs and control characters", {"HOMEBBS\t\x01/in"}, false, 0, false, false, false},
      {"out", {"HOMEBBS", "/out"}, false, 0, false, true, false},
      {"in and out: replies, then converts", {"HOMEBBS", "/in/out"}, false, 0, false, true, false},
  };
  for (const DirectionCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ScratchDir dir;
    WriteExampleSetup(dir.Path, "HOMEBBS.CFG");
    InProcessResult r = RunSequenceInProcess(dir / "zt", c.Arguments);
    EXPECT_EQ(r.Ended, c.Ended);
    EXPECT_EQ(r.ExitCode, c.ExitCode);
    if (c.Usage) {
      EXPECT_EQ(r.Stderr, PlainUsageText);
      EXPECT_EQ(RunValues.ConfigPath, "") << "nothing is read after the usage text";
    } else {
      EXPECT_EQ(Config.UserName, "Jane Reader") << "the configuration was read";
      EXPECT_EQ(r.Stderr.find("Usage:"), std::string::npos);
      EXPECT_EQ(RunValues.IndexWanted, c.IndexWanted);
    }
    EXPECT_EQ(r.Stdout.find(NoReplyPacketLine(dir.Path)) != std::string::npos, c.NoReplyPacket) << r.Stdout;
    if (!c.Usage) {
      EXPECT_EQ(r.Stderr.find("Unable"), std::string::npos) << r.Stderr;
      EXPECT_EQ(r.Stderr.find("Runtime error"), std::string::npos) << r.Stderr;
    }
  }
}

TEST(RunSequence, DirectionAndTailAreUpperCasedAndTheDirectionCut) {
  ScratchDir dir;
  WriteExampleSetup(dir.Path, "HOMEBBS.CFG");
  std::string long_direction = "/in" + std::string(90, 'q');
  RunSequenceInProcess(dir / "zt", {"HOMEBBS", long_direction, "/index"});
  EXPECT_EQ(RunValues.Direction.View(), "/IN" + std::string(76, 'Q'));
  EXPECT_EQ(RunValues.CommandTail, " HOMEBBS " + UpperCase(long_direction) + " /INDEX");
}

TEST(RunSequence, MissingConfigurationIsReportedBeforeAnythingElse) {
  for (const char* direction : {"/in", "/out"}) {
    SCOPED_TRACE(direction);
    // Points the user's and the system's places at scratch directories, so the message can be
    // predicted and no real configuration is found.
    ConfigHomes homes;
    ScratchDir dir;
    InProcessResult r = RunSequenceInProcess(dir / "zt", {"NOPE", direction});
    EXPECT_TRUE(r.Ended);
    EXPECT_EQ(r.ExitCode, 1);
    // The places stand in the order of the search: the program's directory, the user's, the
    // system's. Comparing the whole text shows that nothing else was reported.
    EXPECT_EQ(r.Stderr, "Unable to open CFG file: " + (dir / "NOPE.CFG") + ", " + homes.Xdg + "/zt/NOPE.CFG, " +
                            homes.System + "/NOPE.CFG\n");
  }
}

// A configuration found in a later place brings its list from beside it, and
// the run goes on with both.
TEST(RunSequence, ConfigurationFromTheUsersDirectoryWithItsList) {
  ConfigHomes homes;
  ScratchDir program;
  WriteExampleSetup(homes.Xdg + "/zt", "HOMEBBS.CFG");
  WriteFileBytes(homes.System + "/HOMEBBS.CFG", "the system's, not taken\r\n");
  InProcessResult r = RunSequenceInProcess(program / "zt", {"HOMEBBS", "/out"});
  EXPECT_EQ(r.ExitCode, 0) << "no reply packet";
  EXPECT_EQ(r.Stdout, NoReplyPacketLine(homes.Xdg + "/zt"));
  EXPECT_EQ(RunValues.ConfigPath, homes.Xdg + "/zt/HOMEBBS.CFG");
  EXPECT_EQ(RunValues.ListPath, homes.Xdg + "/zt/HOMEBBS.LST");
  EXPECT_EQ(Config.BbsId.View(), "HOMEBBS");
  EXPECT_EQ(r.Stderr.find("Unable to open CFG file"), std::string::npos) << r.Stderr;
}

// The last two members share their names with the globals the run sets: c.ConfigPath is what is
// expected, plain ConfigPath is what the run found.
struct PathCase {
  const char* Name;
  std::string ProgramDir;           // under the scratch directory
  std::vector<std::string> Files;   // made under the scratch directory
  std::string Argument;             // "@" stands for the scratch directory
  std::string ConfigPath;           // expected, "@" for the scratch directory
  std::string ListPath;             // expected; "" when the configuration is not found
};

// An empty text stays empty, so a case without a list path expects ListPath to be empty too.
std::string Expand(const std::string& text, const std::string& root) {
  std::string out = text;
  if (!out.empty() && out[0] == '@') out = root + out.substr(1);
  return out;
}

TEST(RunSequence, ConfigurationAndListPaths) {
  const PathCase cases[] = {
      {"CFG appended", "", {"homebbs.CFG"}, "homebbs", "@/homebbs.CFG", "@/homebbs.LST"},
      {"name exists as typed", "", {"homebbs", "homebbs.CFG"}, "homebbs", "@/homebbs", "@/homebbs.LST"},
      {"found in another letter case", "", {"homebbs.cfg"}, "homebbs", "@/homebbs.CFG", "@/homebbs.LST"},
      {"exists only in another case", "", {"HOMEBBS"}, "homebbs", "@/homebbs", "@/homebbs.LST"},
      {"name with a dot", "", {"homebbs.ini"}, "homebbs.ini", "@/homebbs.ini", "@/homebbs.LST"},
      {"name with a dot, missing", "", {"homebbs.ini.CFG"}, "homebbs.ini", "@/homebbs.ini", ""},
      {"a directory of that name is no file", "", {"homebbs/x", "homebbs.CFG"}, "homebbs", "@/homebbs.CFG",
       "@/homebbs.LST"},
      {"program directory with a dot", "zt-1.0", {"zt-1.0/homebbs.CFG"}, "homebbs", "@/zt-1.0/homebbs.CFG",
       "@/zt-1.0/homebbs.LST"},
      {"hidden program directory", ".zt", {".zt/homebbs.CFG"}, "homebbs", "@/.zt/homebbs.CFG", "@/.zt/homebbs.LST"},
      {"a path is not looked for beside the program", "bin", {"bin/conf/home.CFG"}, "conf/home", "conf/home.CFG", ""},
      {"argument directory with a dot", "", {"conf.d/home.CFG"}, "@/conf.d/home", "@/conf.d/home.CFG",
       "@/conf.d/home.LST"},
      {"absolute argument used as given", "bin", {"etc/home.CFG"}, "@/etc/home", "@/etc/home.CFG", "@/etc/home.LST"},
      {"wildcard finds a file and stays", "", {"homebbs.CFG"}, "home*", "@/home*", ""},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ConfigHomes homes;
    ScratchDir dir;
    for (const std::string& f : c.Files) WriteFileBytes(dir / f, "BBS\r\n");
    std::string program = c.ProgramDir.empty() ? dir / "zt" : dir / (c.ProgramDir + "/zt");
    InProcessResult r = RunSequenceInProcess(program, {Expand(c.Argument, dir.Path), "/out"});
    bool found = !c.ListPath.empty();
    EXPECT_EQ(r.ExitCode, found ? 0 : 1);
    EXPECT_EQ(RunValues.ConfigPath, Expand(c.ConfigPath, dir.Path));
    EXPECT_EQ(RunValues.ListPath, Expand(c.ListPath, dir.Path));
    EXPECT_EQ(r.Stderr.find("Unable to open CFG file") == std::string::npos, found) << r.Stderr;
  }
}

// Conference 0 is "electronic.mail" with or without a list. Names from the list are numbered from
// 1 in file order, so "comp.a" is 1 and "rec.b" is 2, the highest number.
TEST(RunSequence, ConferenceListNextToTheConfigurationIsRead) {
  struct Case {
    const char* Name;
    std::string ListFile;  // "" for none
    bool IsDirectory;
    int Highest;
  } cases[] = {
      {"absent: conference 0 only", "", false, 0},
      {"read", "HOMEBBS.LST", false, 2},
      {"found in another letter case", "homebbs.lst", false, 2},
      {"a directory is no list", "HOMEBBS.LST", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ScratchDir dir;
    WriteExampleSetup(dir.Path, "HOMEBBS.CFG");
    if (c.IsDirectory) {
      // A directory with the list's name must count as no list at all, without failing the run.
      MakeDirectory(dir / c.ListFile);
    } else if (!c.ListFile.empty()) {
      WriteFileBytes(dir / c.ListFile, "comp.a\r\nrec.b\r\n");
    }
    InProcessResult r = RunSequenceInProcess(dir / "zt", {"HOMEBBS", "/in"});
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_EQ(ConferenceTable.Names[0], "electronic.mail");
    EXPECT_EQ(ConferenceTable.HighestNumber, c.Highest);
    if (c.Highest > 0) {
      EXPECT_EQ(ConferenceTable.Names[2], "rec.b");
    } else {
      // The table is global, and the directory case runs after two cases that read "comp.a", so
      // this also shows that names do not stay from one run to the next.
      EXPECT_FALSE(IsListedConference("comp.a"));
    }
  }
}

TEST(RunSequence, MessagesPathFollowsTheWorkDirectory) {
  ScratchDir dir;
  WriteExampleSetup(dir.Path, "HOMEBBS.CFG");
  RunSequenceInProcess(dir / "zt", {"HOMEBBS", "/out"});
  // The path is set even though this run finds no reply packet to work on.
  EXPECT_EQ(MessagesPath, dir / "work/MESSAGES.DAT");
}

}  // namespace
