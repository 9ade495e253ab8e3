#pragma once
// The one way this suite starts another program and waits for it: the
// archiver, the round's steps, a poster such as inews or sendmail. What the
// callers differ in is said per start: whether a bare name is looked up on
// the PATH, whether the program gets a process group of its own, whether
// the ending signals (SIGINT, SIGTERM, SIGHUP) are passed on to it and it is
// waited for before we end,
// which descriptor is handed on as the lock, and where each output stream
// goes. Arguments are passed each whole, no shell. The program starts with
// no signal blocked and with the default action for every signal we catch;
// signals ignored by whoever started us (nohup) stay ignored, as a shell
// leaves them (SIGCHLD aside: set back to its default here, so that the end
// of the program can be waited for). Descriptors other than 0, 1, 2 and the
// handed-on lock are not open in the program.
#include <string>
#include <string_view>
#include <vector>

#include "os/os_error.h"

// Where an output stream of the program goes.
enum class OutputSink {
  Through,     // our own stream of the same number
  Kept,        // into ProcessEnd::Output or ::Error
  Handed,      // to the chunk handler, as the bytes arrive
  WithOutput,  // standard error only: wherever standard output goes
};

using OutputChunkHandler = void (*)(std::string_view chunk);

// The lock's number in a started program: it is always handed on as this.
inline constexpr int HandedLockDescriptor = 3;

struct ProcessStart {
  std::vector<std::string> Arguments;  // [0] the program
  bool SearchPath = false;             // a name without "/" is looked up on the PATH
  bool OwnGroup = false;               // a process group of its own
  bool PassSignals = false;            // an ending signal for us passed on to it, and waited for
  int Input = -1;                      // descriptor for standard input; -1: /dev/null
  int Lock = -1;                       // a lock held open in the program as HandedLockDescriptor
  std::vector<std::string> Environment;  // "NAME=value" set on top of ours
  OutputSink Output = OutputSink::Through, Error = OutputSink::Through;
  OutputChunkHandler OnOutput = nullptr, OnError = nullptr;  // for Handed
};

// The start and the wait each ask the fault seam first, by the program's
// name as given.
struct ProcessEnd {
  // Start: the program did not start; Wait: it ran, but how it ended is
  // not known (ExitCode stays -1). Its Path is the program as given.
  OsError Failure;
  int ExitCode = -1;   // when it ended by itself
  int Signal = 0;      // when a signal ended it
  std::string Output, Error;  // the Kept streams
};

ProcessEnd StartAndWait(const ProcessStart& start);
