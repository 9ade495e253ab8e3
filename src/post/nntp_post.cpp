#include "post/nntp_post.h"

#include "base/text.h"
#include "os/file_names.h"
#include "nntp/nntp_connection.h"
#include "os/clock.h"
#include "post/outgoing_article.h"
#include "post/post_report.h"
#include "post/posted_record.h"
#include "post/rejected_articles.h"

namespace {

// The longest answer of the server kept for a message or reason file.
constexpr std::size_t MaxAnswerShown = 512;

enum class Fate { Posted, AlreadyThere, Refused, NotNow };

struct Attempt {
  Fate Outcome = Fate::Refused;
  std::string Answer;  // the server's words (password masked), for messages and the reason file
};

struct Queued {
  std::string File;
  OutgoingArticle Article;
};

// STAT's answer says the server holds the article: 223, and the ID in it,
// when there is one, the one asked for (in any letter case: a server may
// write the domain as it keeps it).
bool Holds(const NntpReply& r, const std::string& id) {
  if (r.Code != 223) return false;
  std::string_view rest = r.Text;
  for (int word = 0; word < 2; ++word) {
    std::size_t blank = rest.find(' ');
    if (blank == std::string_view::npos) return true;
    rest = TrimLeft(rest.substr(blank));
  }
  return rest.empty() || SameIgnoringCase(rest.substr(0, rest.find(' ')), id);
}

bool OnServer(NntpConnection& c, const std::string& id, std::string& answer) {
  NntpReply r = NntpCommand(c, "STAT " + id);
  answer = "STAT " + id + ": " + NntpQuoted(c, r.Text, MaxAnswerShown);
  return Holds(r, id);
}

// One POST. sent turns true once the article's text has gone out: from then
// on a lost connection leaves it unknown whether the server took it.
Attempt PostOnce(NntpConnection& c, const std::string& text, const std::string& id, bool& sent) {
  Attempt a;
  NntpReply r = NntpCommand(c, "POST");
  if (r.Code != 340) {
    a.Outcome = r.Code == 400 || r.Code == 403 ? Fate::NotNow : Fate::Refused;
    a.Answer = NntpQuoted(c, r.Text, MaxAnswerShown);
    return a;
  }
  sent = true;
  NntpSendBlock(c, text);
  r = NntpReadReply(c);
  a.Answer = NntpQuoted(c, r.Text, MaxAnswerShown);
  if (r.Code == 240) {
    a.Outcome = Fate::Posted;
  } else if (IsDuplicateRefusal(r.Code, r.Text)) {
    std::string stat;
    a.Outcome = OnServer(c, id, stat) ? Fate::AlreadyThere : Fate::Refused;
    a.Answer += "\n" + stat;
  } else {
    a.Outcome = r.Code == 400 || r.Code == 403 ? Fate::NotNow : Fate::Refused;
  }
  return a;
}

struct Poster {
  const NntpSettings& Settings;
  NntpConnection Connection;
  bool Open = false;
  // Also a connection given up on (Open false) is let go on every way out:
  // the round posts in its own process and goes on for long after.
  ~Poster() { NntpClose(Connection); }

  // NntpOpen closes what was open first.
  void Reopen() {
    Open = false;
    NntpOpen(Connection, Settings);
    Open = true;
  }
  // Which of the articles the server holds already: one STAT each, all
  // sent before the first answer is read (a batch is never longer than the
  // pipelining window), so a day's replies cost one round trip, not one
  // each. Asking twice does no harm: a lost connection is asked again once.
  std::vector<bool> Held(const std::vector<Queued>& batch) {
    for (int tries = 0;; ++tries) {
      if (!Open) Reopen();
      try {
        for (const Queued& q : batch) NntpSend(Connection, "STAT " + q.Article.Id);
        std::vector<bool> held;
        for (const Queued& q : batch) held.push_back(Holds(NntpReadReply(Connection), q.Article.Id));
        return held;
      } catch (const NntpFailure&) {
        Open = false;
        if (tries > 0) throw;
      }
    }
  }
  // Posts one article; NntpFailure when the server cannot be reached (or
  // was lost twice for this article).
  Attempt Post(const std::string& text, const std::string& id) {
    if (!Open) Reopen();
    bool sent = false;
    try {
      return PostOnce(Connection, text, id, sent);
    } catch (const NntpFailure&) {
      // Lost: once more on a new connection, after asking whether the text
      // that went out arrived.
      Reopen();
      if (sent) {
        std::string stat;
        if (OnServer(Connection, id, stat)) return {Fate::Posted, stat};
      }
      bool again = false;
      return PostOnce(Connection, text, id, again);
    }
  }
};

// " and 3 more" when files are left after this one.
std::string AndTheRest(std::size_t left) { return left > 1 ? " and " + std::to_string(left - 1) + " more" : ""; }

void SetAside(const std::string& news_dir, const std::string& file, const std::string& why, const std::string& reason) {
  std::string error;
  std::string target = SetAsideArticle(news_dir, file, reason, error);
  if (error.empty())
    ReportFailure(why + "; moved to '" + Shown(target) + "' with the reason");
  else
    ReportFailure(why + "; cannot move it aside (" + error + "), it is kept");
}

// The next files, up to a batch, read and checked: those that cannot go
// out, and those the record says went to this server already, are dealt
// with here and are not in the batch.
std::vector<Queued> NextBatch(const std::string& news_dir, const std::vector<std::string>& files, std::size_t& next,
                              const PostedRecord& record, const std::string& server, PostTally& tally) {
  std::vector<Queued> batch;
  while (batch.size() < static_cast<std::size_t>(NntpPipelineWindow) && next < files.size()) {
    const std::string& file = files[next++];
    OutgoingArticle a = ReadOutgoingArticle(file);
    if (!a.Read) {
      ReportFailure("cannot read '" + Shown(file) + "': " + a.Refusal + "; it is kept");
      ++tally.Failed;
    } else if (!a.Refusal.empty()) {
      SetAside(news_dir, file, "'" + Shown(file) + "' is not sent: " + a.Refusal, "not sent: " + a.Refusal);
      ++tally.Failed;
    } else if (WasPosted(record, server, a.Id)) {
      if (OsError removed = RemoveIfThere(file)) {
        ReportFailure("'" + Shown(file) + "' was posted already but cannot be removed: " + OsErrorReason(removed));
        ++tally.Failed;
        continue;
      }
      ReportPosted("posted '" + Shown(file) + "' " + Shown(a.Id) + " (posted already: not sent again)" +
                   (a.IdMade ? " (Message-ID added)" : ""));
      ++tally.Posted;
    } else {
      batch.push_back({file, std::move(a)});
    }
  }
  return batch;
}

}  // namespace

