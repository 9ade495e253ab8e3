#include "os/error_terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

bool ErrorIsTerminal() { return ::isatty(2) == 1; }

int ErrorColumns() {
  winsize size{};
  if (::ioctl(2, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
  return size.ws_col;
}
