// qwkfetch CONFIG: new articles of the listed groups from the news server
// into the spool directory, each exactly once (see fetch/fetch_run.h).
#include <string>
#include <vector>

#include "base/run_end.h"
#include "os/dos_error.h"
#include "os/dos_file.h"
#include "os/environment.h"
#include "os/std_streams.h"
#include "fetch/fetch_run.h"
#include "fetch/listed_groups.h"
#include "nntp/nntp_settings.h"
#include "setup/config_paths.h"
#include "setup/config.h"
#include "setup/run_values.h"

namespace {
int Fetch() {
  const std::vector<std::string>& arguments = ProgramArguments();
  if (arguments.size() != 1 || arguments[0].empty() || arguments[0][0] == '-')
    EndRunWithMessage(2, "Usage: qwkfetch CONFIG (the configuration zt reads; see qwkfetch(1))");
  ConfigLookup config = FindConfig(OwnProgramPath(), arguments[0]);
  if (!config.Found) EndRunWithMessage(2, "Unable to open CFG file: " + JoinedPlaces(config));
  ConfigPath = config.Path;
  ReadConfig();
  FetchRun run;
  run.Groups = ReadListedGroups(ListPathFor(ConfigPath));
  run.Settings = ReadNntpSettings(NntpSettingsPathFor(ConfigPath));
  run.State.SpoolDir = Config.SpoolDir.Str();
  const std::string& spool = run.State.SpoolDir;
  // zt joins names to it as written: a directory without its "/" would mean
  // files beside it.
  if (!spool.empty() && spool.back() != '/')
    EndRunWithMessage(2, ConfigPath + ": line 6 (spool directory) must end with \"/\": " + spool);
  if (DosCheckDirectory(spool) != DosOk)
    EndRunWithMessage(2, ConfigPath + ": line 6: the spool directory " + spool + " does not exist");
  return RunFetch(run);
}
}  // namespace

int main(int argc, char** argv) {
  SetProgramArguments(argc, argv);
  int exit_code = 0;
  try {
    exit_code = Fetch();
  } catch (const RunEnded& end) {
    exit_code = end.ExitCode;
    if (!end.Unshown.empty()) WritePlainStderr(end.Unshown + "\n");
    if (!RunEndMessage.empty()) WritePlainStderr("qwkfetch: " + RunEndMessage + "\n");
  }
  return exit_code;
}
