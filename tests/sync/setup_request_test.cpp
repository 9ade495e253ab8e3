// The command line of qwksync --init, and the files it writes for a user:
// examples/ is what it writes for "jane", byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/scratch.h"
#include "sync/setup_files.h"
#include "sync/setup_request.h"

namespace {

TEST(SetupRequest, OptionsStandAnywhere) {
  struct Case {
    std::vector<std::string> Args;
    std::string Name, Host, User, From;
    int Port;
    bool Tls, Loopback;
    std::size_t Groups;
  } cases[] = {
      {{"--init", "home", "nntps://news.example.net", "sci.space"}, "HOME", "news.example.net", "", "", 563, true,
       false, 1},
      {{"home", "nntp://127.0.0.1:1190/", "a.b", "c.d", "--init", "--user", "jane"}, "HOME", "127.0.0.1", "jane", "",
       1190, false, true, 2},
      {{"--from=j@example.org", "--init", "x", "nntp://localhost", "a.b"}, "X", "localhost", "", "j@example.org", 119,
       false, true, 1},
      {{"--init", "v6", "nntp://[::1]:2000", "a.b"}, "V6", "::1", "", "", 2000, false, true, 1},
      {{"--init", "s", "nntp://news.example.net", "a.b"}, "S", "news.example.net", "", "", 119, false, false, 1},
  };
  for (const Case& c : cases) {
    std::string why;
    SetupRequest r = ReadSetupRequest(c.Args, why);
    std::string shown = c.Args[1] + " " + c.Args[2];
    EXPECT_EQ(why, "") << shown;
    EXPECT_EQ(r.Name, c.Name) << shown;
    EXPECT_EQ(r.Server.Host, c.Host) << shown;
    EXPECT_EQ(r.Server.Port, c.Port) << shown;
    EXPECT_EQ(r.Server.Tls, c.Tls) << shown;
    EXPECT_EQ(r.Server.Loopback, c.Loopback) << shown;
    EXPECT_EQ(r.User, c.User) << shown;
    EXPECT_EQ(r.From, c.From) << shown;
    EXPECT_EQ(r.Groups.size(), c.Groups) << shown;
  }
}

TEST(SetupRequest, EachMistakeIsNamed) {
  struct Case {
    std::vector<std::string> Args;
    std::string Why;
  } cases[] = {
      {{"--init", "--", "-odd", "nntps://h", "a.b"}, "the name '-odd'"},
      {{"--init", "home", "nntps://h"}, "needs a name, the news server and at least one group"},
      {{"--init", "toolongname", "nntps://h", "a.b"}, "1 to 8 letters"},
      {{"--init", "a.b", "nntps://h", "a.b"}, "1 to 8 letters"},
      {{"--init", "home", "news.example.net", "a.b"}, "must be an nntps://host[:port]"},
      {{"--init", "home", "nntps://", "a.b"}, "names no host"},
      {{"--init", "home", "nntps://h:0", "a.b"}, "from 1 to 65535"},
      {{"--init", "home", "nntps://h:http", "a.b"}, "from 1 to 65535"},
      {{"--init", "home", "nntp://[::1", "a.b"}, "does not close"},
      {{"--init", "home", "nntps://h", "a b"}, "not a newsgroup name"},
      {{"--init", "home", "nntps://h", "a.b", "--user"}, "--user needs a value"},
      {{"--init", "home", "nntps://h", "a.b", "--from", "jane"}, "wants an e-mail address"},
      {{"--init", "home", "nntps://h", "a.b", "-v"}, "unknown option '-v'"},
      // Each value is a line of a file: no line break may ride in on one.
      {{"--init", "home", "nntps://h\nport = 1", "a.b"}, "names no host"},
      {{"--init", "home", "nntps://h", "a.b\nc.d"}, "not a newsgroup name"},
      {{"--init", "home", "nntps://h", "a.b", "--from", "j@x\n/tmp/"}, "wants an e-mail address"},
      {{"--init", "home", "nntps://h", "a.b", "--from", "Jane <j@x>"}, "wants an e-mail address"},
      {{"--init", "home", "nntps://h", "a.b", "--user", "j\npassword-file = /x"}, "--user wants your account's name"},
      {{"--init", "home", "nntps://h", "a.b", "--user", std::string(256, 'j')}, "at most 255 characters"},
  };
  for (const Case& c : cases) {
    std::string why;
    ReadSetupRequest(c.Args, why);
    EXPECT_NE(why.find(c.Why), std::string::npos) << c.Args[1] << " " << c.Args[2] << ": " << why;
  }
}

TEST(SetupRequest, LoopbackOnlyByAddressOrLocalhost) {
  for (const char* host : {"127.0.0.1", "127.1.2.3", "localhost", "LocalHost", "::1"}) {
    std::string why;
    EXPECT_TRUE(ReadNewsServerUrl("nntp://" + std::string(host[0] == ':' ? "[::1]" : host), why).Loopback) << host;
  }
  for (const char* host : {"127.0.0.1.example.net", "localhost.example.net", "128.0.0.1", "news"}) {
    std::string why;
    EXPECT_FALSE(ReadNewsServerUrl(std::string("nntp://") + host, why).Loopback) << host;
  }
}

TEST(SetupFiles, TheExamplesAreWhatInitWritesForJane) {
  std::string why;
  SetupRequest request = ReadSetupRequest(
      {"--init", "homebbs", "nntps://news.example.net", "comp.os.linux.misc", "rec.arts.books", "sci.space",
       "--user", "jane", "--from", "jane@example.org"},
      why);
  ASSERT_EQ(why, "");
  SetupPaths paths = SetupPathsFor(request.Name, "/home/jane/.config/zt", "/home/jane/.local/share/zt", "/home/jane");
  SetupFacts facts{"Jane Reader", "/usr/bin/qwkzip", request.From};
  std::vector<SetupFile> files = SetupFilesFor(request, paths, facts);
  ASSERT_EQ(files.size(), 4u);
  for (const SetupFile& file : files) {
    std::string name = file.Path.substr(file.Path.rfind('/') + 1);
    EXPECT_EQ(file.Text, ReadFileBytes(ZT_SOURCE_DIR "/examples/" + name)) << name;
  }
  std::vector<std::string> taken = SetupTakenPaths(request, paths, files);
  EXPECT_NE(std::find(taken.begin(), taken.end(), "/home/jane/.config/zt/HOMEBBS.password"), taken.end());
  EXPECT_NE(std::find(taken.begin(), taken.end(), "/home/jane/.local/share/zt/HOMEBBS/"), taken.end());
}

TEST(SetupFiles, PlainTextOnlyToALoopbackServerAndNoPasswordLinesWithoutAUser) {
  for (const auto& [url, tls] : std::vector<std::pair<std::string, std::string>>{
           {"nntp://127.0.0.1:1190", "tls = off\n"}, {"nntp://news.example.net", "tls = starttls\n"},
           {"nntps://news.example.net:1563", "tls = implicit\n"}}) {
    std::string why;
    SetupRequest request = ReadSetupRequest({"--init", "x", url, "a.b"}, why);
    ASSERT_EQ(why, "");
    std::vector<SetupFile> files = SetupFilesFor(request, SetupPathsFor("X", "/c", "/d", "/h"), {"N", "/q", "a@b"});
    EXPECT_NE(files[2].Text.find(tls), std::string::npos) << url << "\n" << files[2].Text;
    EXPECT_EQ(files[2].Text.find("password-file"), std::string::npos) << url;
    EXPECT_EQ(files[2].Text.find("\nuser"), std::string::npos) << url;
  }
}

}  // namespace
