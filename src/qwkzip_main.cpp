#include "base/run_end.h"
#include "os/environment.h"
#include "zip/qwkzip_run.h"

int main(int argc, char** argv) {
  SetProgramArguments(argc, argv);
  try {
    RunQwkZip(ProgramArguments());
  } catch (const RunEnded& end) {
    return end.ExitCode;
  }
  return 0;
}
