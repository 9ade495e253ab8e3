#pragma once
// One posting run: what the news and mail directories hold goes out, one
// run at a time per news directory (the lock is .qwkpost.lock there, taken
// with flock and not handed to the posters).
#include <string>

#include "post/post_tally.h"

struct PostPlan {
  std::string NewsDir;  // "" : no articles
  std::string MailDir;  // "" : no mail
  // Articles with POST to the server of this CONFIG.NNTP, else with inews.
  bool OverNntp = false;
  std::string NntpSettingsPath;
};

// The plan of `qwkpost CONFIG`: the news and mail directories of CONFIG.OUT
// (lines 2 and 3), POST to the server of CONFIG.NNTP. A settings file that
// cannot be read ends the run (exit code 1); error names a news directory
// that is missing or not there.
PostPlan PlanForConfig(const std::string& config_path, std::string& error);
// Posts as planned. The settings of the server are read only when there
// is an article to post.
PostTally PostReplies(const PostPlan& plan);
