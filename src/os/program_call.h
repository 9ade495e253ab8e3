#pragma once
// How every program answers --help and --version, and the one way each says
// that it was called wrongly: the reason, the usage, and where to read more.
#include <string>
#include <string_view>
#include <vector>

struct ProgramCall {
  std::string_view Name;   // "qwkfetch"
  std::string_view Usage;  // the usage lines, each ending in "\n"
  std::string_view Help;   // what --help adds after the usage ("" for none)
};

// The text --help writes: usage, help, and the manual page.
std::string HelpText(const ProgramCall& call);
// "NAME (ZT) 1.01\n".
std::string VersionText(const ProgramCall& call);
// With "--help" or "--version" among the arguments (before a "--"): the
// text on standard output, and true (the caller exits 0); with both, the
// first one given is answered.
bool AnswerHelpOrVersion(const ProgramCall& call, const std::vector<std::string>& arguments);
// "NAME: why", the usage and "Try 'NAME --help' for more." on standard
// error; then EndRun(exit_code).
[[noreturn]] void WrongCall(const ProgramCall& call, std::string_view why, int exit_code = 2);
