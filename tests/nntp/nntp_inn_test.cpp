// The client against a real news server (a private INN on 127.0.0.1) and a
// real TLS server in front of it (stunnel): articles in a pipelined window
// byte for byte, posting, AUTHINFO, and TLS verified or refused.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>

#include "base/run_end.h"
#include "nntp/nntp_connection.h"
#include "nntp/nntp_settings.h"
#include "support/corpus.h"
#include "support/inn_server.h"
#include "support/scratch.h"

namespace {

std::string FailureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const NntpFailure& f) {
    return f.Reason;
  }
  return "";
}

std::string BodyOf(const std::string& article) {
  std::size_t blank = article.find("\n\n");
  return blank == std::string::npos ? "" : article.substr(blank + 2);
}

class NntpInnTest : public ::testing::Test {
 protected:
  InnServer server;
  ScratchDir dir;
  std::vector<std::string> articles;

  // Here, not in Start: a skip in a helper would only end the helper.
  void SetUp() override {
    if (std::string missing = InnMissing(); !missing.empty()) GTEST_SKIP() << missing;
    if (std::string missing = CorpusMissing(); !missing.empty()) GTEST_SKIP() << missing;
  }
  void Start(const InnOptions& options = {}) {
    std::vector<std::string> files = CorpusArticleFiles();
    ASSERT_EQ(StartInn(server, options), "");
    for (std::size_t i = 0; i < 40; ++i)
      articles.push_back(ReaddressedArticle(ReadFileBytes(files[i * 50]), "misc.test",
                                            "<inn" + std::to_string(i) + "@" + InnDomain + ">"));
    InnLoad load = LoadArticles(server, articles);
    ASSERT_EQ(load.Error, "");
    ASSERT_EQ(load.Taken(), 40);
  }
  NntpSettings Settings(int port, NntpTls tls) {
    NntpSettings s;
    s.Path = dir / "HOMEBBS.NNTP";
    s.Server = "127.0.0.1";
    s.Port = port;
    s.Tls = tls;
    s.TimeoutSeconds = 10;
    return s;
  }
  NntpSettings WithPassword(NntpSettings s, const std::string& password) {
    s.User = "reader";
    s.PasswordFile = dir / "password";
    WriteFileBytes(s.PasswordFile, password + "\n");
    ::chmod(s.PasswordFile.c_str(), 0600);
    return s;
  }
  // GROUP answered in the open connection: it is usable.
  void ExpectReads(NntpConnection& c) {
    NntpReply r = NntpCommand(c, "GROUP misc.test");
    EXPECT_EQ(r.Code, 211) << r.Text;
    EXPECT_EQ(r.Text.substr(0, 14), "211 40 1 40 mi");
  }
};

TEST_F(NntpInnTest, FetchesInAWindowAndPostsOnce) {
  Start();
  NntpConnection c;
  NntpOpen(c, Settings(server.Port, NntpTls::Off));
  EXPECT_TRUE(NntpHasCapability(c, "OVER"));
  ExpectReads(c);
  std::string block;
  EXPECT_EQ(NntpCommand(c, "OVER 1-40").Code, 224);
  NntpReadBlock(c, block);
  EXPECT_EQ(std::count(block.begin(), block.end(), '\n'), 40);
  // A window of commands kept full until every article is read.
  int sent = 0, read = 0;
  while (read < 40) {
    while (sent < 40 && sent - read < NntpPipelineWindow) NntpSend(c, "ARTICLE " + std::to_string(++sent));
    NntpFlush(c);
    NntpReply r = NntpReadReply(c);
    ASSERT_EQ(r.Code, 220) << r.Text;
    NntpReadBlock(c, block);
    EXPECT_EQ(BodyOf(block), BodyOf(articles[static_cast<std::size_t>(read)])) << read;
    ++read;
  }
  EXPECT_EQ(NntpCommand(c, "ARTICLE 41").Code, 423);

  std::string post = "From: poster@zt.home.arpa\nNewsgroups: misc.test\nSubject: once\n"
                     "Message-ID: <posted-once@zt.home.arpa>\n\n.a dot first\nend\n";
  for (int expected : {240, 441}) {
    ASSERT_EQ(NntpCommand(c, "POST").Code, 340);
    NntpSendBlock(c, post);
    EXPECT_EQ(NntpReadReply(c).Code, expected);
  }
  ASSERT_EQ(NntpCommand(c, "ARTICLE <posted-once@zt.home.arpa>").Code, 220);
  NntpReadBlock(c, block);
  EXPECT_EQ(BodyOf(block), ".a dot first\nend\n");
  NntpClose(c);
}

