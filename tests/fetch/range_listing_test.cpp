// The listing of a range on servers that know more or fewer ways of
// listing: each falls back in order, the Message-IDs come out the same in
// overview shape, a refused way is not asked again, and a server that
// lists nothing leaves every number to be asked for.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "fetch/group_fault.h"
#include "fetch/range_listing.h"
#include "support/fake_nntp_server.h"
#include "support/loopback_nntp.h"

namespace {

// Articles 3, 5 and 9 of the range 1-10.
const std::vector<std::pair<long, std::string>> Articles = {{3, "<c@x>"}, {5, "<e@x>"}, {9, "<i@x>"}};

// A server that knows the verbs named and answers the others 500.
void Serve(FakeSession& s, const std::set<std::string>& known, bool hdr_capability) {
  FakeSend(s, "200 fake\r\n");
  for (std::string line = FakeReadLine(s); !line.empty(); line = FakeReadLine(s)) {
    std::string verb = line.substr(0, line.find(' '));
    if (verb == "CAPABILITIES") {
      FakeSend(s, std::string("101 list\r\nVERSION 2\r\nREADER\r\n") + (hdr_capability ? "HDR\r\n" : "") + ".\r\n");
    } else if (verb == "QUIT") {
      FakeSend(s, "205 bye\r\n");
      return;
    } else if (!known.count(verb)) {
      FakeSend(s, "500 what?\r\n");
    } else if (verb == "OVER" || verb == "XOVER") {
      std::string reply = "224 overview\r\n";
      for (const auto& [n, id] : Articles) reply += std::to_string(n) + "\tsubject\tfrom\tdate\t" + id + "\t\t100\t5\r\n";
      FakeSend(s, reply + ".\r\n");
    } else if (verb == "HDR" || verb == "XHDR") {
      std::string reply = verb == "HDR" ? "225 headers\r\n" : "221 headers\r\n";
      for (const auto& [n, id] : Articles) reply += std::to_string(n) + " " + id + "\r\n";
      FakeSend(s, reply + ".\r\n");
    } else if (verb == "STAT") {
      long n = std::stol(line.substr(5));
      std::string reply = "423 no such article\r\n";
      for (const auto& [m, id] : Articles)
        if (m == n) reply = "223 " + std::to_string(n) + " " + id + "\r\n";
      FakeSend(s, reply);
    }
  }
}

// (number, Message-ID) of each line of an overview-shaped block.
std::vector<std::pair<long, std::string>> Read(const std::string& block) {
  std::vector<std::pair<long, std::string>> out;
  for (std::size_t at = 0; at < block.size();) {
    std::size_t end = block.find('\n', at);
    std::string line = block.substr(at, end - at);
    at = end + 1;
    std::vector<std::string> fields;
    std::size_t f = 0;
    for (std::size_t tab; (tab = line.find('\t', f)) != std::string::npos; f = tab + 1) fields.push_back(line.substr(f, tab - f));
    fields.push_back(line.substr(f));
    out.emplace_back(std::stol(fields[0]), fields.size() > 4 ? fields[4] : "");
  }
  return out;
}

}  // namespace

TEST(RangeListing, FallsBackInOrderAndListsTheSameMessageIds) {
  struct Case {
    const char* name;
    std::set<std::string> known;
    bool hdr_capability;
    ListingVerb used;
    std::vector<std::string> first_commands;  // the listing commands of the first range
  };
  const std::vector<Case> cases = {
      {"HDR offered", {"HDR", "OVER"}, true, ListingVerb::HdrFirst, {"HDR Message-ID 1-10"}},
      {"HDR offered but refused", {"OVER"}, true, ListingVerb::Over, {"HDR Message-ID 1-10", "OVER 1-10"}},
      {"OVER", {"OVER", "HDR"}, false, ListingVerb::Over, {"OVER 1-10"}},
      {"XOVER only", {"XOVER"}, false, ListingVerb::Xover, {"OVER 1-10", "XOVER 1-10"}},
      {"HDR unlisted", {"HDR"}, false, ListingVerb::Hdr, {"OVER 1-10", "XOVER 1-10", "HDR Message-ID 1-10"}},
      {"XHDR only", {"XHDR"}, false, ListingVerb::Xhdr,
       {"OVER 1-10", "XOVER 1-10", "HDR Message-ID 1-10", "XHDR Message-ID 1-10"}},
      {"STAT only", {"STAT"}, false, ListingVerb::Stat,
       {"OVER 1-10", "XOVER 1-10", "HDR Message-ID 1-10", "XHDR Message-ID 1-10", "STAT 1"}},
  };
  for (const Case& k : cases) {
    FakeNntpServer server;
    StartFakeServer(server, [&](FakeSession& s) { Serve(s, k.known, k.hdr_capability); });
    NntpSettings settings = LoopbackNntpSettings(server.Port, 2);
    NntpConnection c;
    NntpOpen(c, settings);
    ListingVerb verb = ListingVerb::HdrFirst;
    std::string block;
    ASSERT_EQ(ListRange(c, verb, 1, 10, block), 224) << k.name;
    EXPECT_EQ(verb, k.used) << k.name;
    EXPECT_EQ(Read(block), Articles) << k.name;
    const std::size_t first = server.Session.Received.size();
    // The second range asks the way found at once, and only it.
    ASSERT_EQ(ListRange(c, verb, 1, 10, block), 224) << k.name;
    EXPECT_EQ(Read(block), Articles) << k.name;
    NntpClose(c);
    FakeServerJoin(server);
    std::vector<std::string> got = server.Session.Received;
    std::vector<std::string> listing(got.begin() + 1, got.begin() + 1 + static_cast<long>(k.first_commands.size()));
    EXPECT_EQ(listing, k.first_commands) << k.name;
    EXPECT_EQ(got[first], k.first_commands.back()) << k.name;
  }
}

