// A link planted at a name the programs write through (every temporary name,
// and the spool's lock): the run fails naming it, the file it points to
// stays as it was, and no file of the state becomes a link.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/run_end.h"
#include "fetch/fetch_run.h"
#include "fetch/spool_writer.h"
#include "os/whole_file.h"
#include "support/fake_nntp_server.h"
#include "support/fetch_in_process.h"
#include "support/reply_fixture.h"
#include "support/scratch.h"
#include "sync/packet_record.h"
#include "zip/qwkzip_run.h"

namespace fs = std::filesystem;

namespace {

const std::string Served =
    "From: poster@example.org\r\nDate: Fri, 1 Jan 2027 09:00:00 GMT\r\nSubject: s\r\n"
    "Message-ID: <a1@example.org>\r\n\r\nbody\r\n";

// A server of one group holding one article, for one connection.
void OneArticleServer(FakeSession& s) {
  FakeSend(s, "200 fake server ready\r\n");
  for (std::string line = FakeReadLine(s); !line.empty(); line = FakeReadLine(s)) {
    const std::string command = line.substr(0, line.find(' '));
    if (command == "CAPABILITIES") FakeSend(s, "101 list\r\nVERSION 2\r\nREADER\r\nOVER\r\n.\r\n");
    else if (command == "GROUP") FakeSend(s, "211 1 1 1 misc.test\r\n");
    else if (command == "OVER") FakeSend(s, "224 overview\r\n1\ts\tposter\tdate\t<a1@example.org>\t\t9\t1\r\n.\r\n");
    else if (command == "ARTICLE") FakeSend(s, "220 1 <a1@example.org>\r\n" + Served + ".\r\n");
    else if (command == "QUIT") return FakeSend(s, "205 bye\r\n");
    else FakeSend(s, "500 what\r\n");
  }
}

struct Ended {
  int ExitCode = 0;
  std::string Err;
};

// A fetch from the one-article server; without it, when the run must end
// before it connects.
Ended FetchSpool(const std::string& spool, bool serve = true) {
  FakeNntpServer server;
  if (serve) StartFakeServer(server, OneArticleServer);
  FetchRun run = LoopbackFetchRun(server.Port, spool);
  Ended ended;
  testing::internal::CaptureStderr();
  try {
    ended.ExitCode = RunFetch(run);
  } catch (const RunEnded& end) {
    ended.ExitCode = end.ExitCode;
    ended.Err = RunEndMessage + "\n";
  }
  ended.Err += testing::internal::GetCapturedStderr();
  if (serve) FakeServerJoin(server);
  return ended;
}

Ended PackTree(const ScratchDir& tree) {
  MakeDirectory(tree / "out");
  WriteFileBytes(tree / "work/MESSAGES.DAT", "messages");
  Ended ended;
  testing::internal::CaptureStderr();
  try {
    RunQwkZip({tree / "out/HOMEBBS.QWK", tree / "work/*.*"});
  } catch (const RunEnded& end) {
    ended.ExitCode = end.ExitCode;
  }
  ended.Err = testing::internal::GetCapturedStderr();
  return ended;
}

// The name of the one file a reply run writes into news/ or mail/.
std::string ReplyFileName(const ReplyMessage& reply, const std::string& subdir) {
  ReplySetup setup;
  setup.WritePacket(PacketConferences, Originals);
  setup.WriteReplies({reply});
  EXPECT_EQ(setup.Run().ExitCode, 0);
  std::vector<std::string> files = setup.Files(subdir);
  return files.size() == 1 ? files[0] : "";
}

std::vector<std::string> LinksUnder(const std::string& dir) {
  std::vector<std::string> links;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (fs::is_symlink(e.symlink_status())) links.push_back(e.path().string());
  return links;
}

Ended Fetch(ReplySetup& setup, const ReplyMessage&) { return FetchSpool(setup.Dir / "spool"); }
Ended Lock(ReplySetup& setup, const ReplyMessage&) { return FetchSpool(setup.Dir / "spool", false); }

Ended Record(ReplySetup& setup, const ReplyMessage&) {
  PacketRecord record;
  record.Stage = PacketStage::Packing;
  return {1, WritePacketRecord(setup.Dir / "spool/", record)};
}

Ended Replies(ReplySetup& setup, const ReplyMessage& reply) {
  setup.WritePacket(PacketConferences, Originals);
  setup.WriteReplies({reply});
  InProcessResult result = setup.Run();
  return {result.ExitCode, result.Stderr};
}

Ended Pack(ReplySetup& setup, const ReplyMessage&) { return PackTree(setup.Dir); }
}  // namespace

TEST(PlantedLink, EveryNameWrittenThroughFailsTheRunNamingIt) {
  UtcZone utc;
  const ReplyMessage article = Reply(' ', 1, "ALL", "Fine", 0, {"ok"});
  const ReplyMessage mail = Reply(' ', 0, "bob@example.org", "Private", 0, {"hi"});
  const std::string article_name = ReplyFileName(article, "news"), mail_name = ReplyFileName(mail, "mail");
  ASSERT_NE(article_name, "");
  ASSERT_NE(mail_name, "");
  struct Case {
    const char* what;
    std::string planted;  // under the setup's directory
    Ended (*run)(ReplySetup& setup, const ReplyMessage& reply);
    ReplyMessage reply = {};
  } cases[] = {
      {"the newsrc's temporary file", "spool/..newsrc.tmp", Fetch},
      {"the history's temporary file", "spool/..history.tmp", Fetch},
      {"the spool file's temporary file", "spool/.fetch-20270101-100000-000001.tmp", Fetch},
      {"the spool's lock", "spool/.lock", Lock},
      {"the round's record's temporary file", "spool/..qwksync.tmp", Record},
      {"an article's temporary file", "news/." + article_name + ".tmp", Replies, article},
      {"a mail's temporary file", "mail/." + mail_name + ".tmp", Replies, mail},
      {"the packet archive's temporary file", "out/.qwkzip." + std::to_string(::getpid()) + ".tmp", Pack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReplySetup setup;
    for (const char* dir : {"spool", "out", "work", "outside"}) MakeDirectory(setup.Dir / dir);
    const std::string outside = setup.Dir / "outside/precious", planted = setup.Dir / c.planted;
    WriteFileBytes(outside, "precious\n");
    fs::create_symlink(outside, planted);
    Ended ended = c.run(setup, c.reply);
    EXPECT_NE(ended.ExitCode, 0);
    EXPECT_NE(ended.Err.find(planted), std::string::npos) << ended.Err;
    EXPECT_EQ(ReadFileBytes(outside), "precious\n");
    EXPECT_EQ(fs::directory_iterator(setup.Dir / "outside")->path().filename(), "precious");
    EXPECT_EQ(LinksUnder(setup.Dir.Path), std::vector<std::string>{planted}) << "the planted link alone, as it was";
  }
}
