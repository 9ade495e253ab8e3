// qwkfetch with its network failing at each of its calls in turn: the name
// lookup, the connect, every send and every receive of a clean run against
// the private INN, plain and through TLS, once as a single failure and
// (plain) once as a server that is gone from then on. Each run ends with exit code 1 and a message naming
// the server; what it stored is kept and marked, nothing is marked that it
// did not store, and the next run without faults brings the rest, so that
// the spool ends with every article exactly once.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "os/fault_seam.h"
#include "support/fetch_in_process.h"
#include "support/inn_fetch_test.h"
#include "support/net_sweep.h"

namespace {

class FetchNetFaults : public InnFetchTest {
 protected:
  void Load() {
    Start({"misc.test", "sci.space"});
    std::vector<std::string> articles = CorpusArticles("misc.test", "net-m", 1, 5);
    for (const std::string& a : CorpusArticles("sci.space", "net-s", 1, 4)) articles.push_back(a);
    InnFetchTest::Load(articles);
  }
  // The sweep over a clean run's calls with the settings given; lasting:
  // also with every call of the kind failing from the aimed one on.
  void Sweep(const std::string& settings, bool lasting_too);
  const std::string server = "127.0.0.1";
};

void FetchNetFaults::Sweep(const std::string& settings, bool lasting_too) {
  // The calls of a clean run, as the seam counts them.
  std::vector<OsCallRecord> calls;
  {
    FetchSite clean;
    WriteFetchSite(clean, {"misc.test", "sci.space"}, settings);
    InProcessFetch r = FetchInProcess(clean);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    ExpectSpoolHolds(clean, AllLoaded());
    calls = NetCallsOf(r.Calls, server);
  }
  ASSERT_GE(calls.size(), 6u) << "a lookup, a connect and the commands and answers of two groups";

  std::map<OsOp, long> seen;
  for (std::size_t at = 0; at < calls.size(); ++at) {
    const OsCallRecord& call = calls[at];
    const long nth = ++seen[call.Op];
    for (bool lasting : {false, true}) {
      if (lasting && !lasting_too) continue;
      SCOPED_TRACE(std::string(OsOpVerb(call.Op)) + " #" + std::to_string(nth) + " (call " + std::to_string(at + 1) +
                   " of " + std::to_string(calls.size()) + (lasting ? "), and every one after it" : ")"));
      FetchSite site;
      WriteFetchSite(site, {"misc.test", "sci.space"}, settings);
      InProcessFetch faulted = FetchInProcess(site, {{call.Op, false, server, nth, lasting, NetSweepErrnoOf(call.Op)}});
      // How often a receive finds nothing yet, to be waited for, is the
      // line's: a run may make fewer calls than the traced one.
      std::vector<OsCallRecord> made = NetCallsOf(faulted.Calls, server);
      std::size_t hit = made.size();
      for (std::size_t i = 0, n = 0; i < made.size() && hit == made.size(); ++i)
        if (made[i].Op == call.Op && ++n == static_cast<std::size_t>(nth)) hit = i;
      if (hit == made.size()) {
        EXPECT_EQ(faulted.ExitCode, 0) << faulted.Err;
      } else if (faulted.ExitCode == 0) {
        // Only QUIT may fail unnoticed: it goes out last, after every
        // article came, and its answer is not awaited.
        EXPECT_TRUE(hit + 1 == made.size() && call.Op == OsOp::Send) << faulted.Out;
        ExpectSpoolHolds(site, AllLoaded());
      } else {
        EXPECT_EQ(faulted.ExitCode, 1) << faulted.Out << faulted.Err;
        EXPECT_NE(faulted.Err.find("cannot " + std::string(OsOpVerb(call.Op)) + " " + server), std::string::npos)
            << faulted.Err;
      }
      SpoolContents kept = ReadFetchSpool(site.Spool);
      EXPECT_EQ(kept.Fault, "");
      for (const auto& [id, n] : IdCounts(kept)) EXPECT_EQ(n, 1) << id;

      InProcessFetch rest = FetchInProcess(site);
      EXPECT_EQ(rest.ExitCode, 0) << rest.Err;
      // A stored article not marked would come again; one marked and not
      // stored would never come.
      ExpectSpoolHolds(site, AllLoaded());
    }
  }
}

TEST_F(FetchNetFaults, EachCallFailingKeepsWhatCameAndTheNextRunBringsTheRest) {
  Load();
  Sweep(PlainSettings(Server.Port, "first-fetch = 1000\n"), true);
}

// The same through TLS (stunnel in front of INN): OpenSSL's reads and
// writes are the seam's sends and receives too. Single failures only: a
// TLS connection costs a tenth of a second here.
TEST_F(FetchNetFaults, OverTlsToo) {
  Load();
  ASSERT_EQ(StartTlsFront(Server), "");
  Sweep("server = 127.0.0.1\nport = " + std::to_string(Server.TlsPort) + "\nca-file = " + Server.Certificates.CaFile +
        "\ntimeout = 20\nfirst-fetch = 1000\n", false);
}

}  // namespace
