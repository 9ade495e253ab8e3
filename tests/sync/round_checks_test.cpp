// The mistakes a new setup makes, each found before the round's first step:
// the message names the file, the line and what to do, the exit code is 2,
// and no step ran (the stand-in fetcher took nothing from its feed).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/round_fixture.h"
#include "support/scratch.h"
#include "support/shell_run.h"

namespace fs = std::filesystem;

namespace {

// The fixture's configuration with one line given anew (1-based).
void SetConfigLine(const RoundTree& t, int number, const std::string& value) {
  std::string text = ReadFileBytes(t.Config), out;
  int at = 1;
  for (std::size_t pos = 0; pos < text.size(); ++at) {
    std::size_t end = text.find('\n', pos);
    out += (at == number ? value : text.substr(pos, end - pos)) + "\n";
    pos = end + 1;
  }
  WriteFileBytes(t.Config, out);
}

TEST(RoundChecks, EachMistakeIsNamedBeforeAnyStep) {
  struct Case {
    const char* What;
    std::function<void(const RoundTree&)> Break;
    std::vector<std::string> Says;  // parts of standard error, each in its own terms
  } cases[] = {
      {"an 11-line configuration",
       [](const RoundTree& t) {
         std::string text = ReadFileBytes(t.Config);
         WriteFileBytes(t.Config, text.substr(0, text.rfind('\n', text.size() - 2) + 1));
       },
       {"HOMEBBS.CFG: 11 lines; a configuration has 12"}},
      {"no packet name", [](const RoundTree& t) { SetConfigLine(t, 4, ""); }, {"HOMEBBS.CFG:4 (packet name) is empty"}},
      {"a missing work directory", [](const RoundTree& t) { fs::remove(t.Work); },
       {"HOMEBBS.CFG:7 (work directory): no such directory", "mkdir -p "}},
      {"a missing output directory", [](const RoundTree& t) { fs::remove(t.Out); },
       {"HOMEBBS.CFG:8 (output directory): no such directory", "mkdir -p "}},
      {"a spool without its slash", [](const RoundTree& t) { SetConfigLine(t, 6, t.Spool); },
       {"HOMEBBS.CFG:6 (spool directory): '", "must end with \"/\""}},
      {"an output directory that is a file",
       [](const RoundTree& t) {
         fs::remove(t.Out);
         WriteFileBytes(t.Out, "");
       },
       {"HOMEBBS.CFG:8 (output directory): '", "is not a directory"}},
      {"an archiver that is not there", [](const RoundTree& t) { SetConfigLine(t, 11, "./qwkzip"); },
       {"HOMEBBS.CFG:11 (archiver): cannot find the program './qwkzip'", "command -v qwkzip"}},
      // zt takes a bare name from the current directory, not the PATH.
      {"a bare archiver name", [](const RoundTree& t) { SetConfigLine(t, 11, "sh"); },
       {"HOMEBBS.CFG:11 (archiver): cannot find the program 'sh'"}},
      {"no list of groups", [](const RoundTree& t) { fs::remove(t.Bin + "/HOMEBBS.LST"); },
       {"HOMEBBS.LST: cannot read it: list the groups"}},
      {"no server settings", [](const RoundTree& t) { fs::remove(t.Bin + "/HOMEBBS.NNTP"); },
       {"HOMEBBS.NNTP: cannot read it: name the news server there"}},
      {"a comment after a server value",
       [](const RoundTree& t) { WriteFileBytes(t.Bin + "/HOMEBBS.NNTP", "server = n\nfirst-fetch = 100  # newest\n"); },
       {"HOMEBBS.NNTP:2: a comment after the value"}},
      {"a reply settings file without an address",
       [](const RoundTree& t) { WriteFileBytes(t.Bin + "/HOMEBBS.OUT", "nobody\n" + t.News + "/\n\n"); },
       {"HOMEBBS.OUT:1 (your e-mail address) holds no address"}},
      {"a missing news directory", [](const RoundTree& t) { fs::remove(t.News); },
       {"HOMEBBS.OUT:2 (news directory): no such directory", "mkdir -p "}},
      {"a missing mail directory", [](const RoundTree& t) { fs::remove(t.Mail); },
       {"HOMEBBS.OUT:3 (mail directory): no such directory"}},
  };
  for (const Case& c : cases) {
    RoundTree t;
    WriteFileBytes(t.Feed + "/batch", SpoolFileOf("a", 1));
    c.Break(t);
    ShellResult r = RunRound(t);
    EXPECT_EQ(r.ExitCode, 2) << c.What << ": " << r.Out << r.Err;
    for (const std::string& part : c.Says) EXPECT_NE(r.Err.find(part), std::string::npos) << c.What << ": " << r.Err;
    EXPECT_NE(r.Err.find("qwksync: nothing was done"), std::string::npos) << c.What << ": " << r.Err;
    EXPECT_EQ(r.Out, "") << c.What << ": a step ran";
    EXPECT_TRUE(PathExists(t.Feed + "/batch")) << c.What << ": the fetcher ran";
  }
}

TEST(RoundChecks, EveryFaultAtOnceAndAWholeSetupPasses) {
  RoundTree t;
  fs::remove(t.Work);
  fs::remove(t.Bin + "/HOMEBBS.LST");
  ShellResult r = RunRound(t);
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_NE(r.Err.find(":7 (work directory)"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("HOMEBBS.LST: cannot read it"), std::string::npos) << r.Err;

  RoundTree whole;
  WriteFileBytes(whole.Feed + "/batch", SpoolFileOf("a", 1));
  r = RunRound(whole);
  EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_EQ(r.Err, "");
  EXPECT_FALSE(PathExists(whole.Feed + "/batch"));
}

}  // namespace
