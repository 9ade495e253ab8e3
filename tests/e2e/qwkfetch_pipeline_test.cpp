// qwkfetch waits no round trip a group: against a server that answers a
// stretch of commands only once all of it has come, the GROUPs of every
// group go out at once, then GROUP and listing of every group, then the
// articles of every group in one stream, each GROUP behind the articles
// before. A client that waited for an answer in the middle of a stretch
// would stall the server's read (and the test would see a short stretch).
// A cross-post listed in two groups is asked for once.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/fake_nntp_server.h"
#include "support/fetch_fixture.h"

namespace {

const std::vector<std::string> Groups = {"a.one", "a.two", "a.three"};

// Article 1 of a.two is a cross-post of a.one's first.
std::string IdOf(const std::string& group, int n) {
  return "<" + std::to_string(n) + "." + (group == "a.two" && n == 1 ? "a.one" : group) + "@fake.test>";
}

// Answers each of the lines in order, as a server with two articles a
// group would; selected is the group selected.
void Answer(FakeSession& s, const std::vector<std::string>& lines, std::string& selected) {
  std::string out;
  for (const std::string& line : lines) {
    const std::string verb = line.substr(0, line.find(' '));
    const std::string arg = line.substr(line.rfind(' ') + 1);
    if (verb == "GROUP") {
      selected = arg;
      out += "211 2 1 2 " + arg + "\r\n";
    } else if (verb == "HDR") {
      out += "225 headers follow\r\n1 " + IdOf(selected, 1) + "\r\n2 " + IdOf(selected, 2) + "\r\n.\r\n";
    } else if (verb == "ARTICLE") {
      const int n = std::stoi(arg);
      out += "220 " + arg + " " + IdOf(selected, n) + "\r\nFrom: a@b.example\r\nNewsgroups: " + selected +
             "\r\nSubject: s\r\nMessage-ID: " + IdOf(selected, n) + "\r\n\r\nbody\r\n.\r\n";
    } else {
      out += "500 what?\r\n";
    }
  }
  FakeSend(s, out);
}

TEST(QwkfetchPipeline, EachStretchOfCommandsGoesOutWholeBeforeAnyAnswer) {
  const std::vector<std::vector<std::string>> stretches = {
      {"GROUP a.one", "GROUP a.two", "GROUP a.three"},
      {"GROUP a.one", "HDR Message-ID 1-2", "GROUP a.two", "HDR Message-ID 1-2", "GROUP a.three",
       "HDR Message-ID 1-2"},
      {"GROUP a.one", "ARTICLE 1", "ARTICLE 2", "GROUP a.two", "ARTICLE 2", "GROUP a.three", "ARTICLE 1",
       "ARTICLE 2"},
  };
  FakeNntpServer server;
  StartFakeServer(server, [&](FakeSession& s) {
    FakeSend(s, "200 fake ready\r\n");
    if (FakeReadLine(s) != "CAPABILITIES") return;
    FakeSend(s, "101 capabilities\r\nVERSION 2\r\nREADER\r\nHDR\r\n.\r\n");
    std::string selected;
    for (const std::vector<std::string>& stretch : stretches) {
      std::vector<std::string> lines;
      for (std::size_t i = 0; i < stretch.size(); ++i) lines.push_back(FakeReadLine(s));
      Answer(s, lines, selected);
    }
    while (!FakeReadLine(s).empty()) {
    }
  });
  FetchSite site;
  WriteFetchSite(site, Groups, PlainSettings(server.Port, "first-fetch = 10\n"));
  ShellResult r = RunQwkfetch(site);
  FakeServerJoin(server);
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Out, "Fetched 5 articles from 3 groups: a.one 2, a.two 1, a.three 2\n") << r.Err;
  std::vector<std::string> expected = {"CAPABILITIES"};
  for (const std::vector<std::string>& stretch : stretches) expected.insert(expected.end(), stretch.begin(), stretch.end());
  expected.push_back("QUIT");
  EXPECT_EQ(server.Session.Received, expected);
  std::map<std::string, int> once;
  for (const std::string& g : Groups)
    for (int n = 1; n <= 2; ++n) once[IdOf(g, n)] = 1;
  EXPECT_EQ(IdCounts(ReadFetchSpool(site.Spool)), once);
  EXPECT_EQ(ReadFileBytes(site.Spool + "/.newsrc"), "a.one: 1-2\na.two: 1-2\na.three: 1-2\n");
}

