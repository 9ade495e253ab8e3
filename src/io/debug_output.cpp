#include "io/debug_output.h"

#include <string>

#include "os/std_streams.h"

void (*FailureTextSink)(std::string_view text) = WritePlainStderr;

namespace {
void WriteToFailureSink(std::string_view text) { FailureTextSink(text); }
TextStream FailureStream{WriteToFailureSink};
}  // namespace

TextStream* debug_output = &FailureStream;

void WriteConsoleFailureText(std::string_view text) { FailureTextSink(text); }

void WriteDebugLine(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  debug_output->Write(line);
}
