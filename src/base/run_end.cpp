#include "base/run_end.h"

std::string RunEndMessage;

void EndRun(int exit_code) { throw RunEnded{exit_code, {}}; }

namespace {
void KeepMessage(std::string_view message) {
  RunEndMessage.clear();
  bool at_break = false;
  for (char c : message) {
    if (c == '\r' || c == '\n') {
      at_break = true;
      continue;
    }
    if (at_break && !RunEndMessage.empty()) RunEndMessage += ' ';
    at_break = false;
    RunEndMessage += c;
  }
}
}  // namespace

void EndRunWithMessage(int exit_code, std::string_view message) {
  KeepMessage(message);
  EndRun(exit_code);
}

void StopRun(std::string_view message) {
  KeepMessage(message);
  throw RunEnded{1, std::string(message)};
}

void EndRunShown(std::string_view message) {
  KeepMessage(message);
  EndRun(1);
}