TEST_F(NntpInnTest, AuthenticatesWithTheRightPasswordOnly) {
  Start();
  ASSERT_EQ(RequireAuthinfo(server, "reader", "right-horse-battery"), "");
  NntpConnection c;
  NntpSettings plain = Settings(server.Port, NntpTls::Off);
  NntpOpen(c, WithPassword(plain, "right-horse-battery"));
  EXPECT_TRUE(c.Authenticated);
  ExpectReads(c);
  NntpClose(c);

  std::string reason = FailureOf([&] { NntpOpen(c, WithPassword(plain, "wrong-horse")); });
  EXPECT_NE(reason.find("did not accept user reader"), std::string::npos) << reason;
  EXPECT_EQ(reason.find("wrong-horse"), std::string::npos) << reason;
  NntpClose(c);

  // Without a user, the server's 480 names what is missing.
  NntpOpen(c, plain);
  reason = FailureOf([&] { NntpCommand(c, "GROUP misc.test"); });
  EXPECT_NE(reason.find("names no user"), std::string::npos) << reason;
  NntpClose(c);
}

TEST_F(NntpInnTest, RefusesAPasswordFileOthersCanRead) {
  Start();
  WriteFileBytes(dir / "password", "right-horse-battery\n");
  ::chmod((dir / "password").c_str(), 0644);
  WriteFileBytes(dir / "HOMEBBS.NNTP", "server = 127.0.0.1\ntls = off\nport = " + std::to_string(server.Port) +
                                           "\nuser = reader\npassword-file = password\n");
  RunEndMessage.clear();
  EXPECT_THROW(ReadNntpSettings(dir / "HOMEBBS.NNTP"), RunEnded);
  EXPECT_NE(RunEndMessage.find("password file " + dir / "password" + " has mode 0644"), std::string::npos)
      << RunEndMessage;
}

TEST_F(NntpInnTest, TlsThroughStunnelIsVerified) {
  if (std::string missing = StunnelMissing(); !missing.empty()) GTEST_SKIP() << missing;
  Start();
  ASSERT_EQ(StartTlsFront(server), "");
  NntpSettings s = Settings(server.TlsPort, NntpTls::Implicit);
  s.CaFile = server.Certificates.CaFile;
  NntpConnection c;
  NntpOpen(c, s);
  EXPECT_NE(c.Tls, nullptr);
  ExpectReads(c);
  NntpClose(c);

  s.Server = "localhost";  // the certificate's name, not only its address
  NntpOpen(c, s);
  ExpectReads(c);
  NntpClose(c);

  NntpSettings system_store = Settings(server.TlsPort, NntpTls::Implicit);
  std::string reason = FailureOf([&] { NntpOpen(c, system_store); });
  EXPECT_NE(reason.find("certificate is not accepted for 127.0.0.1"), std::string::npos) << reason;
  NntpClose(c);

  // Implicit TLS to the plain port: refused, never read as plain text.
  NntpSettings to_plain = Settings(server.Port, NntpTls::Implicit);
  to_plain.CaFile = server.Certificates.CaFile;
  EXPECT_NE(FailureOf([&] { NntpOpen(c, to_plain); }).find("TLS"), std::string::npos);
  NntpClose(c);
}

TEST_F(NntpInnTest, TlsRefusesACertificateForAnotherName) {
  if (std::string missing = StunnelMissing(); !missing.empty()) GTEST_SKIP() << missing;
  Start();
  ASSERT_EQ(StartTlsFront(server, "DNS:news.other.invalid"), "");
  NntpConnection c;
  for (const char* host : {"127.0.0.1", "localhost"}) {
    NntpSettings s = Settings(server.TlsPort, NntpTls::Implicit);
    s.Server = host;
    s.CaFile = server.Certificates.CaFile;
    std::string reason = FailureOf([&] { NntpOpen(c, s); });
    EXPECT_NE(reason.find(std::string("certificate is not accepted for ") + host), std::string::npos) << reason;
    EXPECT_NE(reason.find("it is for another name"), std::string::npos) << reason;
    NntpClose(c);
  }
}

TEST_F(NntpInnTest, StartTlsWithTheServersOwnTlsAndAuthinfoInside) {
  InnOptions options;
  options.StartTls = true;
  Start(options);
  ASSERT_EQ(RequireAuthinfo(server, "reader", "inside-tls"), "");
  NntpSettings s = WithPassword(Settings(server.Port, NntpTls::StartTls), "inside-tls");
  s.CaFile = server.Certificates.CaFile;
  NntpConnection c;
  NntpOpen(c, s);
  EXPECT_NE(c.Tls, nullptr);
  EXPECT_TRUE(c.Authenticated);
  EXPECT_FALSE(NntpHasCapability(c, "STARTTLS"));  // the list asked for again inside TLS
  ExpectReads(c);
  NntpClose(c);
}

TEST_F(NntpInnTest, StartTlsRefusedByTheServerIsAFailure) {
  Start();  // nnrpd without a certificate answers STARTTLS with 580
  NntpConnection c;
  std::string reason = FailureOf([&] { NntpOpen(c, Settings(server.Port, NntpTls::StartTls)); });
  EXPECT_NE(reason.find("refused STARTTLS"), std::string::npos) << reason;
  NntpClose(c);
}

}  // namespace
