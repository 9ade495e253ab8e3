#pragma once
// Standard output and standard error of the test process (descriptors 1
// and 2) into files while it lives, for steps run in the test process that
// write there directly, and the programs they start: what they wrote, read
// when the capture ends.
#include <string>

#include "support/scratch.h"

struct StreamCapture {
  StreamCapture();
  ~StreamCapture();  // puts the streams back when End was not called
  StreamCapture(const StreamCapture&) = delete;
  StreamCapture& operator=(const StreamCapture&) = delete;
  // Puts the streams back and reads what was written into Out and Err.
  void End();
  std::string Out, Err;

 private:
  ScratchDir Dir;
  int SavedOut = -1, SavedErr = -1;
};
