#include "os/terminal_io.h"

#include <cerrno>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "os/terminal_modes.h"

bool InputIsForegroundTerminal() { return ::isatty(0) && ::tcgetpgrp(0) == ::getpgrp(); }

bool EnterKeyWaitMode() {
  SaveTerminalModes();
  termios t;
  if (::tcgetattr(0, &t) != 0) return false;
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  t.c_iflag &= ~static_cast<tcflag_t>(ICRNL);  // Enter gives 13, as on a PC
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  // TCSANOW: a key typed before the wait stays in the buffer and ends it.
  return ::tcsetattr(0, TCSANOW, &t) == 0;
}

bool InputReady(int timeout_ms) {
  pollfd p{0, POLLIN, 0};
  int r;
  do r = ::poll(&p, 1, timeout_ms);
  while (r < 0 && errno == EINTR);
  return r > 0 && (p.revents & POLLIN);
}

std::size_t ReadInput(char* to, std::size_t size) {
  ssize_t n;
  do n = ::read(0, to, size);
  while (n < 0 && errno == EINTR);
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

bool OutputIsTerminal() { return ::isatty(1); }

bool OutputTerminalSize(int& columns, int& rows) {
  winsize ws{};
  if (::ioctl(1, TIOCGWINSZ, &ws) != 0) return false;
  columns = ws.ws_col;
  rows = ws.ws_row;
  return true;
}
