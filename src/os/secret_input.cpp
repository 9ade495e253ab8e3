#include "os/secret_input.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "os/os_error.h"
#include "os/std_streams.h"

namespace {
// One line of standard input, byte by byte: nothing after it is taken from
// the stream.
bool ReadLine(std::string& line, std::string& error) {
  char c;
  for (;;) {
    ssize_t n = ::read(0, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "cannot read the password: " + OsErrorReason(OsFailure(OsOp::Read, "standard input"));
      return false;
    }
    if (n == 0) {
      if (line.empty()) error = "no password given: standard input ended";
      return !line.empty();
    }
    if (c == '\n') return true;
    line += c;
  }
}
}  // namespace

std::string DosReadSecret(std::string_view prompt, std::string& error) {
  std::string secret;
  termios saved;
  bool terminal = ::isatty(0) && ::tcgetattr(0, &saved) == 0;
  if (terminal) {
    WriteAll(2, prompt);
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ECHONL;
    ::tcsetattr(0, TCSAFLUSH, &quiet);
  }
  bool read = ReadLine(secret, error);
  if (terminal) ::tcsetattr(0, TCSAFLUSH, &saved);
  if (!secret.empty() && secret.back() == '\r') secret.pop_back();
  if (read && secret.empty()) error = "no password given: the line was empty";
  return error.empty() ? secret : std::string();
}
