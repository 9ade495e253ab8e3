// Each way TLS fails, said in words: the host, the port and what to do.
// The server is the private INN behind stunnel with certificates of the
// test's own authority; no article is needed.
#include <gtest/gtest.h>

#include <string>

#include "nntp/nntp_connection.h"
#include "support/fetch_fixture.h"
#include "support/inn_server.h"
#include "support/scratch.h"

namespace {

class TlsFailure : public ::testing::Test {
 protected:
  InnServer Server;
  ScratchDir Dir;
  void SetUp() override {
    if (std::string m = InnMissing(); !m.empty()) GTEST_SKIP() << m;
    if (std::string m = StunnelMissing(); !m.empty()) GTEST_SKIP() << m;
    ASSERT_EQ(StartInn(Server), "");
  }
  NntpSettings Settings(int port) const {
    NntpSettings s;
    s.Path = Dir / "HOMEBBS.NNTP";
    s.Server = "127.0.0.1";
    s.Port = port;
    s.Tls = NntpTls::Implicit;
    s.TimeoutSeconds = 10;
    return s;
  }
  static std::string FailureOf(const NntpSettings& s) {
    NntpConnection c;
    try {
      NntpOpen(c, s);
    } catch (const NntpFailure& f) {
      NntpClose(c);
      return f.Reason;
    }
    NntpClose(c);
    return "";
  }
};

TEST_F(TlsFailure, EachReasonNamedWithHostPortAndRemedy) {
  ASSERT_EQ(StartTlsFront(Server, "DNS:localhost"), "");
  const std::string where = "TLS with 127.0.0.1 port " + std::to_string(Server.TlsPort) + ": ";
  NntpSettings trusted = Settings(Server.TlsPort);
  trusted.CaFile = Server.Certificates.CaFile;
  NntpSettings localhost = trusted;
  localhost.Server = "localhost";
  NntpSettings plain_port = Settings(Server.Port);
  plain_port.CaFile = Server.Certificates.CaFile;
  struct Case {
    const char* What;
    NntpSettings Settings;
    std::string Says;  // "" for a connection that works
  } cases[] = {
      {"the certificate's own name", localhost, ""},
      {"an address the certificate does not name", trusted,
       where + "the server's certificate is not accepted for 127.0.0.1: it is for another name"},
      {"the system's authorities only", Settings(Server.TlsPort),
       where + "the server's certificate is not accepted for 127.0.0.1: it comes from an authority this machine does "
               "not trust; give its authority's certificate with ca-file (in " + Dir / "HOMEBBS.NNTP" + ")"},
      {"TLS to a plain-text port", plain_port,
       "TLS with 127.0.0.1 port " + std::to_string(Server.Port) + ": the server does not speak TLS on this port"},
  };
  for (const Case& c : cases) {
    std::string reason = FailureOf(c.Settings);
    if (c.Says.empty()) EXPECT_EQ(reason, "") << c.What;
    else EXPECT_EQ(reason.rfind(c.Says, 0), 0u) << c.What << ": " << reason;
  }
}

// qwkfetch on a day after the certificates ran out (they hold for two
// days): the reason, and exit code 1.
TEST_F(TlsFailure, AnExpiredCertificateEndsTheFetch) {
  if (RunShell("command -v faketime").ExitCode != 0) GTEST_SKIP() << "faketime is not installed";
  ASSERT_EQ(StartTlsFront(Server), "");
  FetchSite site;
  WriteFetchSite(site, {"misc.test"},
                 "server = 127.0.0.1\nport = " + std::to_string(Server.TlsPort) + "\nca-file = " +
                     Server.Certificates.CaFile + "\n");
  // (An ASan build's qwkfetch takes faketime's preload after its runtime.)
  ShellResult r =
      RunQwkfetch(site, "ASAN_OPTIONS=$ASAN_OPTIONS:verify_asan_link_order=0 faketime -f +5d");
  EXPECT_EQ(r.ExitCode, 1) << r.Out << r.Err;
  EXPECT_NE(r.Err.find("qwkfetch: TLS with 127.0.0.1 port " + std::to_string(Server.TlsPort) +
                       ": the server's certificate is not accepted for 127.0.0.1: it has expired"),
            std::string::npos)
      << r.Err;
  EXPECT_EQ(r.Out.rfind("fetching failed: TLS with 127.0.0.1", 0), 0u) << r.Out;
}

}  // namespace
