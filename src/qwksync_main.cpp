// qwksync CONFIG: the daily round (see doc/qwksync.1); qwksync --init: a
// new user's setup (see sync/setup_init.h).
#include <algorithm>
#include <string>

#include "base/run_end.h"
#include "setup/run_values.h"
#include "os/environment.h"
#include "os/program_call.h"
#include "os/std_streams.h"
#include "setup/config_paths.h"
#include "sync/round.h"
#include "sync/setup_init.h"

namespace {
constexpr ProgramCall Call = {
    "qwksync",
    "usage: qwksync CONFIG (for example qwksync HOMEBBS)\n"
    "       qwksync --init NAME URL GROUP... [--user NAME] [--from ADDRESS]\n",
    "The round: posts the replies of the reader's reply packet, fetches the\n"
    "news of CONFIG's groups into its spool and makes the packet of what is new.\n"
    "--init writes NAME's configuration into ~/.config/zt/ for the news server\n"
    "at URL (nntps://host[:port], or nntp://host[:port] with STARTTLS, plain\n"
    "text only to a loopback host) and the groups; the packets go to\n"
    "~/mmail/down/. --user asks for the password (without echo on a terminal,\n"
    "else a line of standard input); --from is the address replies are sent\n"
    "from (else $EMAIL, else your name at this host's name).\n"};

int Round(const std::vector<std::string>& args) {
  if (args.size() != 1) WrongCall(Call, "wrong number of arguments");
  if (args[0].empty() || args[0][0] == '-') WrongCall(Call, "unknown option '" + args[0] + "'");
  ConfigLookup lookup = FindConfig(OwnProgramPath(), args[0]);
  if (!lookup.Found) {
    WriteAll(2, "qwksync: cannot find the configuration: " + JoinedPlaces(lookup) +
                    " (qwksync --init makes one; see qwksync --help)\n");
    return 2;
  }
  // zt splits its command line at blanks, as the DOS program did: a path
  // holding one is handed on as it was given, and zt (beside us) finds the
  // same file by the same search.
  bool splits = lookup.Path.find_first_of(" \t") != std::string::npos;
  return RunRound(lookup.Path, splits ? args[0] : lookup.Path);
}
}  // namespace

int main(int argc, char** argv) {
  SetProgramArguments(argc, argv);
  RunValues.PlainFileFailures = true;  // this program shows no DOS codes
  const std::vector<std::string>& args = ProgramArguments();
  try {
    if (AnswerHelpOrVersion(Call, args)) return 0;
    auto end = std::find(args.begin(), args.end(), "--");
    if (std::find(args.begin(), end, "--init") != end) {
      std::string why;
      SetupRequest request = ReadSetupRequest(args, why);
      if (!why.empty()) WrongCall(Call, why);
      return RunSetupInit(request);
    }
    return Round(args);
  } catch (const RunEnded& end) {
    if (!end.Unshown.empty()) WritePlainStderr(end.Unshown + "\n");
    return end.ExitCode;
  }
}
