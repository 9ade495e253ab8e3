#pragma once
// Drives the run sequence inside the test process: arguments and program
// path of the test's choosing, plain mode, standard output and standard
// error captured, and a fresh start of every process-wide value.
#include <functional>
#include <string>
#include <vector>

#include "support/run_state_reset.h"

// Captures what the console prints in plain mode while it lives.
struct PlainCapture {
  PlainCapture();
  ~PlainCapture();
  PlainCapture(const PlainCapture&) = delete;
  PlainCapture& operator=(const PlainCapture&) = delete;
  const std::string& Stdout() const;
  const std::string& Stderr() const;
};


struct InProcessResult {
  bool Ended = false;  // the run left through EndRun
  int ExitCode = 0;    // EndRun's code, or 0 when the sequence reached its end
  std::string Stdout;
  std::string Stderr;
};

// RunSequence with the program at program_path and the arguments, every
// other process-wide value as it stands.
InProcessResult RunSequenceAs(const std::string& program_path, const std::vector<std::string>& arguments);
// ResetRunState, then RunSequence with the program at program_path (its
// directory is where the configuration is looked for).
InProcessResult RunSequenceInProcess(const std::string& program_path, const std::vector<std::string>& arguments);

// The exit code the step ended the run with; -1 when it returned. A message
// the step stopped on is shown in the box first, as zt's run shows it.
int ExitCodeOf(const std::function<void()>& step);

// The characters of count cells from (column, row) on.
std::string ScreenChars(int column, int row, int count);
