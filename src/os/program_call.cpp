#include "os/program_call.h"

#include "base/run_end.h"
#include "os/std_streams.h"

#ifndef ZT_VERSION
#define ZT_VERSION "unknown"
#endif

std::string HelpText(const ProgramCall& call) {
  std::string text(call.Usage);
  if (!call.Help.empty()) text += "\n" + std::string(call.Help);
  text += "\nThe manual: man " + std::string(call.Name) + "\n";
  return text;
}

std::string VersionText(const ProgramCall& call) { return std::string(call.Name) + " (ZT) " ZT_VERSION "\n"; }

bool AnswerHelpOrVersion(const ProgramCall& call, const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    if (argument == "--") return false;
    if (argument == "--help") {
      WriteAll(1, HelpText(call));
      return true;
    }
    if (argument == "--version") {
      WriteAll(1, VersionText(call));
      return true;
    }
  }
  return false;
}

void WrongCall(const ProgramCall& call, std::string_view why, int exit_code) {
  std::string name(call.Name);
  WritePlainStderr(name + ": " + std::string(why) + "\n" + std::string(call.Usage) + "Try '" + name +
                      " --help' for more.\n");
  EndRun(exit_code);
}
