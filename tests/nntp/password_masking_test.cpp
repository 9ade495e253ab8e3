// The password never shows, wherever a server quotes it: the masking of a
// text by the password's mark, and the messages of a connection and of
// qwkfetch after a server that answers with the password in its words.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

#include "nntp/nntp_connection.h"
#include "nntp/nntp_secret.h"
#include "support/fake_nntp_server.h"
#include "support/fetch_fixture.h"
#include "support/loopback_nntp.h"
#include "support/scratch.h"

namespace {

const std::string Password = "s3cret-Pw";

bool HasPassword(const std::string& text) { return text.find(Password) != std::string::npos; }

// A server that takes reader's login with the password and then answers
// every other line by answer(line), until QUIT.
void ServeAfterLogin(FakeSession& s, const std::function<void(const std::string&)>& answer) {
  FakeSend(s, "200 ready\r\n");
  for (;;) {
    std::size_t before = s.Received.size();
    std::string line = FakeReadLine(s);
    if (s.Received.size() == before) return;
    if (line == "CAPABILITIES")
      FakeSend(s, "101 list\r\nVERSION 2\r\nREADER\r\nOVER\r\nAUTHINFO USER\r\n.\r\n");
    else if (line == "AUTHINFO USER reader")
      FakeSend(s, "381 password please\r\n");
    else if (line == "AUTHINFO PASS " + Password)
      FakeSend(s, "281 welcome\r\n");
    else if (line == "QUIT")
      return FakeSend(s, "205 bye\r\n");
    else
      answer(line);
  }
}

// qwkfetch of misc.test from the server, logged in with the password.
ShellResult FetchWithLogin(FakeNntpServer& server) {
  FetchSite site;
  WriteFetchSite(site, {"misc.test"}, PlainSettings(server.Port, "user = reader\npassword-file = password\n"));
  WriteFileBytes(site.Dir / "password", Password + "\n");
  ::chmod((site.Dir / "password").c_str(), 0600);
  ShellResult r = RunQwkfetch(site, "HOME=" + site.Dir.Path);
  FakeServerJoin(server);
  return r;
}

}  // namespace

TEST(PasswordMasking, MasksEveryPlaceThatHoldsTheSecret) {
  struct Case {
    std::string Secret, Text, Masked;
  } cases[] = {
      {"s3cret-Pw", "481 s3cret-Pw is wrong", "481 *** is wrong"},
      {"s3cret-Pw", "s3cret-Pw", "***"},
      {"s3cret-Pw", "at the end s3cret-Pw", "at the end ***"},
      {"s3cret-Pw", "s3cret-Pws3cret-Pw and s3cret-Pw", "****** and ***"},
      {"s3cret-Pw", "almost s3cret-pw, s3cret-P", "almost s3cret-pw, s3cret-P"},
      {"s3cret-Pw", "short", "short"},
      {"aa", "aaaaa", "******a"},  // overlapping places: from the left, never twice over one byte
      {std::string("p\x01\xff", 3), std::string("x p\x01\xff y", 7), "x *** y"},
      {"", "nothing to mask", "nothing to mask"},
  };
  for (const Case& c : cases) {
    NntpSecretMark mark = NntpMarkOf(c.Secret);
    EXPECT_EQ(NntpMasked(c.Text, mark), c.Masked) << c.Text;
    // A new mark (another random base) masks the same.
    EXPECT_EQ(NntpMasked(c.Text, NntpMarkOf(c.Secret)), c.Masked) << c.Text;
  }
}

