#pragma once
// The keyboard: keys from the terminal on standard input, held as the PC
// keyboard buffer holds them (an extended key is 0 followed by its scan code).
// Keys are read only during a wait, in non-canonical mode without echo;
// without a terminal on standard input no key ever arrives.
#include <cstdint>
#include <string_view>

// Enter and leave the wait's terminal modes (nothing without a terminal, or
// when the program is not in the terminal's foreground).
void KeyboardBeginWait();
void KeyboardEndWait();
// True when a code is waiting; looks at the terminal without blocking.
bool KeyWaiting();
// The next code, waiting for one when none is there.
std::uint8_t ReadKeyByte();

// Tests: terminal input as if typed (decoded like real input), and an empty
// buffer with the terminal left alone.
void InjectKeyInputForTests(std::string_view terminal_bytes);
void ResetKeyboardForTests();
