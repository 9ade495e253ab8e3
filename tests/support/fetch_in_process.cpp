#include "support/fetch_in_process.h"

#include "base/run_end.h"
#include "fetch/fetch_run.h"
#include "fetch/listed_groups.h"
#include "nntp/nntp_settings.h"
#include "setup/config.h"
#include "setup/config_paths.h"
#include "setup/run_values.h"
#include "support/loopback_nntp.h"
#include "support/run_state_reset.h"
#include "support/stream_capture.h"

InProcessFetch FetchInProcess(const FetchSite& site, const std::vector<OsFault>& faults) {
  ResetRunState();
  ClearOsFaults();
  for (const OsFault& fault : faults) AddOsFault(fault);
  InProcessFetch result;
  TraceOsCalls(&result.Calls);
  StreamCapture capture;
  try {
    RunValues.ConfigPath = site.Config;
    ReadConfig();
    FetchRun run;
    run.Groups = ReadListedGroups(ListPathFor(RunValues.ConfigPath));
    run.Settings = ReadNntpSettings(NntpSettingsPathFor(RunValues.ConfigPath));
    run.State.SpoolDir = Config.SpoolDir.Str();
    result.ExitCode = RunFetch(run);
  } catch (const RunEnded& end) {
    result.ExitCode = end.ExitCode;
    result.Err = end.Unshown.empty() ? RunEndMessage : end.Unshown;  // as the main says it
  }
  capture.End();
  TraceOsCalls(nullptr);
  ClearOsFaults();
  result.Out = capture.Out;
  result.Err = capture.Err + result.Err;
  return result;
}

FetchRun LoopbackFetchRun(int port, const std::string& spool, const std::string& group) {
  FetchRun run;
  run.Settings = LoopbackNntpSettings(port, 10);
  run.Groups = {group};
  run.State.SpoolDir = spool + "/";
  run.Now = [] { return LoopbackFetchTime; };
  return run;
}
