#include "terminal/key_decoder.h"

namespace {
constexpr std::uint8_t Esc = 0x1B;

// PC scan codes of the extended keys.
enum : std::uint8_t {
  KeyHome = 71, KeyUp = 72, KeyPageUp = 73, KeyLeft = 75, KeyRight = 77, KeyEnd = 79, KeyDown = 80,
  KeyPageDown = 81, KeyInsert = 82, KeyDelete = 83, KeyF1 = 59, KeyF11 = 133, KeyF12 = 134,
};

DecodedKey Ordinary(std::uint8_t code, int consumed) { return {consumed, 1, {code, 0}}; }
DecodedKey Extended(std::uint8_t scan, int consumed) { return {consumed, 2, {0, scan}}; }
DecodedKey Incomplete() { return {0, 0, {0, 0}}; }

// The final letter of "ESC [ ... x" or "ESC O x".
int LetterKey(char letter) {
  switch (letter) {
    case 'A': return KeyUp;
    case 'B': return KeyDown;
    case 'C': return KeyRight;
    case 'D': return KeyLeft;
    case 'H': return KeyHome;
    case 'F': return KeyEnd;
    case 'P': return KeyF1;
    case 'Q': return KeyF1 + 1;
    case 'R': return KeyF1 + 2;
    case 'S': return KeyF1 + 3;
    default: return -1;
  }
}

// The number of "ESC [ n ~" (modifiers after ";" do not matter).
int TildeKey(int n) {
  switch (n) {
    case 1: case 7: return KeyHome;
    case 2: return KeyInsert;
    case 3: return KeyDelete;
    case 4: case 8: return KeyEnd;
    case 5: return KeyPageUp;
    case 6: return KeyPageDown;
    case 11: case 12: case 13: case 14: case 15: return KeyF1 + (n - 11);
    case 17: case 18: case 19: case 20: case 21: return KeyF1 + 5 + (n - 17);
    case 23: return KeyF11;
    case 24: return KeyF12;
    default: return -1;
  }
}

DecodedKey Csi(std::string_view in, bool more_may_follow) {
  // The Linux console's F1 to F5: ESC [ [ A to E.
  if (in.size() >= 3 && in[2] == '[') {
    if (in.size() < 4) return more_may_follow ? Incomplete() : Ordinary(Esc, 1);
    if (in[3] >= 'A' && in[3] <= 'E') return Extended(static_cast<std::uint8_t>(KeyF1 + (in[3] - 'A')), 4);
    return Ordinary(Esc, 4);
  }
  std::size_t i = 2;
  int first = -1;
  bool in_first = true;
  while (i < in.size()) {
    unsigned char b = static_cast<unsigned char>(in[i]);
    if (b >= 0x40 && b <= 0x7E) break;  // final byte
    if (b < 0x20 || b > 0x3F) return Ordinary(Esc, 1);  // not a sequence after all
    if (b >= '0' && b <= '9' && in_first) first = (first < 0 ? 0 : first * 10) + (b - '0');
    if (first > 1000) first = 1000;
    if (b == ';') in_first = false;
    ++i;
  }
  if (i >= in.size()) return more_may_follow ? Incomplete() : Ordinary(Esc, 1);
  int consumed = static_cast<int>(i + 1);
  int key = in[i] == '~' ? TildeKey(first) : LetterKey(in[i]);
  // A key we do not know still counts as a key press.
  return key < 0 ? Ordinary(Esc, consumed) : Extended(static_cast<std::uint8_t>(key), consumed);
}
}  // namespace

DecodedKey DecodeKey(std::string_view in, bool more_may_follow) {
  std::uint8_t b = static_cast<std::uint8_t>(in[0]);
  if (b == 127) return Ordinary(8, 1);  // the terminal's Backspace
  if (b != Esc) return Ordinary(b, 1);
  if (in.size() < 2) return more_may_follow ? Incomplete() : Ordinary(Esc, 1);
  if (in[1] == '[') return Csi(in, more_may_follow);
  if (in[1] == 'O') {
    if (in.size() < 3) return more_may_follow ? Incomplete() : Ordinary(Esc, 1);
    int key = LetterKey(in[2]);
    return key < 0 ? Ordinary(Esc, 3) : Extended(static_cast<std::uint8_t>(key), 3);
  }
  return Ordinary(Esc, 1);
}
