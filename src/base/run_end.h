#pragma once
// Ending the run: every fatal path calls EndRun, which unwinds to main (or to
// a test) with the exit code. Nothing is rolled back or cleaned up on the way:
// no object owned by the run does file work in its destructor.

struct RunEnded {
  int ExitCode;
};

[[noreturn]] void EndRun(int exit_code);
