#include "os/program_start.h"

#include <csignal>
#include <string>
#include <vector>

#include "os/dos_error.h"
#include "os/dos_file.h"
#include "os/process_start.h"

namespace {

std::uint16_t StatusOf(const ProcessEnd& end) {
  if (end.Signal) {
    int how = end.Signal == SIGINT ? 1 : 2;
    return static_cast<std::uint16_t>((how << 8) | (end.Signal & 0xFF));
  }
  return static_cast<std::uint16_t>(end.ExitCode & 0xFF);
}

int StartFailure(int error, const char* path) { return DosErrorFromErrno(error, OsOp::Start, path); }

}  // namespace

DosProgramOutcome DosRunProgram(std::string_view path, const std::vector<std::string>& arguments,
                                DosOutputChunkHandler on_output, DosOutputChunkHandler on_error) {
  if (path.empty() || path.find('\0') != std::string_view::npos) return {DosFileNotFound, DosFileNotFound};
  ProcessStart start;
  start.Arguments.emplace_back(path);
  start.Arguments.insert(start.Arguments.end(), arguments.begin(), arguments.end());
  start.OwnGroup = true;
  start.PassSignals = true;
  // The work directory's lock goes along: a run killed while its archiver
  // works keeps other runs out until the archiver ends.
  start.Lock = HeldLockHandle();
  start.Output = OutputSink::Handed;
  start.OnOutput = on_output;
  start.Error = on_error ? OutputSink::Handed : OutputSink::WithOutput;
  start.OnError = on_error;
  ProcessEnd end = StartAndWait(start);
  if (end.Failure) {
    int e = StartFailure(end.Failure.Errno, start.Arguments[0].c_str());
    return {e, static_cast<std::uint16_t>(e)};
  }
  return {DosOk, StatusOf(end)};
}
