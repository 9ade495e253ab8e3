// The client against a server in the test process, for what a real server
// does not do on request: pipelining seen from the server's side, blocks cut
// at every byte, garbage, stalls, closes in the middle, a 480 at any command.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <thread>

#include "nntp/nntp_connection.h"
#include "support/fake_nntp_server.h"
#include "support/loopback_nntp.h"
#include "support/scratch.h"

namespace {

using namespace std::chrono_literals;

// The greeting and the answer to CAPABILITIES, as every session starts;
// more lines for the list may be given (CR LF each).
void Greet(FakeSession& s, const std::string& more = "") {
  FakeSend(s, "200 fake server ready\r\n");
  if (FakeReadLine(s) == "CAPABILITIES")
    FakeSend(s, "101 Capability list:\r\nVERSION 2\r\nREADER\r\nover\r\nPOST\r\n" + more + ".\r\n");
}

NntpSettings PlainTo(int port) {
  return LoopbackNntpSettings(port, 1);
}

// The reason the action failed with; "" when it did not.
std::string FailureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const NntpFailure& f) {
    return f.Reason;
  }
  return "";
}

class NntpConnectionTest : public ::testing::Test {
 protected:
  FakeNntpServer server;
  NntpConnection c;
  ScratchDir dir;
  std::string password_file = dir / "password";

  void SetUp() override {
    WriteFileBytes(password_file, "s3cret-Pw\nsecond line\n");
    ::chmod(password_file.c_str(), 0600);
  }
  void TearDown() override {
    NntpClose(c);
    FakeServerJoin(server);
  }
  NntpSettings WithUser(int port) {
    NntpSettings s = PlainTo(port);
    s.User = "reader";
    s.PasswordFile = password_file;
    return s;
  }
  // The server's session once the client let go.
  const std::vector<std::string>& Received() {
    NntpClose(c);
    FakeServerJoin(server);
    return server.Session.Received;
  }
};

TEST_F(NntpConnectionTest, PipelinesCommandsAndReadsBlocksCutAnywhere) {
  StartFakeServer(server, [](FakeSession& s) {
    Greet(s);
    // All three arrive before any answer: the client did not wait.
    for (int i = 0; i < 3; ++i) FakeReadLine(s);
    FakeSend(s, "220 1 <a@x> article\r\nSubject: one\r\n\r\n..leading dot\r\n...\r\nbare lf\n\r\n.\r\n");
    FakeSend(s, "423 no such article\r\n");
    std::string third = "220 3 <c@x> article\r\nSubject: three\r\n\r\nline with \r inside\r\n.x\r\n.\r\n";
    for (char ch : third) {
      FakeSend(s, std::string_view(&ch, 1));
      std::this_thread::sleep_for(200us);
    }
    FakeReadLine(s);
    FakeSend(s, "205 bye\r\n");
  });
  NntpOpen(c, PlainTo(server.Port));
  EXPECT_TRUE(NntpHasCapability(c, "OVER"));
  EXPECT_TRUE(NntpHasCapability(c, "reader"));
  EXPECT_FALSE(NntpHasCapability(c, "STARTTLS"));
  EXPECT_TRUE(c.PostingAllowed);
  for (const char* command : {"ARTICLE 1", "ARTICLE 2", "ARTICLE 3"}) NntpSend(c, command);
  NntpFlush(c);
  std::string block;
  NntpReply r = NntpReadReply(c);
  EXPECT_EQ(r.Code, 220);
  EXPECT_EQ(r.Text, "220 1 <a@x> article");
  NntpReadBlock(c, block);
  EXPECT_EQ(block, "Subject: one\n\n.leading dot\n..\nbare lf\n\n");
  r = NntpReadReply(c);
  EXPECT_EQ(r.Code, 423);
  r = NntpReadReply(c);
  EXPECT_EQ(r.Code, 220);
  NntpReadBlock(c, block);
  EXPECT_EQ(block, "Subject: three\n\nline with \r inside\nx\n");
  EXPECT_EQ(Received(), (std::vector<std::string>{"CAPABILITIES", "ARTICLE 1", "ARTICLE 2", "ARTICLE 3", "QUIT"}));
}

