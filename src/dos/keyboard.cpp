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
KeyBuffer K;

void Push(std::uint8_t code) {
  if (static_cast<std::uint8_t>(K.Tail + 1) == K.Head) return;  // full: the key is lost, as on a PC
  K.Codes[K.Tail++] = code;
}

void DecodePending(bool more_may_follow) {
  std::size_t at = 0;
  while (at < K.PendingLength) {
    DecodedKey key = DecodeKey(std::string_view(K.Pending + at, K.PendingLength - at), more_may_follow);
    if (key.Consumed == 0) break;
    for (int i = 0; i < key.Count; ++i) Push(key.Codes[i]);
    at += static_cast<std::size_t>(key.Consumed);
  }
  for (std::size_t i = at; i < K.PendingLength; ++i) K.Pending[i - at] = K.Pending[i];
  K.PendingLength -= at;
}

bool TerminalInput() { return !K.TestsOnly && ::isatty(0) && ::tcgetpgrp(0) == ::getpgrp(); }

bool InputReady(int timeout_ms) {
  pollfd p{0, POLLIN, 0};
  int r;
  do r = ::poll(&p, 1, timeout_ms);
  while (r < 0 && errno == EINTR);
  return r > 0 && (p.revents & POLLIN);
}

bool ReadSome() {
  if (K.PendingLength >= sizeof K.Pending) return false;
  ssize_t n;
  do n = ::read(0, K.Pending + K.PendingLength, sizeof K.Pending - K.PendingLength);
  while (n < 0 && errno == EINTR);
  if (n <= 0) return false;
  K.PendingLength += static_cast<std::size_t>(n);
  return true;
}

void FillFromTerminal(int timeout_ms) {
  if (!K.InWait || !InputReady(timeout_ms) || !ReadSome()) return;
  DecodePending(true);
  // A sequence cut short: give its rest a moment, then take what is there.
  if (K.PendingLength > 0 && InputReady(EscapeRestMs)) ReadSome();
  DecodePending(false);
}
}  // namespace

void SysKeyboardBeginWait() {
  if (K.InWait || !TerminalInput()) return;
  SysSaveTerminalModes();
  termios t;
  if (::tcgetattr(0, &t) != 0) return;
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  t.c_iflag &= ~static_cast<tcflag_t>(ICRNL);  // Enter gives 13, as on a PC
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  // TCSANOW: a key typed before the wait stays in the buffer and ends it.
  if (::tcsetattr(0, TCSANOW, &t) == 0) K.InWait = true;
}

void SysKeyboardEndWait() {
  if (!K.InWait) return;
  SysRestoreTerminalModes();
  K.InWait = false;
}

bool SysKeyWaiting() {
  if (K.Head == K.Tail) FillFromTerminal(0);
  return K.Head != K.Tail;
}

std::uint8_t SysReadKeyByte() {
  while (K.Head == K.Tail) {
    if (K.InWait) {
      FillFromTerminal(-1);
    } else {
      Clock.SleepMs(10);  // no key will come; the caller asked for one anyway
    }
  }
  return K.Codes[K.Head++];
}

void SysInjectKeyInputForTests(std::string_view terminal_bytes) {
  K.TestsOnly = true;
  for (char c : terminal_bytes) {
    if (K.PendingLength == sizeof K.Pending) DecodePending(false);
    K.Pending[K.PendingLength++] = c;
  }
  DecodePending(false);
}

void SysResetKeyboardForTests() {
  SysKeyboardEndWait();
  K.Head = K.Tail = 0;
  K.PendingLength = 0;
  K.TestsOnly = true;
}
