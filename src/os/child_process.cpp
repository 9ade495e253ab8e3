#include "os/child_process.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "os/process_start.h"

ChildOutcome RunChild(const ChildRun& run) {
  ProcessStart start;
  start.Arguments = run.Arguments;
  start.SearchPath = true;
  // Our process group, so that whatever ends the whole group (the
  // terminal, a kill of the session) ends the program too; a signal for us
  // alone is passed on.
  start.PassSignals = true;
  start.Input = run.Input;
  start.Lock = run.Lock;
  start.Environment = run.Environment;
  if (run.Lock >= 0 && !run.LockVariable.empty())
    start.Environment.push_back(run.LockVariable + "=" + std::to_string(HandedLockDescriptor));
  start.Output = run.KeepOutput ? OutputSink::Kept : OutputSink::Through;
  start.Error = run.KeepError ? OutputSink::Kept : OutputSink::Through;
  ProcessEnd end = StartAndWait(start);
  return {std::move(end.Failure), end.ExitCode, end.Signal, std::move(end.Output), std::move(end.Error)};
}

std::string ChildEnding(const ChildOutcome& outcome) {
  if (outcome.Failure) return OsErrorText(outcome.Failure);
  if (outcome.Signal) return "ended by signal " + std::to_string(outcome.Signal);
  return "exit code " + std::to_string(outcome.ExitCode);
}

bool ProgramFound(const std::string& name) {
  if (name.empty()) return false;
  auto runnable = [](const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
  };
  if (name.find('/') != std::string::npos) return runnable(name);
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t at = 0;
  for (;;) {
    std::size_t end = dirs.find(':', at);
    std::string dir = dirs.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (runnable((dir.empty() ? std::string(".") : dir) + "/" + name)) return true;
    if (end == std::string::npos) return false;
    at = end + 1;
  }
}
