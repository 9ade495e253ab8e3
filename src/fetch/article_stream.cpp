#include "fetch/article_stream.h"

#include "fetch/answer_checks.h"
#include "fetch/fetch_store.h"
#include "fetch/group_fault.h"
#include "nntp/nntp_secret.h"
#include "os/clock.h"

namespace {

// A place in the stream: the group, and the article of it, or its GROUP
// when At is -1.
struct StreamPlace {
  std::size_t Group = 0;
  long At = -1;
};

void Step(const std::vector<GroupArticles>& groups, StreamPlace& p) {
  if (++p.At < static_cast<long>(groups[p.Group].Wanted.size())) return;
  p.At = -1;
  ++p.Group;
}

// The first place of the stream from p on: a group's GROUP, or its first
// article when it is selected already; groups with nothing wanted left out.
void Settle(const std::vector<GroupArticles>& groups, StreamPlace& p) {
  while (p.Group < groups.size() && (groups[p.Group].Wanted.empty() || (p.At == -1 && !groups[p.Group].SendGroup))) {
    if (groups[p.Group].Wanted.empty()) {
      ++p.Group;
      p.At = -1;
    } else {
      p.At = 0;
    }
  }
}

void Advance(const std::vector<GroupArticles>& groups, StreamPlace& p) {
  Step(groups, p);
  Settle(groups, p);
}

void SendAt(NntpConnection& c, const FetchRun& run, const std::vector<GroupArticles>& groups, const StreamPlace& p) {
  const GroupArticles& g = groups[p.Group];
  if (p.At < 0) NntpSend(c, "GROUP " + run.Groups[g.Group]);
  else NntpSend(c, "ARTICLE " + std::to_string(g.Wanted[static_cast<std::size_t>(p.At)].Number));
}

// The answer to GROUP, sent in the stream behind the articles of the group
// before (before: that group, NoGroup for none).
void TakeGroupAnswer(const NntpConnection& c, const FetchRun& run, const NntpReply& r, std::size_t group,
                     std::size_t before) {
  const std::string& name = run.Groups[group];
  if (!AnswersGroup(r, name)) {
    if (before == NoGroup) throw GroupFault{"GROUP: " + NntpQuoted(c, r.Text), true};
    throw GroupFault{"the server sent more after the last article than was asked for: \"" + NntpQuoted(c, r.Text) + "\"",
                     true, before};
  }
  // Its ARTICLE commands are on their way: they would be answered from
  // the group selected before.
  if (r.Code != 211) throw GroupFault{"GROUP: " + NntpQuoted(c, r.Text), true};
  GroupNumbers numbers;
  if (std::string fault = CheckGroupReply(NntpMasked(r.Text, c.Secret), name, numbers); !fault.empty())
    throw GroupFault{fault, true};
}

void TakeArticleAnswer(NntpConnection& c, FetchRun& run, NntpReply& r, std::size_t group, const WantedArticle& w,
                       std::string& text) {
  const std::size_t max_size = static_cast<std::size_t>(run.Settings.MaxArticleSize);
  r.Text = NntpMasked(r.Text, c.Secret);  // the checks quote it
  if (r.Code == 423 || r.Code == 430) {
    AddNumber(DoneOf(run, group), w.Number);  // expired or cancelled since it was listed
    return;
  }
  if (r.Code != 220) throw GroupFault{"ARTICLE " + std::to_string(w.Number) + ": " + NntpQuoted(c, r.Text), true};
  // A 220 for another article than asked: the replies are out of step.
  if (std::string fault = CheckArticleStatus(r.Text, w.Number, w.Id); !fault.empty()) throw GroupFault{fault, true};
  std::size_t size = NntpReadBlockUpTo(c, text, max_size);
  FetchWindowArrived(run.Window, Clock.MonotonicMs(), r.Text.size() + size);
  ShowFetchProgress(run.Progress, run.Groups[group], size, c.WireBytesIn);
  if (size > max_size) {
    PassOverOversize(c, run, group, DoneOf(run, group), w.Number, std::string(ArticleStatusId(r.Text)),
                     static_cast<long long>(size));
    return;
  }
  // A 220 without its text took the next reply for the article.
  if (!BeginsWithHeaderField(text))
    throw GroupFault{"the text of article " + std::to_string(w.Number) + " does not begin with a header: \"" +
                         NntpQuoted(c, text.substr(0, text.find('\n'))) + "\"",
                     true};
  StoreArticle(c, run, group, w.Number, text);
}

}  // namespace

bool AnswersGroup(const NntpReply& r, std::string_view name) {
  if (r.Code >= 400) return true;
  if (r.Code != 211) return false;
  std::string_view words = r.Text;
  for (int i = 0; i < 4 && words.find(' ') != std::string_view::npos; ++i) words.remove_prefix(words.find(' ') + 1);
  return words.substr(0, words.find(' ')) == name;
}

void StreamArticles(NntpConnection& c, FetchRun& run, const std::vector<GroupArticles>& groups) {
  std::string text;
  StreamPlace sent, read;
  Settle(groups, sent);
  Settle(groups, read);
  std::size_t in_flight = 0;
  std::size_t last_read = NoGroup;  // the group of the last reply read
  std::int64_t idle_send_ms = -1;   // when a command went out with none in flight
  while (read.Group < groups.size()) {
    const std::size_t group = groups[read.Group].Group;
    try {
      // Topped up once a quarter of the window came back: one packet of
      // commands, not one per article.
      const std::size_t window = FetchWindowCommands(run.Window);
      if (in_flight == 0) idle_send_ms = Clock.MonotonicMs();
      if (in_flight <= window - window / 4)
        for (; sent.Group < groups.size() && in_flight < window; Advance(groups, sent), ++in_flight)
          SendAt(c, run, groups, sent);
      NntpReply r = NntpReadReply(c);
      if (idle_send_ms >= 0) FetchWindowRoundTrip(run.Window, Clock.MonotonicMs() - idle_send_ms);
      idle_send_ms = -1;
      if (read.At < 0) TakeGroupAnswer(c, run, r, group, last_read);
      else TakeArticleAnswer(c, run, r, group, groups[read.Group].Wanted[static_cast<std::size_t>(read.At)], text);
    } catch (GroupFault& f) {
      if (f.Group == NoGroup) f.Group = group;
      throw;
    } catch (const NntpFailure& f) {
      throw GroupFault{f.Reason, true, group};
    }
    last_read = group;
    --in_flight;
    Advance(groups, read);
  }
  if (last_read != NoGroup && NntpUnaskedBytes(c))
    throw GroupFault{"the server sent more after the last article than was asked for", true, last_read};
}
