// qwkfetch CONFIG: new articles of the listed groups from the news server
// into the spool directory, each exactly once (see fetch/fetch_run.h).
#include <string>
#include <vector>

#include "base/run_end.h"
#include "os/file_names.h"
#include "os/environment.h"
#include "os/program_call.h"
#include "os/std_streams.h"
#include "fetch/fetch_run.h"
#include "fetch/listed_groups.h"
#include "nntp/nntp_settings.h"
#include "setup/config_paths.h"
#include "setup/config.h"
#include "setup/run_values.h"

namespace {
constexpr ProgramCall Call = {
    "qwkfetch",
    "Usage: qwkfetch CONFIG\n",
    "Fetches the new articles of the groups CONFIG's .LST names from the news\n"
    "server its .NNTP names into its spool directory (line 6), each once.\n"
    "CONFIG is a file or a name looked for beside the program, in\n"
    "~/.config/zt/ and in /etc/zt/; qwksync runs it in its round.\n"};

int Fetch() {
  const std::vector<std::string>& arguments = ProgramArguments();
  if (AnswerHelpOrVersion(Call, arguments)) return 0;
  if (arguments.size() != 1) WrongCall(Call, "wrong number of arguments");
  if (arguments[0].empty() || arguments[0][0] == '-') WrongCall(Call, "unknown option '" + arguments[0] + "'");
  ConfigLookup config = FindConfig(OwnProgramPath(), arguments[0]);
  if (!config.Found) EndRunWithMessage(2, "Unable to open CFG file: " + JoinedPlaces(config));
  RunValues.ConfigPath = config.Path;
  ReadConfig();
  FetchRun run;
  run.Groups = ReadListedGroups(ListPathFor(RunValues.ConfigPath));
  run.Settings = ReadNntpSettings(NntpSettingsPathFor(RunValues.ConfigPath));
  run.State.SpoolDir = Config.SpoolDir.Str();
  const std::string& spool = run.State.SpoolDir;
  // zt joins names to it as written: a directory without its "/" would mean
  // files beside it.
  if (!spool.empty() && spool.back() != '/')
    EndRunWithMessage(2, RunValues.ConfigPath + ": line 6 (spool directory) must end with \"/\": " + spool);
  if (WhatIsAt(spool, Links::Follow, NameMatching::DosCase).Kind != EntryKind::Directory)
    EndRunWithMessage(2, RunValues.ConfigPath + ": line 6: the spool directory " + spool + " does not exist");
  return RunFetch(run);
}
}  // namespace

int main(int argc, char** argv) {
  SetProgramArguments(argc, argv);
  RunValues.PlainFileFailures = true;  // this program shows no DOS codes
  int exit_code = 0;
  try {
    exit_code = Fetch();
  } catch (const RunEnded& end) {
    exit_code = end.ExitCode;
    // A StopRun's message is both unshown and kept: said once.
    if (!end.Unshown.empty())
      WritePlainStderr(end.Unshown + "\n");
    else if (!RunEndMessage.empty())
      WritePlainStderr("qwkfetch: " + RunEndMessage + "\n");
  }
  return exit_code;
}
