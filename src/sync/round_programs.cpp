#include "sync/round_programs.h"

#include <charconv>

#include "base/paths.h"
#include "os/child_process.h"
#include "os/environment.h"
#include "os/std_streams.h"
#include "fetch/spool_lock.h"

namespace {

// The line of output that begins with prefix; "" when none.
std::string LineStarting(const std::string& output, const std::string& prefix) {
  for (std::size_t at = 0; at < output.size();) {
    std::size_t end = output.find('\n', at);
    if (end == std::string::npos) end = output.size();
    if (output.compare(at, prefix.size(), prefix) == 0) return output.substr(at, end - at);
    at = end + 1;
  }
  return "";
}

}  // namespace

std::string ProgramBesideUs(const std::string& name) {
  std::string own = OwnProgramPath();
  if (!own.empty()) {
    std::string beside = DirectoryOf(own) + name;
    if (ProgramFound(beside)) return beside;
  }
  return name;
}

StepRun RunStep(const std::string& program, const std::vector<std::string>& arguments, int lock, bool hand_lock_over,
                const std::vector<std::string>& environment) {
  ChildRun run;
  run.Arguments.push_back(program);
  run.Arguments.insert(run.Arguments.end(), arguments.begin(), arguments.end());
  run.KeepOutput = true;
  run.Environment = environment;
  run.Lock = lock;
  if (hand_lock_over) run.LockVariable = SpoolLockVariable;
  ChildOutcome outcome = RunChild(run);
  WriteAll(1, outcome.Output);
  StepRun step;
  step.Output = std::move(outcome.Output);
  step.Ok = !outcome.Failure && !outcome.Signal && outcome.ExitCode == 0;
  if (!step.Ok) step.Ending = outcome.Failure ? ChildEnding(outcome) : program + " ended with " + ChildEnding(outcome);
  return step;
}

long NumberAfter(const std::string& output, const std::string& prefix) {
  std::string line = LineStarting(output, prefix);
  std::size_t digit = line.find_first_of("0123456789", prefix.size());
  if (line.empty() || digit == std::string::npos) return -1;
  long value = -1;
  std::from_chars(line.data() + digit, line.data() + line.size(), value);
  return value;
}

std::string PacketPathIn(const std::string& output, const std::string& prefix) {
  std::string line = LineStarting(output, prefix);
  std::size_t at = line.rfind("packet ");
  if (at == std::string::npos) return "";
  std::string path = line.substr(at + 7);
  std::size_t end = path.find(';');
  return end == std::string::npos ? path : path.substr(0, end);
}
