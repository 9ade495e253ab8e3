#include "dos/std_streams.h"

#include <cerrno>
#include <string>
#include <unistd.h>

#include "dos/cp437.h"

namespace {
void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string PlainText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    unsigned char b = static_cast<unsigned char>(c);
    if (b == '\t' || b == '\r' || b == '\n' || (b >= 32 && b < 127)) {
      out += c;
    } else {
      out += Cp437Glyph(b);
    }
  }
  return out;
}
}  // namespace

void SysWriteStdout(std::string_view text) { WriteAll(1, text); }
void SysWriteStderr(std::string_view text) { WriteAll(2, text); }
void SysWritePlainStdout(std::string_view text) { WriteAll(1, PlainText(text)); }
void SysWritePlainStderr(std::string_view text) { WriteAll(2, PlainText(text)); }
