// --help and --version of every program, as GNU programs answer them, and a
// wrong call: the reason and the usage on standard error.
#include <gtest/gtest.h>

#include <string>

#include "support/scratch.h"
#include "support/shell_run.h"

namespace {

struct Program {
  const char* Name;
  std::string Path;
  const char* UsageStart;
  const char* WrongCall;  // arguments that are a wrong call
  int WrongExit;
};

const Program Programs[] = {
    {"zt", ZT_BINARY, "Usage: ZT config_file in/out /index\n", "HOMEBBS", 1},
    {"qwkfetch", QWKFETCH_BINARY, "Usage: qwkfetch CONFIG\n", "A B", 2},
    {"qwkpost", QWKPOST_BINARY, "usage: qwkpost NEWSDIR [MAILDIR]", "A B C", 2},
    {"qwksync", QWKSYNC_BINARY, "usage: qwksync CONFIG", "-x", 2},
    {"qwkzip", ZT_QWKZIP_BINARY, "usage: qwkzip ARCHIVE PATTERN", "one", 2},
};

ShellResult Call(const Program& p, const std::string& arguments) {
  ScratchDir dir;
  return RunShell("cd " + ShellQuote(dir.Path) + " && timeout 20 " + ShellQuote(p.Path) + " " + arguments);
}

TEST(ProgramCall, HelpAndVersionOnStandardOutput) {
  for (const Program& p : Programs) {
    // Anywhere among the arguments, as GNU programs take options.
    for (const char* call : {"--help", "HOMEBBS --help"}) {
      ShellResult help = Call(p, call);
      EXPECT_EQ(help.ExitCode, 0) << p.Name << " " << call << ": " << help.Err;
      EXPECT_TRUE(help.Out.starts_with(p.UsageStart)) << p.Name << ": " << help.Out;
      EXPECT_NE(help.Out.find(std::string("man ") + p.Name + "\n"), std::string::npos) << p.Name << ": " << help.Out;
      EXPECT_EQ(help.Err, "") << p.Name;
    }
    ShellResult version = Call(p, "--version");
    EXPECT_EQ(version.ExitCode, 0) << p.Name;
    EXPECT_EQ(version.Out, std::string(p.Name) + " (ZT) 1.01\n");
    EXPECT_EQ(version.Err, "") << p.Name;
    // After "--" it is an argument like any other: no help.
    ShellResult after = Call(p, "-- --help");
    EXPECT_NE(after.ExitCode, 0) << p.Name;
    EXPECT_EQ(after.Out.find("man "), std::string::npos) << p.Name << ": " << after.Out;
  }
}

TEST(ProgramCall, AWrongCallSaysWhyAndShowsTheUsage) {
  for (const Program& p : Programs) {
    ShellResult r = Call(p, p.WrongCall);
    EXPECT_EQ(r.ExitCode, p.WrongExit) << p.Name << ": " << r.Err;
    EXPECT_EQ(r.Out, "") << p.Name;
    EXPECT_NE(r.Err.find(p.UsageStart), std::string::npos) << p.Name << ": " << r.Err;
    EXPECT_TRUE(r.Err.starts_with(std::string(p.Name) + ": ")) << p.Name << ": " << r.Err;
    if (std::string(p.Name) != "zt") {
      EXPECT_NE(r.Err.find(std::string("Try '") + p.Name + " --help' for more.\n"), std::string::npos) << r.Err;
    }
  }
}

}  // namespace
