// qwkfetch's summary line says what happened: a failed fetch is never
// summed up as one that found nothing new.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fetch/fetch_run.h"
#include "support/background_process.h"
#include "support/fetch_fixture.h"

namespace {

TEST(FetchSummary, CountsThenTheFailure) {
  struct Case {
    std::vector<GroupTally> Tally;
    std::string Failure, Line;
  } cases[] = {
      {{{"a.b", 10, false}, {"c.d", 0, true}}, "", "Fetched 10 articles from 2 groups: a.b 10, c.d missing"},
      {{{"a.b", 0, false}}, "", "Fetched 0 articles from 1 group: a.b 0"},
      {{{"a.b", 0, false}}, "cannot connect to n:119: connection refused", "fetching failed: cannot connect to n:119: connection refused"},
      {{{"a.b", 1, false}, {"c.d", 0, false}}, "the server closed the connection",
       "Fetched 1 article from 2 groups: a.b 1, c.d 0; then fetching failed: the server closed the connection"},
  };
  for (const Case& c : cases) EXPECT_EQ(FetchSummary(c.Tally, c.Failure), c.Line);
}

TEST(FetchSummary, AServerNotThereIsAFailedFetch) {
  FetchSite site;
  int port = FreeLoopbackPort();  // nothing listens on it
  WriteFetchSite(site, {"misc.test"}, PlainSettings(port));
  ShellResult r = RunQwkfetch(site);
  EXPECT_EQ(r.ExitCode, 1) << r.Err;
  EXPECT_EQ(r.Out.rfind("fetching failed: cannot connect to 127.0.0.1:" + std::to_string(port) + ": connection refused", 0), 0u)
      << r.Out;
  EXPECT_EQ(r.Out.find("Fetched"), std::string::npos) << r.Out;
}

}  // namespace
