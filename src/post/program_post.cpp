#include "post/program_post.h"

#include <cstdlib>

#include "os/child_process.h"
#include "os/files.h"
#include "os/std_streams.h"
#include "post/post_report.h"

namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

PosterProgram NewsPoster() {
  std::string inews = Variable("QWKPOST_INEWS");
  return {{inews.empty() ? "inews" : inews, "-h"}, "articles", true};
}

PosterProgram MailPoster() {
  std::string sendmail = Variable("QWKPOST_SENDMAIL");
  // sendmail is often outside a user's PATH.
  if (sendmail.empty()) sendmail = !ProgramFound("sendmail") && ProgramFound("/usr/sbin/sendmail") ? "/usr/sbin/sendmail" : "sendmail";
  return {{sendmail, "-t", "-oi"}, "mail", false};
}

void PostThroughProgram(const PosterProgram& poster, const std::string& dir, const std::vector<std::string>& files,
                        PostTally& tally) {
  if (files.empty()) return;
  const std::string& program = poster.Command[0];
  if (!ProgramFound(program)) {
    ReportFailure("cannot run '" + Shown(program) + "' to post the " + poster.Kind + " of '" + Shown(dir) +
                  "'; nothing of it was posted");
    tally.Failed += static_cast<int>(files.size());
    return;
  }
  for (const std::string& file : files) {
    FileOptions ordinary;
    ordinary.LinksAt = Links::Refuse;
    ordinary.OrdinaryOnly = true;
    FileOpened opened = OpenHandle(file, ordinary);
    int fd = opened.Handle;
    if (opened.Error) {
      ReportFailure("cannot read '" + Shown(file) + "': " + OsErrorReason(opened.Error) + "; it is kept");
      ++tally.Failed;
      continue;
    }
    ChildRun run;
    run.Arguments = poster.Command;
    run.Input = fd;
    run.KeepError = true;
    ChildOutcome outcome = RunChild(run);
    CloseHandle(fd);
    WriteAll(2, outcome.Error);
    bool ok = !outcome.Failure && outcome.Signal == 0 && outcome.ExitCode == 0;
    if (ok && poster.News && outcome.Error.find("will be spooled") != std::string::npos) {
      ReportFailure(program + " did not reach the server for '" + Shown(file) +
                    "' (it says the article will be spooled); it is kept");
      ++tally.Failed;
    } else if (outcome.Failure) {
      ReportFailure(OsErrorText(outcome.Failure) + " for '" + Shown(file) + "'; it is kept");
      ++tally.Failed;
    } else if (!ok) {
      ReportFailure(program + " failed (" + ChildEnding(outcome) + ") for '" + Shown(file) + "'; it is kept");
      ++tally.Failed;
    } else if (OsError removed = RemoveIfThere(file)) {
      ReportFailure("posted '" + Shown(file) + "' but cannot remove it: " + OsErrorReason(removed));
      ++tally.Failed;
    } else {
      ReportPosted((poster.News ? "posted '" : "sent '") + Shown(file) + "'");
      ++(poster.News ? tally.Posted : tally.Mailed);
    }
  }
}
