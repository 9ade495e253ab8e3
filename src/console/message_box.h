#pragma once
// The message box of a fatal condition: a red box with the message centred,
// a wait of up to five seconds for a key, then the display as before. The
// caller ends the run with exit code 1 right after it. In plain mode the
// message goes to standard error as one line and nothing waits.
#include <cstdint>
#include <string_view>

void ShowMessage(std::string_view text);
// The one way to end the run on a condition the user must see: the message
// box, then exit code 1.
[[noreturn]] void StopWithMessage(std::string_view text);
// Key code of the next key, or 255 when limit_ms passed without one.
std::uint8_t WaitKeyOrTimeout(std::int32_t limit_ms);
bool KeyAvailable();
std::uint8_t ReadKeyCode();
void GiveUpTimeSlice();
// Milliseconds since midnight, from the clock's local time.
std::int32_t TimeOfDayMs();
