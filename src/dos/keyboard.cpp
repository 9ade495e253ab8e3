#include "dos/keyboard.h"

#include <cerrno>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "dos/clock.h"
#include "dos/key_decoder.h"
#include "dos/terminal_modes.h"

namespace {
// Time for the rest of an escape sequence to arrive before a lone Escape counts.
constexpr int EscapeRestMs = 30;

struct KeyBuffer {
  std::uint8_t Codes[256];
  std::uint8_t Head = 0, Tail = 0;  // ring; wraps with the 8-bit counters
  char Pending[64];
  std::size_t PendingLength = 0;
  bool InWait = false;
  bool TestsOnly = false;
};
KeyBuffer Keys;

void Push(std::uint8_t code) {
  if (static_cast<std::uint8_t>(Keys.Tail + 1) == Keys.Head) return;  // full: the key is lost, as on a PC
  Keys.Codes[Keys.Tail++] = code;
}

void DecodePending(bool more_may_follow) {
  std::size_t at = 0;
  while (at < Keys.PendingLength) {
    DecodedKey key = DecodeKey(std::string_view(Keys.Pending + at, Keys.PendingLength - at), more_may_follow);
    if (key.Consumed == 0) break;
    for (int i = 0; i < key.Count; ++i) Push(key.Codes[i]);
    at += static_cast<std::size_t>(key.Consumed);
  }
  for (std::size_t i = at; i < Keys.PendingLength; ++i) Keys.Pending[i - at] = Keys.Pending[i];
  Keys.PendingLength -= at;
}

bool TerminalInput() { return !Keys.TestsOnly && ::isatty(0) && ::tcgetpgrp(0) == ::getpgrp(); }

bool InputReady(int timeout_ms) {
  pollfd p{0, POLLIN, 0};
  int r;
  do r = ::poll(&p, 1, timeout_ms);
  while (r < 0 && errno == EINTR);
  return r > 0 && (p.revents & POLLIN);
}

bool ReadSome() {
  if (Keys.PendingLength >= sizeof Keys.Pending) return false;
  ssize_t n;
  do n = ::read(0, Keys.Pending + Keys.PendingLength, sizeof Keys.Pending - Keys.PendingLength);
  while (n < 0 && errno == EINTR);
  if (n <= 0) return false;
  Keys.PendingLength += static_cast<std::size_t>(n);
  return true;
}

void FillFromTerminal(int timeout_ms) {
  if (!Keys.InWait || !InputReady(timeout_ms) || !ReadSome()) return;
  DecodePending(true);
  // A sequence cut short: give its rest a moment, then take what is there.
  if (Keys.PendingLength > 0 && InputReady(EscapeRestMs)) ReadSome();
  DecodePending(false);
}
}  // namespace

void DosKeyboardBeginWait() {
  if (Keys.InWait || !TerminalInput()) return;
  DosSaveTerminalModes();
  termios t;
  if (::tcgetattr(0, &t) != 0) return;
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  t.c_iflag &= ~static_cast<tcflag_t>(ICRNL);  // Enter gives 13, as on a PC
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  // TCSANOW: a key typed before the wait stays in the buffer and ends it.
  if (::tcsetattr(0, TCSANOW, &t) == 0) Keys.InWait = true;
}

void DosKeyboardEndWait() {
  if (!Keys.InWait) return;
  DosRestoreTerminalModes();
  Keys.InWait = false;
}

bool DosKeyWaiting() {
  if (Keys.Head == Keys.Tail) FillFromTerminal(0);
  return Keys.Head != Keys.Tail;
}

std::uint8_t DosReadKeyByte() {
  while (Keys.Head == Keys.Tail) {
    if (Keys.InWait) {
      FillFromTerminal(-1);
    } else {
      Clock.SleepMs(10);  // no key will come; the caller asked for one anyway
    }
  }
  return Keys.Codes[Keys.Head++];
}

void DosInjectKeyInputForTests(std::string_view terminal_bytes) {
  Keys.TestsOnly = true;
  for (char c : terminal_bytes) {
    if (Keys.PendingLength == sizeof Keys.Pending) DecodePending(false);
    Keys.Pending[Keys.PendingLength++] = c;
  }
  DecodePending(false);
}

void DosResetKeyboardForTests() {
  DosKeyboardEndWait();
  Keys.Head = Keys.Tail = 0;
  Keys.PendingLength = 0;
  Keys.TestsOnly = true;
}
