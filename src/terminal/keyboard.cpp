#include "terminal/keyboard.h"

#include "os/clock.h"
#include "os/terminal_io.h"
#include "os/terminal_modes.h"
#include "terminal/key_decoder.h"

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

bool TerminalInput() { return !Keys.TestsOnly && InputIsForegroundTerminal(); }

bool ReadSome() {
  if (Keys.PendingLength >= sizeof Keys.Pending) return false;
  std::size_t n = ReadInput(Keys.Pending + Keys.PendingLength, sizeof Keys.Pending - Keys.PendingLength);
  Keys.PendingLength += n;
  return n > 0;
}

void FillFromTerminal(int timeout_ms) {
  if (!Keys.InWait || !InputReady(timeout_ms) || !ReadSome()) return;
  DecodePending(true);
  // A sequence cut short: give its rest a moment, then take what is there.
  if (Keys.PendingLength > 0 && InputReady(EscapeRestMs)) ReadSome();
  DecodePending(false);
}
}  // namespace

void KeyboardBeginWait() {
  if (Keys.InWait || !TerminalInput()) return;
  if (EnterKeyWaitMode()) Keys.InWait = true;
}

void KeyboardEndWait() {
  if (!Keys.InWait) return;
  RestoreTerminalModes();
  Keys.InWait = false;
}

bool KeyWaiting() {
  if (Keys.Head == Keys.Tail) FillFromTerminal(0);
  return Keys.Head != Keys.Tail;
}

std::uint8_t ReadKeyByte() {
  while (Keys.Head == Keys.Tail) {
    if (Keys.InWait) {
      FillFromTerminal(-1);
    } else {
      Clock.SleepMs(10);  // no key will come; the caller asked for one anyway
    }
  }
  return Keys.Codes[Keys.Head++];
}

void InjectKeyInputForTests(std::string_view terminal_bytes) {
  Keys.TestsOnly = true;
  for (char c : terminal_bytes) {
    if (Keys.PendingLength == sizeof Keys.Pending) DecodePending(false);
    Keys.Pending[Keys.PendingLength++] = c;
  }
  DecodePending(false);
}

void ResetKeyboardForTests() {
  KeyboardEndWait();
  Keys.Head = Keys.Tail = 0;
  Keys.PendingLength = 0;
  Keys.TestsOnly = true;
}
