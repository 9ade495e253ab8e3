#include "post/post_run.h"

#include "base/run_end.h"
#include "os/file_lock.h"
#include "os/file_names.h"
#include "nntp/nntp_settings.h"
#include "post/nntp_post.h"
#include "post/post_queue.h"
#include "post/post_report.h"
#include "post/program_post.h"
#include "reply/reply_settings.h"

PostPlan PlanForConfig(const std::string& config_path, std::string& error) {
  PostPlan plan;
  std::string out_path = OutPathFor(config_path);
  ReplySettingsRecord settings = ReadReplySettings(out_path);
  plan.NewsDir = settings.NewsDir;
  plan.MailDir = settings.MailDir;
  plan.OverNntp = true;
  plan.NntpSettingsPath = NntpSettingsPathFor(config_path);
  if (plan.NewsDir.empty()) error = "the settings file '" + out_path + "' names no news directory on line 2";
  for (const std::string& dir : {plan.NewsDir, plan.MailDir}) {
    if (!error.empty() || dir.empty()) continue;
    FileAt at = WhatIsAt(dir, Links::Follow);
    if (at.Error) error = OsErrorText(at.Error);
    else if (at.Kind != EntryKind::Directory) error = "no such directory: '" + Shown(dir) + "'";
  }
  return plan;
}

PostTally PostReplies(const PostPlan& plan) {
  PostTally tally;
  const std::string& lock_dir = plan.NewsDir.empty() ? plan.MailDir : plan.NewsDir;
  FileLock lock;
  if (!lock_dir.empty()) {
    const std::string lock_path = JoinPath(lock_dir, ".qwkpost.lock");
    OsError error = LockFile(lock_path, -1, lock);
    if (error) {
      bool held = error.Operation == OsOp::Lock && (error.Errno == EWOULDBLOCK || error.Errno == EAGAIN);
      ReportFailure(held ? "another qwkpost is posting from '" + Shown(lock_dir) + "'"
                         : "cannot lock '" + Shown(lock_path) + "': " + OsErrorReason(error));
      ++tally.Failed;
      return tally;
    }
  }
  if (!plan.NewsDir.empty()) {
    std::vector<std::string> articles = FilesToPost(plan.NewsDir, "art", tally.Failed);
    if (plan.OverNntp && !articles.empty()) {
      NntpSettings settings;
      try {
        settings = ReadNntpSettings(plan.NntpSettingsPath);
      } catch (const RunEnded&) {
        // The settings' fault is kept for the end of the run, not shown yet.
        ReportFailure(RunEndMessage);
        UnlockFile(lock);
        throw;
      }
      PostOverNntp(settings, plan.NewsDir, articles, tally);
    } else
      PostThroughProgram(NewsPoster(), plan.NewsDir, articles, tally);
  }
  if (!plan.MailDir.empty()) PostThroughProgram(MailPoster(), plan.MailDir, FilesToPost(plan.MailDir, "mail", tally.Failed), tally);
  UnlockFile(lock);
  return tally;
}
