#include "io/debug_output.h"

#include <string>

#include "console/console_text.h"

namespace {
TextStream ConsoleFailureStream{ConsoleWriteFailure};
}

TextStream* debug_output = &ConsoleFailureStream;

void WriteConsoleFailureText(std::string_view text) { ConsoleWriteFailure(text); }

void WriteDebugLine(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  debug_output->Write(line);
}
