#include "base/run_end.h"
#include "os/environment.h"
#include "run/run_sequence.h"

int main(int argc, char** argv) {
  SetProgramArguments(argc, argv);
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
