#pragma once
// Terminal input to PC keyboard codes: an ordinary key gives its code; a
// terminal escape sequence for an arrow, Home, End, Page Up/Down, Insert,
// Delete or F1 to F12 gives 0 followed by the key's PC scan code, as the
// BIOS keyboard buffer holds it.
#include <cstdint>
#include <string_view>

struct DecodedKey {
  int Consumed;           // bytes of input used; 0: an incomplete sequence, wait for more
  int Count;              // codes in Codes (1 or 2)
  std::uint8_t Codes[2];
};

// Decodes the key at the start of input (not empty). With more_may_follow an
// escape sequence cut short waits for its rest; otherwise a lone Escape is 27.
DecodedKey DecodeKey(std::string_view input, bool more_may_follow);
