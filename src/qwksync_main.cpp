// qwksync CONFIG: the daily round (see doc/qwksync.1).
#include <string>

#include "base/run_end.h"
#include "os/environment.h"
#include "os/std_streams.h"
#include "setup/config_paths.h"
#include "sync/round.h"

int main(int argc, char** argv) {
  SetProgramArguments(argc, argv);
  const std::vector<std::string>& args = ProgramArguments();
  if (args.size() != 1 || args[0].empty() || args[0][0] == '-') {
    WriteAll(2, "qwksync: wrong call\nusage: qwksync CONFIG (for example qwksync HOMEBBS)\n");
    return 2;
  }
  ConfigLookup lookup = FindConfig(OwnProgramPath(), args[0]);
  if (!lookup.Found) {
    WriteAll(2, "qwksync: cannot find the configuration: " + JoinedPlaces(lookup) + "\n");
    return 2;
  }
  // zt splits its command line at blanks, as the DOS program did: a path
  // holding one is handed on as it was given, and zt (beside us) finds the
  // same file by the same search.
  bool splits = lookup.Path.find_first_of(" \t") != std::string::npos;
  try {
    return RunRound(lookup.Path, splits ? args[0] : lookup.Path);
  } catch (const RunEnded& end) {
    if (!end.Unshown.empty()) WritePlainStderr(end.Unshown + "\n");
    return end.ExitCode;
  }
}