TEST(RangeListing, AServerThatListsNothingLeavesEveryNumberToAsk) {
  FakeNntpServer server;
  StartFakeServer(server, [&](FakeSession& s) { Serve(s, {}, false); });
  NntpSettings settings = LoopbackNntpSettings(server.Port, 2);
  NntpConnection c;
  NntpOpen(c, settings);
  ListingVerb verb = ListingVerb::Over;
  std::string block;
  EXPECT_EQ(ListRange(c, verb, 1, 10, block), 0);
  EXPECT_EQ(verb, ListingVerb::None);
  // The pipeline of STATs was read out: the connection is still in step.
  EXPECT_FALSE(c.Broken);
  EXPECT_TRUE(c.Pending.empty());
  NntpClose(c);
  FakeServerJoin(server);
  EXPECT_EQ(server.Session.Received.back(), "QUIT");
}

// An answer that is neither the listing, nor "nothing there", nor a refusal
// (a block of another command's shape, a failure code) ends the listing.
TEST(RangeListing, AnAnswerOfAnotherShapeIsAFailure) {
  struct Case {
    ListingVerb verb;
    std::string answer;
    std::string reason;
    bool out_of_step;  // a block or more replies may follow
  };
  const std::vector<Case> cases = {
      {ListingVerb::Hdr, "224 overview follows\r\n.\r\n", "HDR: 224 overview follows", true},
      {ListingVerb::Xhdr, "412 no group selected\r\n", "XHDR: 412 no group selected", false},
      {ListingVerb::Over, "225 headers\r\n.\r\n", "OVER: 225 headers", true},
      {ListingVerb::Stat, "223 1 <a@x>\r\n412 no group\r\n", "STAT 2: 412 no group", true},
      {ListingVerb::Stat, "223 2 <b@x>\r\n", "the server answered STAT 1 with \"223 2 <b@x>\"", true},
      {ListingVerb::Hdr, "225 headers\r\n1 <a@x>\r\nfrom <b@x>\r\n.\r\n",
       "HDR: a line \"from <b@x>\" is not a number and a value", false},
      {ListingVerb::Xhdr, "221 headers\r\n0 <a@x>\r\n.\r\n", "XHDR: a line \"0 <a@x>\" is not a number and a value",
       false},
  };
  for (const Case& k : cases) {
    FakeNntpServer server;
    StartFakeServer(server, [&](FakeSession& s) {
      FakeSend(s, "200 fake\r\n");
      if (FakeReadLine(s) == "CAPABILITIES") FakeSend(s, "101 list\r\nVERSION 2\r\nREADER\r\n.\r\n");
      FakeReadLine(s);
      FakeSend(s, k.answer);
      while (!FakeReadLine(s).empty()) {
      }
    });
    NntpSettings settings = LoopbackNntpSettings(server.Port, 2);
    NntpConnection c;
    NntpOpen(c, settings);
    ListingVerb verb = k.verb;
    std::string block, reason;
    bool out_of_step = false;
    try {
      ListRange(c, verb, 1, 2, block);
    } catch (const GroupFault& f) {
      reason = f.Reason;
      out_of_step = f.OutOfStep;
    }
    EXPECT_EQ(reason, k.reason);
    EXPECT_EQ(out_of_step, k.out_of_step) << k.reason;
    c.Broken = true;  // replies may be due: no QUIT
    NntpClose(c);
    FakeServerJoin(server);
  }
}
