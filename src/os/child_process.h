#pragma once
// Running another program of our own suite, or a poster such as inews or
// sendmail, and waiting for it (through StartAndWait, process_start.h): the
// program is found on the PATH when its name holds no "/", it runs in our
// process group (what ends the group ends it too) and an ending signal for
// us alone is passed on to it and waited for, so that none outlives a
// killed round holding its lock;
// its standard input may be a file, each of its output streams is either
// passed through or kept, and a lock may be handed on to it.
#include <string>
#include <vector>

#include "os/os_error.h"

struct ChildRun {
  std::vector<std::string> Arguments;  // [0] the program
  int Input = -1;                      // a descriptor for standard input; -1: /dev/null
  bool KeepOutput = false;             // standard output into Output, else passed through
  bool KeepError = false;              // standard error into Error, else passed through
  int Lock = -1;                       // a lock held open in the program (as descriptor 3)
  std::string LockVariable;            // when set: this variable names the lock's number
  std::vector<std::string> Environment;  // "NAME=value" set on top of ours
};

struct ChildOutcome {
  OsError Failure;     // it could not be started, or its end not be known
  int ExitCode = -1;   // when it ended by itself
  int Signal = 0;      // when a signal ended it
  std::string Output, Error;
};

ChildOutcome RunChild(const ChildRun& run);
// "exit code 3", "ended by signal 9", or the failure's OsErrorText.
std::string ChildEnding(const ChildOutcome& outcome);
// True when name is a program that RunChild can start (as "command -v").
bool ProgramFound(const std::string& name);
