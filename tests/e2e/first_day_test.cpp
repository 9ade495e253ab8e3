// A new user's first day against the private INN: `qwksync --init` in a
// HOME of the test's own, then `qwksync NAME` makes a packet in
// ~/mmail/down/ that MultiMail opens; a second --init, a wrong password and
// a group the server lacks leave the files as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/inn_server.h"
#include "support/multimail_packet_check.h"
#include "support/multimail_session.h"
#include "support/scratch.h"
#include "support/shell_run.h"
#include "support/tmux.h"

namespace fs = std::filesystem;

namespace {

std::string Article(int n, const std::string& group) {
  return "Path: not-for-mail\nFrom: Poster " + std::to_string(n) + " <p" + std::to_string(n) +
         "@zt.home.arpa>\nNewsgroups: " + group + "\nSubject: first day " + std::to_string(n) +
         "\nDate: Fri, 01 Jan 2027 10:00:00 +0000\nMessage-ID: <day" + std::to_string(n) + "@" + InnDomain +
         ">\n\nBody of article " + std::to_string(n) + ".\n";
}

// Every file under dir with its bytes and mode: what "changes nothing" compares.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  if (!fs::exists(dir)) return files;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    struct stat st {};
    ::lstat(e.path().c_str(), &st);
    files[e.path().string()] = std::to_string(st.st_mode) + ":" + (e.is_regular_file() ? ReadFileBytes(e.path()) : "");
  }
  return files;
}

class FirstDay : public ::testing::Test {
 protected:
  InnServer Server;
  ScratchDir Home;
  void SetUp() override {
    if (std::string missing = InnMissing(); !missing.empty()) GTEST_SKIP() << missing;
    InnOptions options;
    options.Groups = {"misc.test", "comp.os.linux.misc"};
    ASSERT_EQ(StartInn(Server, options), "");
    InnLoad load = LoadArticles(Server, {Article(1, "misc.test"), Article(2, "misc.test"),
                                         Article(3, "comp.os.linux.misc")});
    ASSERT_EQ(load.Error, "");
    ASSERT_EQ(load.Taken(), 3);
  }
  std::string Url() const { return "nntp://127.0.0.1:" + std::to_string(Server.Port); }
  // qwksync in the test's HOME, XDG directories unset; input: a file for
  // standard input ("" for /dev/null).
  ShellResult Qwksync(const std::string& arguments, const std::string& input = "") const {
    return RunShell("cd " + ShellQuote(Home.Path) + " && env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u EMAIL HOME=" +
                    ShellQuote(Home.Path) + " timeout 60 " + ShellQuote(QWKSYNC_BINARY) + " " + arguments +
                    (input.empty() ? "" : " < " + ShellQuote(input)));
  }
  std::string Config(const std::string& name) const { return Home / (".config/zt/" + name); }
};

TEST_F(FirstDay, InitThenOneRoundGivesAPacketMultiMailOpens) {
  if (std::string m = MultiMailMissing(); !m.empty()) GTEST_SKIP() << m;
  const Budget budget;
  // The option after the groups, as GNU programs allow.
  ShellResult init = Qwksync("--init day " + Url() + " misc.test comp.os.linux.misc --from jane@zt.home.arpa");
  ASSERT_EQ(init.ExitCode, 0) << init.Out << init.Err;
  EXPECT_NE(init.Out.find("qwksync DAY"), std::string::npos) << init.Out;
  EXPECT_NE(init.Out.find("crontab"), std::string::npos) << init.Out;
  EXPECT_NE(init.Out.find("mm "), std::string::npos) << init.Out;

  std::string cfg = ReadFileBytes(Config("DAY.CFG"));
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < cfg.size();) {
    std::size_t end = cfg.find('\n', at);
    lines.push_back(cfg.substr(at, end - at));
    at = end + 1;
  }
  ASSERT_EQ(lines.size(), 12u) << cfg;
  EXPECT_EQ(lines[3], "DAY");
  EXPECT_FALSE(lines[4].empty());
  EXPECT_EQ(lines[5], Home / ".local/share/zt/DAY/spool/");
  EXPECT_EQ(lines[6], Home / ".local/share/zt/DAY/work/");
  EXPECT_EQ(lines[7], Home / "mmail/down/");
  EXPECT_TRUE(lines[10].starts_with("/") && lines[10].ends_with("/qwkzip")) << lines[10];
  EXPECT_EQ(ReadFileBytes(Config("DAY.LST")), "misc.test\ncomp.os.linux.misc\n");
  EXPECT_NE(ReadFileBytes(Config("DAY.NNTP")).find("tls = off\n"), std::string::npos);
  EXPECT_TRUE(ReadFileBytes(Config("DAY.OUT")).starts_with("jane@zt.home.arpa\n"));

  // A second --init of the same name refuses and changes nothing.
  std::map<std::string, std::string> before = Snapshot(Home.Path);
  ShellResult again = Qwksync("--init DAY " + Url() + " misc.test");
  EXPECT_EQ(again.ExitCode, 1);
  EXPECT_NE(again.Err.find(Config("DAY.CFG") + " exists already"), std::string::npos) << again.Err;
  EXPECT_EQ(Snapshot(Home.Path), before);

  ShellResult round = Qwksync("DAY");
  ASSERT_EQ(round.ExitCode, 0) << round.Out << round.Err;
  const std::string packet = Home / "mmail/down/DAY.QWK";
  ASSERT_TRUE(PathExists(packet)) << round.Out;
  const std::string unpacked = Home / "unpacked";
  ASSERT_EQ(RunShell("unzip -q " + ShellQuote(packet) + " -d " + ShellQuote(unpacked)).ExitCode, 0);
  // A new setup makes QWKE packets.
  EXPECT_TRUE(PathExists(unpacked + "/DOOR.ID")) << RunShell("ls " + ShellQuote(unpacked)).Out;
  ExpectMultiMailShowsPacket(packet, unpacked, budget);
}

