// The process-wide output bindings that fixtures redirect (the diagnostic
// stream, the plain output and error sinks) are put back after every test,
// so that a test run in one process with others meets the program's own.
#include <gtest/gtest.h>

#include "console/console_text.h"
#include "os/std_streams.h"
#include "io/debug_output.h"

namespace {

TextStream* const DefaultDebugOutput = debug_output;

struct RestoreOutputs : ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    debug_output = DefaultDebugOutput;
    FailureTextSink = ConsoleWriteFailure;
    PlainOutputSink = WritePlainStdout;
    PlainErrorSink = WritePlainStderr;
  }
};

const bool Registered = [] {
  FailureTextSink = ConsoleWriteFailure;
  ::testing::UnitTest::GetInstance()->listeners().Append(new RestoreOutputs);
  return true;
}();

}  // namespace
