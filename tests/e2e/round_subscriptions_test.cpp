// Subscriptions changed from the reader, through whole rounds against the
// private INN with the real qwkfetch and `packet = qwke`: MultiMail's
// offline configuration drops a group and adds it back, and a message to
// the door subscribes to a group and lists the server's groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/inn_reader.h"
#include "support/inn_server.h"
#include "support/multimail_areas.h"
#include "support/multimail_session.h"
#include "support/qwk_packet_reader.h"
#include "support/rep_builder.h"
#include "support/round_fixture.h"
#include "support/shell_run.h"

namespace fs = std::filesystem;

namespace {
const std::vector<std::string> Groups = {"sci.space", "comp.graphics", "rec.autos", "misc.test"};

std::string Article(const std::string& group, int n) {
  std::string id = "<sub." + group + "." + std::to_string(n) + "@zt.home.arpa>";
  return "Path: zt.home.arpa!not-for-mail\nFrom: poster@zt.home.arpa (A Poster)\nNewsgroups: " + group + "\nSubject: " + group + " article " +
         std::to_string(n) + "\nDate: Mon, 5 Apr 1993 10:00:00 GMT\nMessage-ID: " + id + "\n\nBody " +
         std::to_string(n) + ".\n";
}

std::string Id(const std::string& group, int n) {
  return "<sub." + group + "." + std::to_string(n) + "@zt.home.arpa>";
}

// A member of the packet, or "" when it has none.
std::string Member(const std::string& qwk, const std::string& name) {
  return RunShell("unzip -p " + ShellQuote(qwk) + " " + name + " 2>/dev/null").Out;
}

std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// The packet of the last round: each round delivers a new one beside the
// earlier ones.
std::string Newest(const RoundTree& t) {
  std::vector<std::string> packets = PacketsIn(t);
  return packets.empty() ? t.Qwk : packets.back();
}

// MultiMail on the packet, the areas changed, its reply packet saved into
// the output directory.
std::string ChangeAreasInMultiMail(const RoundTree& t, int conference, bool add) {
  const Budget budget;
  MultiMailSession mm;
  StartMultiMail(mm, Newest(t), {{"ReplyDir", t.Out}, {"AutoSaveReplies", "Yes"}});
  if (!mm.Error.empty()) return mm.Error;
  MultiMailSteps steps{mm, budget, ""};
  ChangeArea(steps, conference, add);
  QuitMultiMail(steps);
  if (steps.Error.empty() && !fs::exists(t.Out + "/homebbs.rep")) return "MultiMail saved no reply packet";
  return steps.Error;
}

int ConferenceOf(const std::string& qwk, const std::string& group) {
  std::string control = Member(qwk, "CONTROL.DAT");
  std::string line = "\r\n" + group + "\r\n";
  std::size_t at = control.find(line);
  if (at == std::string::npos) return -1;
  std::size_t start = control.rfind("\r\n", at - 1);
  return std::stoi(control.substr(start + 2, at - start - 2));
}
}  // namespace