TEST_F(FirstDay, PasswordFromStandardInputAndWhatAFailedTryLeaves) {
  ASSERT_EQ(RequireAuthinfo(Server, "jane", "day-secret-7"), "");
  WriteFileBytes(Home / "right", "day-secret-7\n");
  WriteFileBytes(Home / "wrong", "not-it\n");
  std::map<std::string, std::string> clean = Snapshot(Home.Path);
  struct Case {
    const char* What;
    std::string Arguments, Input;
    std::string Says;  // on standard error
  } cases[] = {
      {"a wrong password", "--user jane --init DAY " + Url() + " misc.test", Home / "wrong", "did not accept user jane"},
      {"no user for a server that asks", "--init DAY " + Url() + " misc.test", "", "--user"},
      {"a group the server lacks", "--init --user=jane DAY " + Url() + " misc.test no.such.group", Home / "right",
       "no group no.such.group"},
  };
  for (const Case& c : cases) {
    ShellResult r = Qwksync(c.Arguments, c.Input);
    EXPECT_EQ(r.ExitCode, 1) << c.What << ": " << r.Out << r.Err;
    EXPECT_NE(r.Err.find(c.Says), std::string::npos) << c.What << ": " << r.Err;
    EXPECT_NE(r.Err.find("nothing was kept"), std::string::npos) << c.What << ": " << r.Err;
    EXPECT_EQ(r.Out.find("day-secret"), std::string::npos) << c.What;
    EXPECT_EQ(r.Err.find("day-secret"), std::string::npos) << c.What;
    EXPECT_EQ(Snapshot(Home.Path), clean) << c.What << ": the failed setup left files";
  }

  ShellResult r = Qwksync("--init DAY " + Url() + " misc.test --user jane", Home / "right");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_EQ(r.Out.find("day-secret"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(Config("DAY.password").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(ReadFileBytes(Config("DAY.password")), "day-secret-7\n");
  EXPECT_NE(ReadFileBytes(Config("DAY.NNTP")).find("password-file = " + Config("DAY.password") + "\n"),
            std::string::npos);
  ShellResult round = Qwksync("DAY");
  EXPECT_EQ(round.ExitCode, 0) << round.Out << round.Err;
  EXPECT_TRUE(PathExists(Home / "mmail/down/DAY.QWK")) << round.Out << round.Err;
}

// On a terminal the password is asked for and not echoed. It reaches the
// terminal through a paste buffer loaded from a file, never a command line.
TEST_F(FirstDay, APasswordTypedOnTheTerminalIsNotEchoed) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  ASSERT_EQ(RequireAuthinfo(Server, "jane", "typed-secret-9"), "");
  WriteFileBytes(Home / "typed", "typed-secret-9");
  TmuxSession terminal;
  ASSERT_TRUE(StartTmux(terminal, "cd " + ShellQuote(Home.Path) + " && env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME=" +
                                      ShellQuote(Home.Path) + " " + ShellQuote(QWKSYNC_BINARY) + " --init DAY " + Url() +
                                      " misc.test --user jane; echo \"ended $?\"; sleep 60"));
  ASSERT_TRUE(WaitForTmuxText(terminal, "Password of jane at 127.0.0.1:", 10000));
  std::string tmux = "tmux -L " + ShellQuote(terminal.Socket) + " ";
  ASSERT_EQ(RunShell(tmux + "load-buffer " + ShellQuote(Home / "typed") + " && " + tmux + "paste-buffer").ExitCode, 0);
  SendKeysTmux(terminal, {"Enter"});
  TmuxScreen screen;
  EXPECT_TRUE(WaitUntilTmux(terminal, [](const TmuxScreen& s) { return s.Contains("ended "); }, 20000, &screen));
  EXPECT_TRUE(screen.Contains("ended 0"));
  EXPECT_FALSE(screen.Contains("typed-secret"));
  EXPECT_EQ(ReadFileBytes(Config("DAY.password")), "typed-secret-9\n");
}

}  // namespace