// Once the password went out, any later answer quoting it reaches a message
// masked, also where the quote would be cut short: it is masked first.
TEST(PasswordMasking, LaterAnswersOfTheConnectionAreQuotedMasked) {
  ScratchDir dir;
  WriteFileBytes(dir / "password", Password + "\n");
  ::chmod((dir / "password").c_str(), 0600);
  FakeNntpServer server;
  StartFakeServer(server, [](FakeSession& s) {
    FakeSend(s, "200 ready\r\n");
    if (FakeReadLine(s) == "CAPABILITIES") FakeSend(s, "101 list\r\nVERSION 2\r\nREADER\r\nAUTHINFO USER\r\n.\r\n");
    if (FakeReadLine(s) == "AUTHINFO USER reader") FakeSend(s, "381 password please\r\n");
    if (FakeReadLine(s) == "AUTHINFO PASS " + Password) FakeSend(s, "281 welcome\r\n");
    if (FakeReadLine(s) == "CAPABILITIES") FakeSend(s, "101 list\r\nVERSION 2\r\nREADER\r\n.\r\n");
    FakeReadLine(s);
    FakeSend(s, "502 " + std::string(70, 'x') + " " + Password + "\r\n");
    FakeReadLine(s);
    FakeSend(s, "205 bye\r\n");
  });
  NntpSettings settings = LoopbackNntpSettings(server.Port, 5);
  settings.User = "reader";
  settings.PasswordFile = dir / "password";
  NntpConnection c;
  NntpOpen(c, settings);
  NntpReply r = NntpCommand(c, "GROUP misc.test");
  EXPECT_TRUE(HasPassword(r.Text));  // the answer itself is as the server sent it
  std::string quoted = NntpQuoted(c, r.Text);
  EXPECT_FALSE(HasPassword(quoted)) << quoted;
  EXPECT_NE(quoted.find("***"), std::string::npos) << quoted;
  EXPECT_EQ(NntpQuoted(c, r.Text, 1000), "502 " + std::string(70, 'x') + " ***");
  for (std::size_t cut = 70; cut < 90; ++cut)
    EXPECT_EQ(NntpQuoted(c, r.Text, cut).find("s3c"), std::string::npos) << cut;
  NntpClose(c);
}

// qwkfetch after a server that quotes the password in its answer to
// whatever is asked once the login was taken: the message names the
// answer with the password masked.
TEST(PasswordMasking, QwkfetchShowsTheServersAnswerMasked) {
  FakeNntpServer server;
  StartFakeServer(server, [](FakeSession& s) {
    ServeAfterLogin(s, [&](const std::string&) {
      FakeSend(s, "502 no access for reader with password " + Password + " here\r\n");
    });
  });
  ShellResult r = FetchWithLogin(server);
  EXPECT_NE(r.ExitCode, 0);
  EXPECT_FALSE(HasPassword(r.Out + r.Err)) << r.Out << r.Err;
  EXPECT_NE(r.Err.find("no access for reader with password *** here"), std::string::npos) << r.Err;
}

// An article's own header is a server's text too: a Message-ID that is not
// one, and that quotes the password, is named masked.
TEST(PasswordMasking, QwkfetchNamesAnArticlesHeaderMasked) {
  const std::string id = "<" + Password + ">";  // no "@": not a Message-ID
  FakeNntpServer server;
  StartFakeServer(server, [&](FakeSession& s) {
    ServeAfterLogin(s, [&](const std::string& line) {
      if (line == "GROUP misc.test")
        FakeSend(s, "211 1 1 1 misc.test\r\n");
      else if (line.rfind("OVER", 0) == 0)
        FakeSend(s, "224 overview\r\n1\tHello\tA <a@example.net>\tTue, 20 Apr 1993 10:00:00 GMT\t" + id +
                        "\t\t40\t1\r\n.\r\n");
      else if (line == "ARTICLE 1")
        FakeSend(s, "220 1 " + id + "\r\nFrom: A <a@example.net>\r\nNewsgroups: misc.test\r\nSubject: Hello\r\n"
                    "Date: Tue, 20 Apr 1993 10:00:00 GMT\r\nMessage-ID: " + id + "\r\n\r\nbody\r\n.\r\n");
      else
        FakeSend(s, "500 what\r\n");
    });
  });
  ShellResult r = FetchWithLogin(server);
  EXPECT_FALSE(HasPassword(r.Out + r.Err)) << r.Out << r.Err;
  EXPECT_NE(r.Err.find("has a Message-ID that is not one (<***>)"), std::string::npos) << r.Err;
}
