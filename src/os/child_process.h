#pragma once
// Running another program of our own suite, or a poster such as inews or
// sendmail, and waiting for it. Unlike DosRunProgram (the archiver's start,
// as the DOS program did it), the program is found on the PATH when its
// name holds no "/", it runs in this program's process group (a signal for
// the round reaches every step), its standard input may be a file, each of
// its output streams is either passed through or kept, and chosen
// descriptors are handed to it (the round's lock).
#include <string>
#include <vector>

struct ChildRun {
  std::vector<std::string> Arguments;  // [0] the program
  int Input = -1;                      // a descriptor for standard input; -1: /dev/null
  bool KeepOutput = false;             // standard output into Output, else passed through
  bool KeepError = false;              // standard error into Error, else passed through
  std::vector<int> Inherited;          // descriptors left open in the program
  std::vector<std::string> Environment;  // "NAME=value" set on top of ours
};

struct ChildOutcome {
  int StartErrno = 0;  // not 0: the program could not be started
  int ExitCode = -1;   // when it ended by itself
  int Signal = 0;      // when a signal ended it
  std::string Output, Error;
};

ChildOutcome RunChild(const ChildRun& run);
// "exit code 3", "signal 9", or why it did not start.
std::string ChildEnding(const ChildOutcome& outcome);
// True when name is a program that RunChild can start (as "command -v").
bool ProgramFound(const std::string& name);
