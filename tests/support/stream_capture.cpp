#include "support/stream_capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

StreamCapture::StreamCapture() {
  std::fflush(stdout);
  std::fflush(stderr);
  SavedOut = ::dup(1);
  SavedErr = ::dup(2);
  int out = ::open((Dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  int err = ::open((Dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ::dup2(out, 1);
  ::dup2(err, 2);
  ::close(out);
  ::close(err);
}

void StreamCapture::End() {
  if (SavedOut < 0) return;
  std::fflush(stdout);
  std::fflush(stderr);
  ::dup2(SavedOut, 1);
  ::dup2(SavedErr, 2);
  ::close(SavedOut);
  ::close(SavedErr);
  SavedOut = SavedErr = -1;
  Out = ReadFileBytes(Dir / "out");
  Err = ReadFileBytes(Dir / "err");
}

StreamCapture::~StreamCapture() { End(); }
