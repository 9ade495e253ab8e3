#include "post/nntp_post.h"

#include "base/text.h"
#include "os/exact_files.h"
#include "nntp/nntp_connection.h"
#include "post/article_id.h"
#include "post/post_report.h"
#include "post/rejected_articles.h"

namespace {

enum class Fate { Posted, AlreadyThere, Refused, NotNow };

struct Attempt {
  Fate Outcome = Fate::Refused;
  std::string Answer;  // the server's words, for messages and the reason file
};

// Line ends as NNTP wants them made from LF alone.
std::string WithLfLineEnds(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 1);
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  if (!out.empty() && out.back() != '\n') out += '\n';
  return out;
}

bool OnServer(NntpConnection& c, const std::string& id, std::string& answer) {
  if (id.empty()) {
    answer = "no Message-ID to look for";
    return false;
  }
  NntpReply r = NntpCommand(c, "STAT " + id);
  answer = "STAT " + id + ": " + r.Text;
  return r.Code == 223;
}

// One POST. sent turns true once the article's text has gone out: from then
// on a lost connection leaves it unknown whether the server took it.
Attempt PostOnce(NntpConnection& c, const std::string& text, const std::string& id, bool& sent) {
  Attempt a;
  NntpReply r = NntpCommand(c, "POST");
  if (r.Code != 340) {
    a.Outcome = r.Code == 400 || r.Code == 403 ? Fate::NotNow : Fate::Refused;
    a.Answer = r.Text;
    return a;
  }
  sent = true;
  NntpSendBlock(c, text);
  r = NntpReadReply(c);
  a.Answer = r.Text;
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

  // NntpOpen closes what was open first.
  void Reopen() {
    Open = false;
    NntpOpen(Connection, Settings);
    Open = true;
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

}  // namespace

bool IsDuplicateRefusal(int code, const std::string& text) {
  if (code != 441) return false;
  std::string upper = UpperCase(text);
  return Contains(upper, "435") || Contains(upper, "DUPLICATE") || Contains(upper, "ALREADY");
}

void PostOverNntp(const NntpSettings& settings, const std::string& news_dir, const std::vector<std::string>& files,
                  PostTally& tally) {
  Poster poster{settings, {}, false};
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& file = files[i];
    std::string text;
    if (std::string error = ReadOrdinaryFile(file, text); !error.empty()) {
      ReportFailure("cannot read '" + Shown(file) + "': " + error + "; it is kept");
      ++tally.Failed;
      continue;
    }
    text = WithLfLineEnds(text);
    std::string id = MessageIdOf(text);
    Attempt a;
    try {
      a = poster.Post(text, id);
    } catch (const NntpFailure& failure) {
      std::size_t left = files.size() - i;
      ReportFailure("cannot post to " + settings.Server + ": " + failure.Reason + "; '" + Shown(file) + "'" +
                    AndTheRest(left) + " kept");
      tally.Failed += static_cast<int>(left);
      return;
    }
    std::string answer = a.Answer.substr(0, a.Answer.find('\n'));
    if (a.Outcome == Fate::NotNow) {
      std::size_t left = files.size() - i;
      ReportFailure("the server cannot take '" + Shown(file) + "' now (" + Shown(answer) + "); it" + AndTheRest(left) +
                    " kept");
      tally.Failed += static_cast<int>(left);
      break;
    }
    if (a.Outcome == Fate::Refused) {
      std::string error;
      std::string target = SetAsideArticle(news_dir, file, a.Answer, error);
      if (error.empty())
        ReportFailure("the server refused '" + Shown(file) + "': " + Shown(answer) + "; moved to '" + Shown(target) +
                      "' with the reason");
      else
        ReportFailure("the server refused '" + Shown(file) + "': " + Shown(answer) + "; cannot move it aside (" +
                      error + "), it is kept");
      ++tally.Failed;
      continue;
    }
    if (std::string removed = RemoveFile(file); !removed.empty()) {
      ReportFailure("posted '" + Shown(file) + "' but cannot remove it: " + removed);
      ++tally.Failed;
      continue;
    }
    ReportPosted("posted '" + Shown(file) + "' " + Shown(id) +
                 (a.Outcome == Fate::AlreadyThere ? " (the server had it already)" : ""));
    ++tally.Posted;
  }
  if (poster.Open) NntpClose(poster.Connection);
}
