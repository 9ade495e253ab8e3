// qwkpost CONFIG | NEWSDIR [MAILDIR] | -s SETTINGS: posts what `zt CONFIG
// /out` wrote (see doc/qwkpost.1).
#include <string>
#include <vector>

#include "base/run_end.h"
#include "setup/run_values.h"
#include "os/environment.h"
#include "os/file_names.h"
#include "os/program_call.h"
#include "os/std_streams.h"
#include "post/post_report.h"
#include "post/post_run.h"
#include "setup/config_paths.h"

namespace {

constexpr ProgramCall Call = {
    "qwkpost",
    "usage: qwkpost NEWSDIR [MAILDIR]  or  qwkpost -s SETTINGS (for example HOMEBBS.OUT)"
    "  or  qwkpost CONFIG (for example HOMEBBS)\n",
    "Posts the articles (*.art) of NEWSDIR and sends the mails (*.mail) of\n"
    "MAILDIR that `zt CONFIG /out` wrote; with CONFIG, over the news server of\n"
    "its .NNTP, to the directories its .OUT names. What was posted is removed,\n"
    "what failed stays with a note of why.\n"};

[[noreturn]] void WrongCall(const std::string& why) { WrongCall(Call, why); }

PostPlan PlanFor(const std::vector<std::string>& args) {
  if (args.empty() || args.size() > 2) WrongCall("wrong number of arguments");
  PostPlan plan;
  if (args[0] == "-s") {
    if (args.size() == 1) WrongCall("-s needs the settings file");
    if (!IsReadableFile(args[1]))
      WrongCall("cannot read the settings file '" + Shown(args[1]) + "'");
    std::string error;
    plan = PlanForConfig(args[1], error);
    plan.OverNntp = false;
    if (!error.empty()) WrongCall(error);
    return plan;
  }
  if (args.size() == 1 && !IsDirectory(args[0])) {
    ConfigLookup lookup = FindConfig(OwnProgramPath(), args[0]);
    if (!lookup.Found) WrongCall("cannot find the configuration: " + Shown(JoinedPlaces(lookup)));
    std::string error;
    plan = PlanForConfig(lookup.Path, error);
    if (!error.empty()) WrongCall(error);
    return plan;
  }
  plan.NewsDir = args[0];
  if (args.size() == 2) plan.MailDir = args[1];
  for (const std::string& dir : {plan.NewsDir, plan.MailDir})
    if (!dir.empty() && !IsDirectory(dir)) WrongCall("no such directory: '" + Shown(dir) + "'");
  return plan;
}

}  // namespace

int main(int argc, char** argv) {
  SetProgramArguments(argc, argv);
  RunValues.PlainFileFailures = true;  // this program shows no DOS codes
  try {
    if (AnswerHelpOrVersion(Call, ProgramArguments())) return 0;
    PostTally tally = PostReplies(PlanFor(ProgramArguments()));
    return tally.Failed ? 1 : 0;
  } catch (const RunEnded& end) {
    if (!end.Unshown.empty()) WritePlainStderr(end.Unshown + "\n");
    return end.ExitCode;
  }
}
