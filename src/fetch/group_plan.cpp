#include "fetch/group_plan.h"

#include <unordered_set>

#include "fetch/answer_checks.h"
#include "fetch/article_stream.h"
#include "fetch/fetch_store.h"
#include "fetch/group_fault.h"
#include "fetch/range_listing.h"
#include "nntp/nntp_secret.h"

namespace {

bool Settled(const FetchRun& run, std::size_t g) { return run.Tally[g].PassedOver || run.Tally[g].Missing; }

// Where the reading of replies stands: the group of the reply read last
// (NoGroup: none), and of the one being read.
struct ReplyPlace {
  std::size_t Before = NoGroup;
  std::size_t Reading = NoGroup;
};

// Reads the answer to a GROUP sent behind other commands; after says what
// the reply read before it answered. A reply that answers no GROUP of the
// group is what the server sent more after that one: out of step.
NntpReply ReadGroupAnswer(NntpConnection& c, const FetchRun& run, std::size_t group, ReplyPlace& place,
                          const char* after) {
  place.Reading = group;
  NntpReply r = NntpReadReply(c);
  if (!AnswersGroup(r, run.Groups[group])) {
    if (place.Before == NoGroup) throw GroupFault{"GROUP: " + NntpQuoted(c, r.Text), true, group};
    throw GroupFault{std::string("the server sent more after ") + after + ": \"" + NntpQuoted(c, r.Text) + "\"",
                     true, place.Before};
  }
  place.Before = group;
  return r;
}

// The numbers of a 211 that checks out; else the group is named as
// missing or passed over, and false.
bool UsableGroupAnswer(const NntpConnection& c, FetchRun& run, std::size_t group, const NntpReply& r,
                       GroupNumbers& numbers) {
  if (r.Code == 411) {
    TallyMissingGroup(run, group);
    return false;
  }
  if (r.Code != 211) {
    PassGroupOver(run, group, "GROUP: " + NntpQuoted(c, r.Text));
    return false;
  }
  if (std::string fault = CheckGroupReply(NntpMasked(r.Text, c.Secret), run.Groups[group], numbers); !fault.empty()) {
    PassGroupOver(run, group, fault);
    return false;
  }
  return true;
}

const char* const AfterGroup = "GROUP than its one line";
const char* const AfterListing = "the overview than was asked for";

// The first round: GROUP of each group to plan, all at once.
std::size_t AskGroups(NntpConnection& c, FetchRun& run, std::size_t first, std::vector<GroupPlan>& plans,
                      ReplyPlace& place) {
  std::vector<std::size_t> asked;
  std::size_t g = first;
  for (; g < run.Groups.size() && asked.size() < PlanAheadGroups; ++g) {
    if (Settled(run, g)) continue;
    // A name that is none would be sent to the server and end up in .newsrc.
    if (!IsGroupName(run.Groups[g])) {
      FetchWarn("\"" + NntpPrintable(run.Groups[g]) + "\" in the conference list is not a newsgroup name: passed over");
      run.Tally[g].PassedOver = true;
      continue;
    }
    NntpSend(c, "GROUP " + run.Groups[g]);
    asked.push_back(g);
  }
  SettleListingVerb(c, run.Listing);
  for (std::size_t group : asked) {
    NntpReply r = ReadGroupAnswer(c, run, group, place, AfterGroup);
    GroupNumbers numbers;
    if (!UsableGroupAnswer(c, run, group, r, numbers) || numbers.Count == 0) continue;  // empty: nothing marked
    GroupPlan p;
    p.Group = group;
    const NewsrcGroup* known = FindNewsrcGroup(run.State.News, run.Groups[group]);
    if (known) p.Done = known->Done;
    p.From = MarkFromGroupAnswer(run, group, numbers, known == nullptr, p.Done);
    p.To = numbers.High;
    p.Listed = p.From <= p.To;
    p.OneByOne = p.Listed && (p.To - p.From >= OverSpan || !ListsByOneCommand(run.Listing));
    plans.push_back(std::move(p));
  }
  if (place.Before != NoGroup && NntpUnaskedBytes(c))
    throw GroupFault{"the server sent more after GROUP than its one line", true, place.Before};
  return g;
}

// The groups listed at once keep to PlanAheadNumbers between them; those
// past it are planned again next time. Returns the index after the last kept.
std::size_t KeepWithinBound(std::vector<GroupPlan>& plans, std::size_t end) {
  long numbers = 0;
  for (std::size_t i = 0; i < plans.size(); ++i) {
    if (!plans[i].Listed || plans[i].OneByOne) continue;
    numbers += plans[i].To - plans[i].From + 1;
    if (numbers > PlanAheadNumbers && i > 0) {
      end = plans[i].Group;
      plans.resize(i);
      break;
    }
  }
  return end;
}

// The second round: GROUP and the listing of each group listed at once.
// A plan whose answers did not check out is dropped, its group named.
void ListGroups(NntpConnection& c, FetchRun& run, std::vector<GroupPlan>& plans, ReplyPlace& place) {
  const ListingVerb verb = run.Listing;
  for (const GroupPlan& p : plans) {
    if (!p.Listed || p.OneByOne) continue;
    NntpSend(c, "GROUP " + run.Groups[p.Group]);
    SendRangeListing(c, verb, p.From, p.To);
  }
  const char* after = AfterGroup;
  std::unordered_set<std::string> asked;  // wanted in another group of these: a cross-post
  std::vector<OverEntry> entries;
  std::string block;
  std::vector<GroupPlan> kept;
  for (GroupPlan& p : plans) {
    if (!p.Listed || p.OneByOne) {
      kept.push_back(std::move(p));
      continue;
    }
    NntpReply r = ReadGroupAnswer(c, run, p.Group, place, after);
    after = AfterListing;
    GroupNumbers numbers;
    // A listing asked behind a failed GROUP is read and dropped: it lists
    // the group selected before.
    bool usable = UsableGroupAnswer(c, run, p.Group, r, numbers);
    int listed = 0;
    try {
      listed = ReadRangeListing(c, verb, block);
    } catch (GroupFault& f) {
      if (f.OutOfStep) throw GroupFault{f.Reason, true, p.Group};
      if (usable) PassGroupOver(run, p.Group, f.Reason);
      continue;
    }
    if (!usable) continue;
    if (listed == 224) {
      // The whole block is checked before a number of it is marked.
      if (std::string fault = CheckOverBlock(block, p.From, p.To, entries); !fault.empty()) {
        PassGroupOver(run, p.Group, NntpMasked(fault, c.Secret));
        continue;
      }
      TakeListedNumbers(c, run, p.Group, p.Done, entries, p.From, p.To, p.Wanted, asked);
    } else if (listed == 423) {  // no article in the range
      AddNumbers(p.Done, p.From, p.To);
    } else {  // refused: asked again the next way, when its turn comes
      if (run.Listing == verb) run.Listing = NextListingVerb(verb);
      p.OneByOne = true;
      p.Wanted.clear();
    }
    kept.push_back(std::move(p));
  }
  if (place.Before != NoGroup && NntpUnaskedBytes(c))
    throw GroupFault{std::string("the server sent more after ") + after, true, place.Before};
  plans = std::move(kept);
}

}  // namespace

std::size_t PlanGroups(NntpConnection& c, FetchRun& run, std::size_t first, std::vector<GroupPlan>& plans) {
  plans.clear();
  ReplyPlace place;
  std::size_t end = first;
  try {
    end = KeepWithinBound(plans, AskGroups(c, run, first, plans, place));
    ListGroups(c, run, plans, place);
  } catch (const NntpFailure& f) {
    throw GroupFault{f.Reason, true, place.Reading == NoGroup ? first : place.Reading};
  }
  // Every reply checked out: the plans' marks become the groups' own.
  for (const GroupPlan& p : plans)
    if (!p.OneByOne) DoneOf(run, p.Group) = p.Done;
  return end;
}
