#include "base/run_end.h"
#include "console/console_text.h"
#include "os/environment.h"
#include "os/program_call.h"
#include "run/run_sequence.h"

namespace {
// The usage lines are the DOS program's (run_screens.cpp shows them for a
// call without a direction); --help and --version answer as GNU programs do.
constexpr ProgramCall Call = {
    "zt",
    "Usage: ZT config_file in/out /index\n"
    "   Convert articles to QWK:    ZT HOMEBBS /in /index\n"
    "   Convert REP to articles:    ZT HOMEBBS /out\n",
    "/in makes the packet CONFIG's output directory (line 8) names from the\n"
    "articles of its spool directory (line 6); /index adds the index files.\n"
    "/out turns the reply packet of the output directory into articles and\n"
    "mails for qwkpost. CONFIG is a file or a name looked for beside the\n"
    "program, in ~/.config/zt/ and in /etc/zt/. Without a terminal it writes\n"
    "lines instead of its screen. The daily round (post, fetch, pack): qwksync.\n"};
}  // namespace

int main(int argc, char** argv) {
  SetProgramArguments(argc, argv);
  if (AnswerHelpOrVersion(Call, ProgramArguments())) return 0;
  PlainErrorSink = PlainErrorWithName;
  int exit_code = 0;
  try {
    StartUp();
    RunSequence();
  } catch (const RunEnded& end) {
    exit_code = end.ExitCode;
  }
  ShutDown();
  return exit_code;
}
