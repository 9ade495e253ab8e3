#pragma once
// Ending the run: every fatal path calls EndRun, which unwinds to main (or to
// a test) with the exit code. Nothing is rolled back or cleaned up on the way:
// no object owned by the run does file work in its destructor.
#include <string>
#include <string_view>

struct RunEnded {
  int ExitCode;
};

[[noreturn]] void EndRun(int exit_code);
// The same for a run that ends on a message the user must see: the message is
// kept, as one line (line breaks become blanks), in RunEndMessage, so that a
// terminal run can repeat it on standard error once the screen is given back.
[[noreturn]] void EndRunWithMessage(int exit_code, std::string_view message);
extern std::string RunEndMessage;
