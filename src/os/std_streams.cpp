#include "os/std_streams.h"

#include <cerrno>
#include <string>
#include <unistd.h>

#include "base/cp437.h"

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

namespace {

// Per stream: a carriage return held back until the next byte shows whether
// it begins a CR LF, and whether the last byte sent ended a line.
struct PlainLines {
  bool PendingReturn = false;
  bool AtLineStart = true;
};
PlainLines PlainOut, PlainErr;

// CR LF becomes LF: the console's line ends, in a log or a mail from cron,
// would otherwise carry a stray carriage return on every line.
std::string PlainText(std::string_view text, PlainLines& lines) {
  std::string out;
  out.reserve(text.size() + 1);
  for (char c : text) {
    unsigned char b = static_cast<unsigned char>(c);
    if (lines.PendingReturn) {
      lines.PendingReturn = false;
      if (b != '\n') out += '\r';
    }
    if (b == '\r') {
      lines.PendingReturn = true;
    } else if (b == '\t' || b == '\n' || (b >= 32 && b < 127)) {
      out += c;
    } else {
      out += Cp437Glyph(b);
    }
  }
  if (!out.empty()) lines.AtLineStart = out.back() == '\n';
  return out;
}

void EndPlainLine(int fd, PlainLines& lines) {
  if (lines.PendingReturn || !lines.AtLineStart) WriteAll(fd, "\n");
  lines = PlainLines{};
}
}  // namespace

void WritePlainStdout(std::string_view text) { WriteAll(1, PlainText(text, PlainOut)); }
void WritePlainStderr(std::string_view text) { WriteAll(2, PlainText(text, PlainErr)); }

void EndPlainLines() {
  EndPlainLine(1, PlainOut);
  EndPlainLine(2, PlainErr);
}
