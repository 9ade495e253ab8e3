#pragma once
// The message box of a fatal condition: a red box with the message centred,
// a wait of up to five seconds for a key, then the display as before. The
// caller ends the run with exit code 1 right after it. In plain mode the
// message goes to standard error as one line and nothing waits.
#include <cstdint>
#include <string_view>

void ShowMessage(std::string_view text);
// zt's run ending on a condition the user must see: the message box, then
// exit code 1. The steps below the run end with StopRun (base/run_end.h);
// the run shows their message with the same box.
[[noreturn]] void StopWithMessage(std::string_view text);
// Key code of the next key, or 255 when limit_ms passed without one.
std::uint8_t WaitKeyOrTimeout(std::int32_t limit_ms);
bool KeyAvailable();
std::uint8_t ReadKeyCode();
void GiveUpTimeSlice();
// Milliseconds since midnight, from the clock's local time.
std::int32_t TimeOfDayMs();
