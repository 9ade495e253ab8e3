#pragma once
// Ending the run: every fatal path calls EndRun, which unwinds to main (or to
// a test) with the exit code. Files are not rolled back on the way: the few
// objects that clean up in their destructors let go of what they hold (a
// lock, a saved screen, a program's pipes); the reply conversion removes the
// replies it wrote itself before it passes the end on.
#include <string>
#include <string_view>

struct RunEnded {
  int ExitCode;
  // A message of StopRun the user has not seen yet: zt's run shows it in the
  // message box, the other programs on standard error.
  std::string Unshown;
};

[[noreturn]] void EndRun(int exit_code);
// The same for a run that ends on a message the user must see: the message is
// kept, as one line (line breaks become blanks), in RunEndMessage, so that a
// terminal run can repeat it on standard error once the screen is given back.
[[noreturn]] void EndRunWithMessage(int exit_code, std::string_view message);
// Process-wide, as the DOS program's one message of the run: the screen's
// shutdown repeats it after the box, long after the throw.
extern std::string RunEndMessage;
// The end of a run on a condition the user must see (the converter's fatal
// conditions, as the DOS program boxed them): exit code 1, the message kept
// as by EndRunWithMessage and carried, unshown, to whoever shows it.
[[noreturn]] void StopRun(std::string_view message);
// The same once the message has been shown.
[[noreturn]] void EndRunShown(std::string_view message);
