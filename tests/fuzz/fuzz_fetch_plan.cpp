// The fetch planned ahead (group_plan.h) and its stream of articles
// (article_stream.h) on arbitrary answers to three groups: the first byte
// says whether CAPABILITIES listed HDR. It ends in a GroupFault naming one
// of the groups, or in plans whose wanted numbers lie ascending in the
// range listed, none of them marked done, never in a crash or a wait.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fetch/article_stream.h"
#include "fetch/fetch_store.h"
#include "fetch/group_fault.h"
#include "fetch/group_plan.h"
#include "fuzz_support.h"

namespace {
std::int64_t Noon() { return 1767355200; }

void CheckPlans(FetchRun& run, const std::vector<GroupPlan>& plans) {
  for (const GroupPlan& p : plans) {
    if (p.Group >= run.Groups.size()) FuzzFinding("a plan for no listed group");
    long previous = p.From - 1;
    for (const WantedArticle& w : p.Wanted) {
      if (w.Number <= previous || w.Number > p.To) FuzzFinding("a wanted number out of order or range");
      if (!p.OneByOne && HasNumber(DoneOf(run, p.Group), w.Number)) FuzzFinding("a wanted number marked done");
      previous = w.Number;
    }
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  StartQuietRun();
  int ends[2];
  if (!ServerThatSent({reinterpret_cast<const char*>(data) + 1, size - 1}, ends)) return 0;
  const std::string spool = FuzzDir() + "spool/";
  ::mkdir(spool.c_str(), 0700);

  NntpConnection c;
  ConnectFuzzClient(c, ends[0], 4096);
  if (data[0] & 1) c.Capabilities = {"HDR"};
  FetchRun run;
  run.Settings = c.Settings;
  run.Groups = {"a.b", "c.d", "e.f"};
  for (const std::string& g : run.Groups) run.Tally.push_back({g, 0, false, false});
  run.State.SpoolDir = spool;
  run.Writer.Dir = spool;
  run.Now = Noon;
  std::vector<GroupPlan> plans;
  try {
    PlanGroups(c, run, 0, plans);
    CheckPlans(run, plans);
    std::vector<GroupArticles> stream;
    for (GroupPlan& p : plans)
      if (!p.OneByOne) stream.push_back({p.Group, true, std::move(p.Wanted)});
    StreamArticles(c, run, stream);
  } catch (const NntpFailure& f) {
    if (f.Reason.empty()) FuzzFinding("a failure without a reason");
  } catch (const GroupFault& f) {
    if (f.Reason.empty()) FuzzFinding("a fault without a reason");
    if (f.Group >= run.Groups.size()) FuzzFinding("a fault of no listed group");
  } catch (const StoreFailure& f) {
    FuzzFinding("the spool could not be written: " + f.Reason);
  }
  AbandonSpoolFile(run.Writer);
  NntpClose(c);
  DrainClient(ends[1]);
  ::close(ends[1]);
  return 0;
}