TEST(RoundSubscriptions, TheReaderDropsAndAddsGroupsAndAsksTheDoor) {
  if (std::string m = InnMissing(); !m.empty()) GTEST_SKIP() << m;
  if (std::string m = MultiMailMissing(); !m.empty()) GTEST_SKIP() << m;
  if (RunShell("command -v unzip").ExitCode != 0) GTEST_SKIP() << "unzip is not installed";
  InnServer server;
  InnOptions options;
  options.Groups = Groups;
  ASSERT_EQ(StartInn(server, options), "");
  std::vector<std::string> first;
  for (const std::string& g : Groups)
    for (int n = 1; n <= 2; ++n) first.push_back(Article(g, n));
  InnLoad load = LoadArticles(server, first);
  ASSERT_EQ(load.Error, "");
  ASSERT_EQ(load.Taken(), static_cast<int>(first.size())) << load.Codes[0];
  RoundTree t(QWKFETCH_BINARY);
  WriteFileBytes(t.Bin + "/HOMEBBS.NNTP", NntpSettingsText(server, "first-fetch = 1000\npacket = qwke\n"));

  ShellResult r = RunRound(t);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_NE(r.Out.find("HOMEBBS.CFG /in /index /qwke\n"), std::string::npos) << r.Out;
  ASSERT_EQ(Member(Newest(t), "TOREADER.EXT"), "AREA 0 aI\r\nAREA 1 aU\r\nAREA 2 aU\r\nAREA 3 aU\r\n");

  // Dropped in MultiMail: the next round takes it off the list before
  // fetching, and its new articles stop; it stays in the packet, without
  // letters, so that it can be added back.
  ASSERT_EQ(ChangeAreasInMultiMail(t, 2, false), "");
  ASSERT_EQ(LoadArticles(server, {Article("comp.graphics", 3), Article("sci.space", 3)}).Error, "");
  r = RunRound(t);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_NE(r.Out.find("qwksync: subscriptions: Unsubscribed from comp.graphics."), std::string::npos) << r.Out << r.Err;
  EXPECT_EQ(ReadFileBytes(t.Bin + "/HOMEBBS.LST"), "sci.space\nrec.autos\n");
  EXPECT_EQ(ReadFileBytes(t.Bin + "/HOMEBBS.DRP"), "comp.graphics\n");
  EXPECT_NE(ReadFileBytes(t.Spool + "/.newsrc").find("comp.graphics"), std::string::npos);
  EXPECT_EQ(PacketMessageIds(Newest(t)), std::vector<std::string>{Id("sci.space", 3)});
  int dropped = ConferenceOf(Newest(t), "comp.graphics");
  ASSERT_EQ(dropped, 3);
  EXPECT_EQ(Member(Newest(t), "TOREADER.EXT"), "AREA 0 aI\r\nAREA 1 aU\r\nAREA 2 aU\r\nAREA 3 U\r\n");

  // Added back: at the end of the list, and what was posted while it was
  // dropped comes now.
  ASSERT_EQ(ChangeAreasInMultiMail(t, dropped, true), "");
  ASSERT_EQ(LoadArticles(server, {Article("comp.graphics", 4)}).Error, "");
  r = RunRound(t);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_EQ(ReadFileBytes(t.Bin + "/HOMEBBS.LST"), "sci.space\nrec.autos\ncomp.graphics\n");
  EXPECT_EQ(ReadFileBytes(t.Bin + "/HOMEBBS.DRP"), "");
  EXPECT_EQ(Sorted(PacketMessageIds(Newest(t))), Sorted({Id("comp.graphics", 3), Id("comp.graphics", 4)}));

  // Asked of the door by a message: the subscription holds for that
  // round's fetch, and the same packet brings the door's letter.
  ReplyMessage ask;
  ask.Conference = 0;
  ask.To = "ZT";
  ask.Subject = "subscriptions";
  ask.Lines = {"SUBSCRIBE misc.test", "UNSUBSCRIBE rec.autos", "LIST comp.*"};
  ASSERT_EQ(WriteReplyPacket(t.Out + "/HOMEBBS.REP", "HOMEBBS", {ask}), "");
  fs::remove(t.Out + "/homebbs.rep");
  r = RunRound(t);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_EQ(ReadFileBytes(t.Bin + "/HOMEBBS.LST"), "sci.space\ncomp.graphics\nmisc.test\n");
  std::vector<UnpackedMessage> messages = PacketMessages(Newest(t));
  auto letter = std::find_if(messages.begin(), messages.end(), [](const UnpackedMessage& m) { return m.From == "ZT"; });
  ASSERT_NE(letter, messages.end()) << r.Out;
  EXPECT_EQ(letter->Conference, 0);
  EXPECT_EQ(letter->To, "John Doe");
  std::vector<std::string> said(letter->Lines.begin(), letter->Lines.end());
  for (const char* line : {"Subscribed to misc.test.", "Unsubscribed from rec.autos.", "1 group matches comp.*:",
                           "  comp.graphics"})
    EXPECT_NE(std::find(said.begin(), said.end(), line), said.end()) << line << " not in the letter";
  EXPECT_FALSE(Member(Newest(t), "PERSONAL.NDX").empty());
  std::vector<std::string> ids = PacketMessageIds(Newest(t));
  EXPECT_EQ(std::count(ids.begin(), ids.end(), Id("misc.test", 1)), 1) << r.Out;
}