// What a reactive server with count articles in each group received from
// a fetch of the groups; HDR lists every number asked.
std::vector<std::string> CommandsOfAFetch(const std::vector<std::string>& groups, long count, const std::string& settings,
                                          ShellResult& r) {
  FakeNntpServer server;
  StartFakeServer(server, [&](FakeSession& s) {
    FakeSend(s, "200 fake ready\r\n");
    std::string selected;
    for (std::string line = FakeReadLine(s); !line.empty(); line = FakeReadLine(s)) {
      const std::string verb = line.substr(0, line.find(' '));
      if (verb == "CAPABILITIES") {
        FakeSend(s, "101 capabilities\r\nVERSION 2\r\nREADER\r\nHDR\r\n.\r\n");
      } else if (verb == "GROUP") {
        selected = line.substr(6);
        FakeSend(s, "211 " + std::to_string(count) + (count ? " 1 " : " 0 ") + std::to_string(count) + " " + selected +
                        "\r\n");
      } else if (verb == "HDR") {
        std::string out = "225 headers follow\r\n";
        for (long n = 1; n <= count; ++n) out += std::to_string(n) + " <" + std::to_string(n) + "." + selected + "@f>\r\n";
        FakeSend(s, out + ".\r\n");
      } else if (verb == "ARTICLE") {
        const std::string id = "<" + line.substr(8) + "." + selected + "@f>";
        FakeSend(s, "220 " + line.substr(8) + " " + id + "\r\nFrom: a@b.example\r\nMessage-ID: " + id +
                        "\r\n\r\nbody\r\n.\r\n");
      } else if (verb == "QUIT") {
        return;
      } else {
        FakeSend(s, "500 what?\r\n");
      }
    }
  });
  FetchSite site;
  WriteFetchSite(site, groups, PlainSettings(server.Port, settings));
  r = RunQwkfetch(site);
  FakeServerJoin(server);
  return server.Session.Received;
}

// The commands of a fetch that plans the stretches of groups in turn, an
// article a group (first-fetch and max-per-group apart).
std::vector<std::string> PlannedInStretches(const std::vector<std::vector<std::string>>& stretches, long count) {
  std::vector<std::string> commands = {"CAPABILITIES"};
  const std::string listing = "HDR Message-ID 1-" + std::to_string(count);
  for (const std::vector<std::string>& groups : stretches) {
    for (const std::string& g : groups) commands.push_back("GROUP " + g);
    for (const std::string& g : groups) commands.insert(commands.end(), {"GROUP " + g, listing});
    for (const std::string& g : groups) commands.insert(commands.end(), {"GROUP " + g, "ARTICLE 1"});
  }
  commands.push_back("QUIT");
  return commands;
}

// The groups planned at once are bounded: 100 GROUPs at a time, and
// listings that span 20,000 numbers together; the groups past a bound
// are planned next, on the same connection.
TEST(QwkfetchPipeline, TheGroupsPlannedAtOnceAreBounded) {
  std::vector<std::string> many;
  for (int i = 1; i <= 101; ++i) many.push_back("e." + std::to_string(i));
  ShellResult r;
  std::vector<std::string> received = CommandsOfAFetch(many, 1, "", r);
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(received, PlannedInStretches({{many.begin(), many.end() - 1}, {many.back()}}, 1));

  // Five groups of 5,000 articles, one article each fetched: four listings
  // make 20,000 numbers, the fifth group waits for the next plan.
  const std::vector<std::string> five = {"f.1", "f.2", "f.3", "f.4", "f.5"};
  received = CommandsOfAFetch(five, 5000, "first-fetch = 5000\nmax-per-group = 1\n", r);
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Out, "Fetched 5 articles from 5 groups: f.1 1, f.2 1, f.3 1, f.4 1, f.5 1\n");
  std::vector<std::string> expected = PlannedInStretches({{"f.1", "f.2", "f.3", "f.4"}, {"f.5"}}, 5000);
  // The fifth group was asked for its numbers with the first four.
  expected.insert(expected.begin() + 5, "GROUP f.5");
  EXPECT_EQ(received, expected);
}

}  // namespace
