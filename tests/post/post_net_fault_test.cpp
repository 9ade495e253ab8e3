// qwkpost with its network failing at each of its calls in turn (the
// lookup, the connect, every send and every receive of a clean run), once
// and for good: every reply file is then either posted once and gone, or
// still queued, the run says which server failed it, and the next run
// without faults leaves each article on the server exactly once.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "base/run_end.h"
#include "os/fault_seam.h"
#include "post/post_run.h"
#include "support/net_sweep.h"
#include "support/post_news_server.h"
#include "support/post_site.h"
#include "support/run_state_reset.h"
#include "support/scratch.h"
#include "support/stream_capture.h"
#include "support/wait_for.h"

namespace {

struct Reply {
  std::string File;  // in the news directory
  std::string Id;
};

const std::vector<Reply> Replies = {
    {"1.art", "<net-fault-1@zt.home.arpa>"}, {"2.art", "<net-fault-2@zt.home.arpa>"}, {"3.art", "<net-fault-3@zt.home.arpa>"}};

void QueueReplies(const PostSite& site) {
  for (const Reply& r : Replies)
    WriteFileBytes(site.News + "/" + r.File, PostSiteArticle("reply " + r.File, "Message-ID: " + r.Id + "\n"));
}

struct PostOutcome {
  PostTally Tally;
  std::string Out, Err;
  std::vector<OsCallRecord> Calls;
};

// qwkpost CONFIG in the test process, the faults in place for the run.
PostOutcome PostInProcess(const PostSite& site, const std::vector<OsFault>& faults = {}) {
  ResetRunState();
  ClearOsFaults();
  for (const OsFault& f : faults) AddOsFault(f);
  PostOutcome outcome;
  TraceOsCalls(&outcome.Calls);
  StreamCapture capture;
  try {
    std::string error;
    PostPlan plan = PlanForConfig(site.Config, error);
    if (error.empty()) outcome.Tally = PostReplies(plan);
    else outcome.Err = error;
  } catch (const RunEnded& end) {
    outcome.Err = end.Unshown + RunEndMessage;
    outcome.Tally.Failed = -1;
  }
  capture.End();
  TraceOsCalls(nullptr);
  ClearOsFaults();
  outcome.Out = capture.Out;
  outcome.Err = capture.Err + outcome.Err;
  return outcome;
}

// Ends the server's wait for a further connection, then its thread.
void StopServer(FakeNntpServer& server) {
  ::shutdown(server.Listener, SHUT_RDWR);
  FakeServerJoin(server);
}

}  // namespace

TEST(PostNetFaults, EachCallFailingLeavesEveryReplyPostedOnceOrQueued) {
  std::vector<OsCallRecord> calls;
  {
    FakeNntpServer server;
    PostServerLog log;
    StartPostServer(server, {}, log, 1);
    PostSite site(server.Port);
    QueueReplies(site);
    PostOutcome clean = PostInProcess(site);
    FakeServerJoin(server);
    ASSERT_EQ(clean.Tally.Posted, 3) << clean.Out << clean.Err;
    calls = NetCallsOf(clean.Calls);
  }
  ASSERT_GE(calls.size(), 5u) << "a lookup, a connect, the STATs, the POSTs and their answers";

  std::map<OsOp, long> seen;
  for (std::size_t at = 0; at < calls.size(); ++at) {
    const OsCallRecord& call = calls[at];
    const long nth = ++seen[call.Op];
    for (bool lasting : {false, true}) {
      SCOPED_TRACE(std::string(OsOpVerb(call.Op)) + " #" + std::to_string(nth) + " (call " + std::to_string(at + 1) +
                   " of " + std::to_string(calls.size()) + (lasting ? "), and every one after it" : ")"));
      FakeNntpServer server;
      PostServerLog log;
      StartPostServer(server, {}, log, 4);
      PostSite site(server.Port);
      QueueReplies(site);
      PostOutcome faulted = PostInProcess(site, {{call.Op, false, "127.0.0.1", nth, lasting, NetSweepErrnoOf(call.Op)}});
      // The server done with what the run sent before it let go.
      EXPECT_TRUE(WaitFor([&] { return server.Session.Socket < 0; }, 10000));
      int queued = 0;
      for (const Reply& r : Replies) {
        int copies = log.Copies.count(r.Id) ? log.Copies.at(r.Id) : 0;
        bool gone = !PathExists(site.News + "/" + r.File);
        // Posted and gone, or still queued (the server may hold it: the
        // answer to it was lost, and the next run asks before it posts).
        EXPECT_TRUE(gone ? copies == 1 : copies <= 1) << r.File << (gone ? " gone" : " queued") << ", " << copies
                                                      << " on the server\n" << faulted.Out << faulted.Err;
        queued += !gone;
      }
      EXPECT_EQ(faulted.Tally.Failed, queued) << faulted.Out << faulted.Err;
      if (queued > 0) {
        EXPECT_NE(faulted.Err.find("cannot " + std::string(OsOpVerb(call.Op)) + " 127.0.0.1"), std::string::npos)
            << faulted.Err;
      }

      PostOutcome rest = PostInProcess(site);
      EXPECT_EQ(rest.Tally.Failed, 0) << rest.Out << rest.Err;
      StopServer(server);
      for (const Reply& r : Replies) {
        EXPECT_FALSE(PathExists(site.News + "/" + r.File)) << r.File;
        EXPECT_EQ(log.Copies.count(r.Id) ? log.Copies.at(r.Id) : 0, 1) << r.Id;
      }
    }
  }
}
