// A round whose programs cannot be started, each in turn: zt converting the
// reply packet, the mailer, qwkfetch, zt packing, and the archiver zt starts;
// and one that cannot learn how a program ended. The round ends with exit
// code 1 naming the program; nothing is lost, and
// the next round posts the reply and sends the mail once and delivers every
// article once. The round runs in the test process, so that the fault seam
// reaches its starts; the archiver starts in zt's process, and is made
// unstartable for real instead.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "os/environment.h"
#include "os/fault_seam.h"
#include "support/post_news_server.h"
#include "support/rep_builder.h"
#include "support/round_fixture.h"
#include "support/run_state_reset.h"
#include "support/scratch.h"
#include "support/shell_run.h"
#include "support/stream_capture.h"
#include "sync/round.h"

namespace {

const char* const MailSubject = "Between us";

// A variable set for the scope, put back as it was after it.
struct VariableFor {
  std::string Name;
  std::optional<std::string> Before;
  VariableFor(const std::string& name, const std::string& value) : Name(name) {
    if (const char* v = std::getenv(name.c_str())) Before = v;
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  ~VariableFor() {
    if (Before) ::setenv(Name.c_str(), Before->c_str(), 1);
    else ::unsetenv(Name.c_str());
  }
};

// A tree with a reply packet (an article and a mail) where MultiMail saves
// it, three articles to fetch, the news server of the test and a mailer
// that keeps what it is given.
struct FaultRound {
  RoundTree Tree;
  std::string Mailbox = Tree.Root / "mailbox";
  explicit FaultRound(int port) {
    WriteFileBytes(Tree.Bin + "/HOMEBBS.NNTP",
                   "server = 127.0.0.1\nport = " + std::to_string(port) + "\ntls = off\ntimeout = 5\n");
    WriteExecutable(Tree.Root / "sendmail", "#!/bin/sh\ncat >> " + ShellQuote(Mailbox) + "\n");
    ReplyMessage article, mail;
    article.Subject = "Round reply";
    article.Lines = {"A reply of the round."};
    mail.Status = '*';
    mail.Conference = 0;
    mail.To = "jane@zt.home.arpa";
    mail.Subject = MailSubject;
    mail.Lines = {"Just between us."};
    MakeDirectory(Tree.Up);
    EXPECT_EQ(WriteReplyPacket(Tree.Up + "/homebbs.rep", "HOMEBBS", {article, mail}), "");
    WriteFileBytes(Tree.Feed + "/0001", SpoolFileOf("f", 3));
  }
};

struct RoundOutcome {
  int ExitCode = 0;
  std::string Out, Err;
  std::vector<OsCallRecord> Calls;
};

RoundOutcome RoundInProcess(const FaultRound& r, const std::vector<OsFault>& faults = {}) {
  ResetRunState();
  ClearOsFaults();
  for (const OsFault& f : faults) AddOsFault(f);
  VariableFor home("HOME", r.Tree.Home);
  VariableFor mailer("QWKPOST_SENDMAIL", r.Tree.Root / "sendmail");
  OverrideOwnProgramPath(r.Tree.Bin + "/qwksync");
  RoundOutcome outcome;
  TraceOsCalls(&outcome.Calls);
  {
    WorkingDirectory here(r.Tree.Root.Path);
    StreamCapture capture;
    outcome.ExitCode = RunRound(r.Tree.Config, r.Tree.Config);
    capture.End();
    outcome.Out = capture.Out;
    outcome.Err = capture.Err;
  }
  TraceOsCalls(nullptr);
  ClearOsFaults();
  OverrideOwnProgramPath("");
  ResetRunState();
  return outcome;
}

int Occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Each fetched article's Message-ID -> the packets holding it.
std::map<std::string, int> DeliveredIds(const RoundTree& t) {
  std::map<std::string, int> ids;
  for (const std::string& packet : PacketsIn(t))
    for (const std::string& id : PacketMessageIds(packet)) ++ids[id];
  return ids;
}

void StopServer(FakeNntpServer& server) {
  ::shutdown(server.Listener, SHUT_RDWR);
  FakeServerJoin(server);
}

// After the failed round: the next one brings every reply and article
// where it belongs, once.
// mails: how often the mail reached the mailer in all (twice when the
// first round could not learn that the mailer took it).
void ExpectNextRoundCompletes(FaultRound& r, FakeNntpServer& server, PostServerLog& log, int mails = 1) {
  RoundOutcome next = RoundInProcess(r);
  EXPECT_EQ(next.ExitCode, 0) << next.Out << next.Err;
  StopServer(server);
  EXPECT_FALSE(PathExists(r.Tree.Up + "/homebbs.rep"));
  ASSERT_EQ(log.Copies.size(), 1u) << "the reply on the server";
  EXPECT_EQ(log.Copies.begin()->second, 1);
  EXPECT_EQ(Occurrences(ReadFileBytes(r.Mailbox), "Subject: " + std::string(MailSubject)), mails);
  std::map<std::string, int> wanted;
  for (int k = 1; k <= 3; ++k) wanted["<f." + std::to_string(k) + "@zt.home.arpa>"] = 1;
  EXPECT_EQ(DeliveredIds(r.Tree), wanted);
}

bool ToolsMissing() { return RunShell("command -v zip && command -v unzip && command -v flock").ExitCode != 0; }

}  // namespace

TEST(RoundProgramFaults, EachProgramNotStartedOrNotWaitedForEndsTheRoundAndTheNextCompletes) {
  if (ToolsMissing()) GTEST_SKIP() << "zip, unzip or flock is not installed";
  std::vector<OsCallRecord> starts;
  {
    FakeNntpServer server;
    PostServerLog log;
    StartPostServer(server, {}, log, 4);
    FaultRound r(server.Port);
    RoundOutcome clean = RoundInProcess(r);
    ASSERT_EQ(clean.ExitCode, 0) << clean.Out << clean.Err;
    // Named within the tree: each round below has a tree of its own.
    for (const OsCallRecord& call : clean.Calls)
      if (call.Op == OsOp::Start && call.Name.rfind(r.Tree.Root.Path, 0) == 0)
        starts.push_back({call.Op, call.Name.substr(r.Tree.Root.Path.size())});
    StopServer(server);
  }
  // zt /out, the mailer, qwkfetch, zt /in.
  ASSERT_EQ(starts.size(), 4u);
  // Not started; or started, and how it ended not known.
  for (OsOp op : {OsOp::Start, OsOp::Wait}) {
    for (std::size_t k = 0; k < starts.size(); ++k) {
      SCOPED_TRACE(std::string(OsOpVerb(op)) + " " + std::to_string(k + 1) + ": " + starts[k].Name);
      FakeNntpServer server;
      PostServerLog log;
      StartPostServer(server, {}, log, 4);
      FaultRound r(server.Port);
      const std::string program = r.Tree.Root.Path + starts[k].Name;
      const int error = op == OsOp::Start ? EAGAIN : ECHILD;
      RoundOutcome failed = RoundInProcess(r, {{op, false, "", static_cast<long>(k + 1), false, error}});
      EXPECT_EQ(failed.ExitCode, 1) << failed.Out << failed.Err;
      EXPECT_NE(failed.Err.find(OsErrorText({error, op, program})), std::string::npos) << failed.Err;
      // Nothing is delivered twice, nothing posted or sent twice meanwhile.
      for (const auto& [id, n] : DeliveredIds(r.Tree)) EXPECT_EQ(n, 1) << id;
      EXPECT_LE(log.Copies.size(), 1u);
      EXPECT_LE(Occurrences(ReadFileBytes(r.Mailbox), "Subject: " + std::string(MailSubject)), 1);
      // A mail the mailer took without our knowing is kept, and goes again:
      // twice rather than never.
      const bool mailer = starts[k].Name == "/sendmail";
      ExpectNextRoundCompletes(r, server, log, op == OsOp::Wait && mailer ? 2 : 1);
    }
  }

  // The archiver zt starts: a program file the system will not run (the
  // round's check of the setup finds it there and runnable).
  FakeNntpServer server;
  PostServerLog log;
  StartPostServer(server, {}, log, 4);
  FaultRound r(server.Port);
  const std::string config = ReadFileBytes(r.Tree.Config);
  const std::string unrunnable = r.Tree.Root / "broken-zip";
  WriteExecutable(unrunnable, "\x7f" "ELF, but no program\n");
  std::string broken = config;
  broken.replace(broken.find(ZT_QWKZIP_BINARY), std::string(ZT_QWKZIP_BINARY).size(), unrunnable);
  WriteFileBytes(r.Tree.Config, broken);
  RoundOutcome failed = RoundInProcess(r);
  EXPECT_EQ(failed.ExitCode, 1) << failed.Out << failed.Err;
  EXPECT_NE((failed.Out + failed.Err).find("cannot start " + unrunnable), std::string::npos) << failed.Out << failed.Err;
  EXPECT_NE(failed.Err.find("the articles stay in the spool"), std::string::npos) << failed.Err;
  EXPECT_TRUE(DeliveredIds(r.Tree).empty());
  WriteFileBytes(r.Tree.Config, config);
  ExpectNextRoundCompletes(r, server, log);
}
