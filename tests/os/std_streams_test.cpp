#include "os/std_streams.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {
// What the plain writes of one case send to standard error, read back
// through a pipe put in its place.
std::string SentToStderr(const std::vector<std::string>& chunks) {
  int pipe_fds[2];
  EXPECT_EQ(::pipe(pipe_fds), 0);
  int saved = ::dup(2);
  ::dup2(pipe_fds[1], 2);
  for (const std::string& chunk : chunks) WritePlainStderr(chunk);
  EndPlainLines();
  ::dup2(saved, 2);
  ::close(saved);
  ::close(pipe_fds[1]);
  std::string sent;
  char buffer[256];
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) sent.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe_fds[0]);
  return sent;
}
}  // namespace

TEST(PlainStreams, LineEndsAndUnsafeBytes) {
  struct Case {
    const char* name;
    std::vector<std::string> chunks;
    std::string sent;
  } cases[] = {
      {"CR LF becomes LF", {"one\r\ntwo\r\n"}, "one\ntwo\n"},
      {"CR LF split between writes", {"one\r", "\ntwo\r\n"}, "one\ntwo\n"},
      {"a lone CR is kept", {"50%\r", "100%\r\n"}, "50%\r100%\n"},
      {"the last line is ended", {"\r\nLargest available block is 0 bytes."}, "\nLargest available block is 0 bytes.\n"},
      {"a CR left at the end ends the line", {"done\r"}, "done\n"},
      {"nothing written, nothing added", {}, ""},
      {"escape and C1 bytes as glyphs", {"a\x1b[2Jb\x9b\n"}, "a\u2190[2Jb\u00a2\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(SentToStderr(c.chunks), c.sent) << c.name;
}
