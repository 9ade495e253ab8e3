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

}  // namespace