TEST_F(NntpConnectionTest, SendsABlockDotStuffedWithCrLf) {
  std::vector<std::string> block;
  StartFakeServer(server, [&block](FakeSession& s) {
    Greet(s);
    if (FakeReadLine(s) != "POST") return;
    FakeSend(s, "340 send it\r\n");
    block = FakeReadBlock(s);
    FakeSend(s, "240 posted\r\n");
    FakeReadLine(s);
    FakeSend(s, "205 bye\r\n");
  });
  NntpOpen(c, PlainTo(server.Port));
  EXPECT_EQ(NntpCommand(c, "POST").Code, 340);
  NntpSendBlock(c, "Subject: s\n\n.starts with a dot\n.\nlast line without end");
  EXPECT_EQ(NntpReadReply(c).Code, 240);
  EXPECT_EQ(Received().back(), "QUIT");
  EXPECT_EQ(block, (std::vector<std::string>{"Subject: s", "", "..starts with a dot", "..", "last line without end"}));
  EXPECT_EQ(server.Session.BareLineFeeds, 0);
}

TEST_F(NntpConnectionTest, EndsCleanlyOnGarbageStallsAndCloses) {
  struct Case {
    const char* name;
    std::function<void(FakeSession&)> script;
    std::size_t max_block;
    std::string reason;  // a part of the failure's reason
  };
  auto after_group = [](std::string answer, bool stall) {
    return [answer, stall](FakeSession& s) {
      Greet(s);
      FakeReadLine(s);
      FakeSend(s, answer);
      if (stall) std::this_thread::sleep_for(2500ms);
    };
  };
  // A byte every 300 ms: each read within the timeout of a second, the
  // whole reply not.
  auto trickle = [](std::string answer) {
    return [answer](FakeSession& s) {
      Greet(s);
      FakeReadLine(s);
      for (char ch : answer) {
        FakeSend(s, std::string(1, ch));
        std::this_thread::sleep_for(300ms);
      }
    };
  };
  const Case cases[] = {
      {"trickled status line", trickle("211 1 1 1 misc.test\r\n"), 0, "in the time allowed (a status line 1 second"},
      {"trickled block", trickle("220 1 <a@x>\r\nPath: x\r\n\r\nbody\r\n.\r\n"), 0, "in the time allowed"},
      {"garbage greeting", [](FakeSession& s) { FakeSend(s, "SSH-2.0-OpenSSH_9.2\r\n"); }, 0,
       "not an NNTP reply: \"SSH-2.0-OpenSSH_9.2\""},
      {"refused", [](FakeSession& s) { FakeSend(s, "502 you may not\r\n"); }, 0,
       "refused the connection: 502 you may not"},
      {"silent", [](FakeSession&) { std::this_thread::sleep_for(2500ms); }, 0, "did not answer within 1 second"},
      {"garbage reply", after_group("HTTP/1.1 400 Bad Request\r\n", false), 0, "not an NNTP reply"},
      {"code without blank", after_group("2110 1 1 1 g\r\n", false), 0, "not an NNTP reply"},
      {"endless line", after_group("211 " + std::string(70000, 'x'), false), 0, "status line of more than 4096 bytes"},
      {"line just over the bound", after_group("211 " + std::string(4093, 'x') + "\r\n", false), 0,
       "status line of more than 4096 bytes"},
      {"stall in a block", after_group("220 1 <a@x>\r\nPath: x\r\n\r\nbody", true), 0,
       "did not answer within 1 second"},
      {"close in a block", after_group("220 1 <a@x>\r\nPath: x\r\n\r\nhalf a li", false), 0,
       "the server closed the connection"},
      {"close before the reply", after_group("", false), 0, "the server closed the connection"},
      {"block over the bound", after_group("220 1 <a@x>\r\n" + std::string(600, 'y') + "\r\n" + std::string(600, 'z') + "\r\n.\r\n", false),
       1000, "more than 1000 bytes"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FakeNntpServer fake;
    StartFakeServer(fake, k.script);
    NntpConnection conn;
    std::string reason = FailureOf([&] {
      NntpOpen(conn, PlainTo(fake.Port));
      if (k.max_block) conn.MaxBlock = k.max_block;
      NntpReply r = NntpCommand(conn, "ARTICLE 1");
      std::string block;
      NntpReadBlock(conn, block);
      (void)r;
    });
    EXPECT_NE(reason.find(k.reason), std::string::npos) << reason;
    EXPECT_TRUE(conn.Broken);
    // Once broken, every call fails at once and the close is quiet.
    EXPECT_NE(FailureOf([&] { NntpCommand(conn, "GROUP g"); }).find("lost earlier"), std::string::npos);
    NntpClose(conn);
    EXPECT_EQ(conn.Socket, -1);
    FakeServerJoin(fake);
  }
}

// A block over the caller's bound is read to its end and dropped: the reply
// after it is read in step.
TEST_F(NntpConnectionTest, DropsABlockOverItsBoundAndStaysInStep) {
  const std::string big = "Path: x\r\n\r\n" + std::string(3000, 'y') + "\r\n..dotted\r\n";
  StartFakeServer(server, [&](FakeSession& s) {
    Greet(s);
    FakeReadLine(s);
    FakeReadLine(s);
    FakeSend(s, "220 1 <a@x>\r\n" + big + ".\r\n220 2 <b@x>\r\nPath: x\r\n\r\nsmall\r\n.\r\n");
    FakeReadLine(s);
    FakeSend(s, "205 bye\r\n");
  });
  NntpOpen(c, PlainTo(server.Port));
  NntpSend(c, "ARTICLE 1");
  NntpSend(c, "ARTICLE 2");
  std::string block = "left from before";
  EXPECT_EQ(NntpReadReply(c).Code, 220);
  EXPECT_EQ(NntpReadBlockUpTo(c, block, 1000), 8u + 1u + 3001u + 8u);  // LF line ends, unstuffed
  EXPECT_EQ(block, "");
  EXPECT_EQ(NntpReadReply(c).Text, "220 2 <b@x>");
  EXPECT_EQ(NntpReadBlockUpTo(c, block, 1000), 15u);
  EXPECT_EQ(block, "Path: x\n\nsmall\n");
  EXPECT_FALSE(c.Broken);
  NntpClose(c);
  FakeServerJoin(server);
  EXPECT_EQ(Received().back(), "QUIT");
}

TEST_F(NntpConnectionTest, AuthenticatesOnA480AndSendsTheCommandAgain) {
  StartFakeServer(server, [](FakeSession& s) {
    Greet(s);
    FakeReadLine(s);
    FakeSend(s, "480 authentication required\r\n");
    if (FakeReadLine(s) == "AUTHINFO USER reader") FakeSend(s, "381 password please\r\n");
    if (FakeReadLine(s) == "AUTHINFO PASS s3cret-Pw") FakeSend(s, "281 welcome\r\n");
    if (FakeReadLine(s) == "GROUP misc.test") FakeSend(s, "211 3 1 3 misc.test\r\n");
    FakeReadLine(s);
    FakeSend(s, "205 bye\r\n");
  });
  NntpOpen(c, WithUser(server.Port));  // no AUTHINFO in its list: not yet
  EXPECT_FALSE(c.Authenticated);
  NntpReply r = NntpCommand(c, "GROUP misc.test");
  EXPECT_EQ(r.Text, "211 3 1 3 misc.test");
  EXPECT_TRUE(c.Authenticated);
  EXPECT_EQ(Received(), (std::vector<std::string>{"CAPABILITIES", "GROUP misc.test", "AUTHINFO USER reader",
                                                  "AUTHINFO PASS s3cret-Pw", "GROUP misc.test", "QUIT"}));
}

TEST_F(NntpConnectionTest, AnswersA480InAPipelineBySendingEveryCommandAgain) {
  StartFakeServer(server, [](FakeSession& s) {
    Greet(s);
    for (int i = 0; i < 3; ++i) FakeReadLine(s);
    FakeSend(s, "480 auth\r\n480 auth\r\n480 auth\r\n");
    FakeReadLine(s);
    FakeSend(s, "381 more\r\n");
    FakeReadLine(s);
    FakeSend(s, "281 ok\r\n");
    for (int i = 0; i < 3; ++i) FakeReadLine(s);
    FakeSend(s, "220 1 <a@x>\r\nbody 1\r\n.\r\n423 gone\r\n220 3 <c@x>\r\nbody 3\r\n.\r\n");
    FakeReadLine(s);
    FakeSend(s, "205 bye\r\n");
  });
  NntpOpen(c, WithUser(server.Port));
  for (const char* command : {"ARTICLE 1", "ARTICLE 2", "ARTICLE 3"}) NntpSend(c, command);
  std::string block;
  EXPECT_EQ(NntpReadReply(c).Code, 220);
  NntpReadBlock(c, block);
  EXPECT_EQ(block, "body 1\n");
  EXPECT_EQ(NntpReadReply(c).Code, 423);
  EXPECT_EQ(NntpReadReply(c).Code, 220);
  NntpReadBlock(c, block);
  EXPECT_EQ(block, "body 3\n");
  std::vector<std::string> seen = Received();
  ASSERT_EQ(seen.size(), 10u);
  EXPECT_EQ(std::vector<std::string>(seen.begin() + 6, seen.begin() + 9),
            (std::vector<std::string>{"ARTICLE 1", "ARTICLE 2", "ARTICLE 3"}));
}

TEST_F(NntpConnectionTest, RefusesWhatAuthenticationCannotMend) {
  struct Case {
    const char* name;
    bool user;
    std::string answers;  // to the commands after CAPABILITIES
    std::string reason;
  };
  const Case cases[] = {
      {"no user set", false, "480 who are you\r\n", "asks for authentication (480) and test.NNTP names no user"},
      {"480 beside other replies", true, "480 auth\r\n423 gone\r\n", "in the middle of pipelined commands"},
      {"480 again after 281", true, "480 auth\r\n480 auth\r\n381 more\r\n281 ok\r\n480 auth\r\n480 auth\r\n",
       "again after accepting it"},
      {"wrong password", true, "480 auth\r\n480 auth\r\n381 more\r\n481 s3cret-Pw is wrong\r\n",
       "did not accept user reader (481 *** is wrong)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FakeNntpServer fake;
    StartFakeServer(fake, [&k](FakeSession& s) {
      Greet(s);
      FakeReadLine(s);
      FakeReadLine(s);
      FakeSend(s, k.answers);
      while (!FakeReadLine(s).empty()) {
      }
    });
    NntpConnection conn;
    std::string reason = FailureOf([&] {
      NntpOpen(conn, k.user ? WithUser(fake.Port) : PlainTo(fake.Port));
      NntpSend(conn, "ARTICLE 1");
      NntpSend(conn, "ARTICLE 2");
      NntpReadReply(conn);
    });
    EXPECT_NE(reason.find(k.reason), std::string::npos) << reason;
    EXPECT_EQ(reason.find("s3cret"), std::string::npos) << reason;
    NntpClose(conn);
    FakeServerJoin(fake);
  }
}

TEST_F(NntpConnectionTest, NeverSendsThePasswordInPlainTextAway) {
  std::string address = NonLoopbackAddress();
  if (address.empty()) GTEST_SKIP() << "this machine has no address but loopback";
  StartFakeServer(server, [](FakeSession& s) {
    Greet(s, "AUTHINFO USER\r\n");
    while (!FakeReadLine(s).empty()) {
    }
  }, true);
  NntpSettings s = WithUser(server.Port);
  s.Server = address;
  std::string reason = FailureOf([&] { NntpOpen(c, s); });
  EXPECT_NE(reason.find("not sent in plain text to " + address), std::string::npos) << reason;
  for (const std::string& line : Received()) EXPECT_EQ(line.find("AUTHINFO"), std::string::npos) << line;
}

TEST_F(NntpConnectionTest, AFailedStartTlsEndsTheConnection) {
  StartFakeServer(server, [](FakeSession& s) {
    Greet(s);
    if (FakeReadLine(s) == "STARTTLS") FakeSend(s, "580 no TLS here\r\n");
    while (!FakeReadLine(s).empty()) {
    }
  });
  NntpSettings s = WithUser(server.Port);
  s.Tls = NntpTls::StartTls;
  std::string reason = FailureOf([&] { NntpOpen(c, s); });
  EXPECT_NE(reason.find("refused STARTTLS (580 no TLS here)"), std::string::npos) << reason;
  EXPECT_EQ(Received(), (std::vector<std::string>{"CAPABILITIES", "STARTTLS"}));
}

TEST_F(NntpConnectionTest, ImplicitTlsDoesNotFallBackToPlainText) {
  StartFakeServer(server, [](FakeSession& s) {
    FakeSend(s, "200 plain server\r\n");
    std::this_thread::sleep_for(300ms);
  });
  NntpSettings s = WithUser(server.Port);
  s.Tls = NntpTls::Implicit;
  std::string reason = FailureOf([&] { NntpOpen(c, s); });
  EXPECT_NE(reason.find("TLS"), std::string::npos) << reason;
  for (const std::string& line : Received()) EXPECT_EQ(line.find("AUTHINFO"), std::string::npos) << line;
}

TEST_F(NntpConnectionTest, SendsTheServerNameInTheHandshakeButNoAddress) {
  for (const char* host : {"localhost", "127.0.0.1"}) {
    SCOPED_TRACE(host);
    FakeNntpServer fake;
    std::string hello;
    StartFakeServer(fake, [&hello](FakeSession& s) {
      // The client's first bytes, its TLS ClientHello; no answer.
      FakeReadLine(s);
      hello = s.Buffer;
      for (const std::string& line : s.Received) hello += line;
    });
    NntpSettings s = PlainTo(fake.Port);
    s.Server = host;
    s.Tls = NntpTls::Implicit;
    s.TimeoutSeconds = 1;
    NntpConnection conn;
    EXPECT_NE(FailureOf([&] { NntpOpen(conn, s); }), "");
    NntpClose(conn);
    FakeServerJoin(fake);
    ASSERT_FALSE(hello.empty());
    EXPECT_EQ(hello.find(host) != std::string::npos, std::string(host) == "localhost");
  }
}

TEST_F(NntpConnectionTest, KeepsThePipelineWithinItsWindow) {
  StartFakeServer(server, [](FakeSession& s) {
    Greet(s);
    while (!FakeReadLine(s).empty()) {
    }
  });
  NntpOpen(c, PlainTo(server.Port));
  for (int i = 0; i < NntpPipelineWindow; ++i) NntpSend(c, "STAT " + std::to_string(i + 1));
  std::string reason = FailureOf([&] { NntpSend(c, "STAT 99"); });
  EXPECT_NE(reason.find("more than " + std::to_string(NntpPipelineWindow) + " commands sent"), std::string::npos)
      << reason;
}

TEST_F(NntpConnectionTest, AsksForReadingOnlyWhereTheServerSwitchesModes) {
  struct Case {
    const char* name;
    std::string capabilities;  // the answer to CAPABILITIES
    std::vector<std::string> commands;
    bool posting;
  };
  const Case cases[] = {
      {"a reader", "101 list\r\nVERSION 2\r\nREADER\r\n.\r\n", {"CAPABILITIES", "QUIT"}, true},
      {"mode switching", "101 list\r\nVERSION 2\r\nMODE-READER\r\n.\r\n",
       {"CAPABILITIES", "MODE READER", "CAPABILITIES", "QUIT"}, false},
      {"no capabilities", "500 what?\r\n", {"CAPABILITIES", "MODE READER", "QUIT"}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FakeNntpServer fake;
    StartFakeServer(fake, [&k](FakeSession& s) {
      FakeSend(s, "200 transit\r\n");
      for (std::string line = FakeReadLine(s); !line.empty(); line = FakeReadLine(s)) {
        if (line == "CAPABILITIES")
          FakeSend(s, s.Received.size() == 1 ? k.capabilities : "101 list\r\nVERSION 2\r\nREADER\r\n.\r\n");
        else if (line == "MODE READER")
          FakeSend(s, "201 reading, no posting\r\n");
        else
          FakeSend(s, "205 bye\r\n");
      }
    });
    NntpConnection conn;
    NntpOpen(conn, PlainTo(fake.Port));
    EXPECT_EQ(conn.PostingAllowed, k.posting);
    NntpClose(conn);
    FakeServerJoin(fake);
    EXPECT_EQ(fake.Session.Received, k.commands);
  }
}

TEST_F(NntpConnectionTest, RefusesACommandWithALineBreak) {
  StartFakeServer(server, [](FakeSession& s) {
    Greet(s);
    while (!FakeReadLine(s).empty()) {
    }
  });
  NntpOpen(c, PlainTo(server.Port));
  std::string reason = FailureOf([&] { NntpSend(c, "GROUP a\r\nPOST"); });
  EXPECT_NE(reason.find("holds a line break"), std::string::npos) << reason;
  EXPECT_EQ(Received(), (std::vector<std::string>{"CAPABILITIES"}));
}

}  // namespace
