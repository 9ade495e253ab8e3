#pragma once
// Runs a program as a child process the way a script or cron job would:
// standard input from /dev/null, standard output and standard error captured
// (so the program sees no terminal and runs in plain mode).
#include <string>
#include <vector>

struct ProgramResult {
  int ExitCode = -1;   // -1 when the program did not exit normally
  int Signal = 0;      // the signal that ended it, if one did
  bool TimedOut = false;
  std::string Stdout;
  std::string Stderr;
};

// program: a path; arguments: after the program name; cwd: the directory to
// run in; environment: extra NAME=VALUE entries. A program still running
// after timeout_ms is killed and TimedOut set.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& cwd, const std::vector<std::string>& environment = {},
                         int timeout_ms = 60000);