bool IsDuplicateRefusal(int code, const std::string& text) {
  if (code != 441) return false;
  std::string upper = UpperCase(text);
  return Contains(upper, "435") || Contains(upper, "DUPLICATE") || Contains(upper, "ALREADY");
}

void PostOverNntp(const NntpSettings& settings, const std::string& news_dir, const std::vector<std::string>& files,
                  PostTally& tally) {
  // Without the record an article posted before could go out again.
  PostedRecord record;
  const std::string server = PostedServerName(settings);
  if (std::string why = ReadPostedRecord(PostedRecordPath(news_dir), Clock.UnixSeconds(), record); !why.empty()) {
    ReportFailure("cannot read the record of the articles posted, '" + Shown(record.Path) + "': " + why +
                  "; nothing is posted, '" + Shown(files[0]) + "'" + AndTheRest(files.size()) +
                  " kept (put the record right, or remove it to post without it)");
    tally.Failed += static_cast<int>(files.size());
    return;
  }
  Poster poster{settings, {}, false};
  std::size_t next = 0;
  while (next < files.size()) {
    std::vector<Queued> batch = NextBatch(news_dir, files, next, record, server, tally);
    if (batch.empty()) continue;
    std::vector<bool> held;
    try {
      held = poster.Held(batch);
    } catch (const NntpFailure& failure) {
      std::size_t left = batch.size() + files.size() - next;
      ReportFailure("cannot post to " + settings.Server + ": " + failure.Reason + "; '" + Shown(batch[0].File) + "'" +
                    AndTheRest(left) + " kept");
      tally.Failed += static_cast<int>(left);
      return;
    }
    for (std::size_t k = 0; k < batch.size(); ++k) {
      const std::string& file = batch[k].File;
      const OutgoingArticle& article = batch[k].Article;
      std::size_t left = batch.size() - k + files.size() - next;
      Attempt a{Fate::AlreadyThere, ""};
      if (!held[k]) {
        try {
          a = poster.Post(article.Text, article.Id);
        } catch (const NntpFailure& failure) {
          ReportFailure("cannot post to " + settings.Server + ": " + failure.Reason + "; '" + Shown(file) + "'" +
                        AndTheRest(left) + " kept");
          tally.Failed += static_cast<int>(left);
          return;
        }
      }
      std::string answer = a.Answer.substr(0, a.Answer.find('\n'));
      if (a.Outcome == Fate::NotNow) {
        ReportFailure("the server cannot take '" + Shown(file) + "' now (" + Shown(answer) + "); it" +
                      AndTheRest(left) + " kept");
        tally.Failed += static_cast<int>(left);
        if (poster.Open) NntpClose(poster.Connection);
        return;
      }
      if (a.Outcome == Fate::Refused) {
        SetAside(news_dir, file, "the server refused '" + Shown(file) + "': " + Shown(answer), a.Answer);
        ++tally.Failed;
        continue;
      }
      // Recorded before the file goes: a run ended in between errs toward
      // not posting twice. Unrecorded, nothing more goes out.
      if (std::string unrecorded = RecordPosted(record, server, article.Id, Clock.UnixSeconds());
          !unrecorded.empty()) {
        OsError removed = RemoveIfThere(file);
        ReportFailure("posted '" + Shown(file) + "' " + Shown(article.Id) + " but cannot record it: " + unrecorded +
                      (!removed ? "; the file is removed" : "; cannot remove it either: " + OsErrorReason(removed)) +
                      (left > 1 ? "; nothing more is posted, " + std::to_string(left - 1) + " kept" : ""));
        tally.Failed += static_cast<int>(left);
        if (poster.Open) NntpClose(poster.Connection);
        return;
      }
      if (OsError removed = RemoveIfThere(file)) {
        ReportFailure("posted '" + Shown(file) + "' but cannot remove it: " + OsErrorReason(removed));
        ++tally.Failed;
        continue;
      }
      ReportPosted("posted '" + Shown(file) + "' " + Shown(article.Id) +
                   (a.Outcome == Fate::AlreadyThere ? " (the server had it already)" : "") +
                   (article.IdMade ? " (Message-ID added)" : ""));
      ++tally.Posted;
    }
  }
  if (poster.Open) NntpClose(poster.Connection);
}
