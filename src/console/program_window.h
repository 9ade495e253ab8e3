#pragma once
// An outside program run inside a box on the display: the box shows the
// program and its command line and everything the program writes, and when it
// has ended the screen is put back exactly as it was.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "os/program_start.h"

// The box covers left..right, top..bottom; the program's output goes to the
// text area one cell inside it. Returns how the program started and ended.
DosProgramOutcome RunInWindow(int left, int top, int right, int bottom, std::uint8_t attr, std::string_view path,
                 const std::vector<std::string>& arguments);
// Starts the program, shows its output at the console's cursor as it arrives,
// waits for its end and returns how it started and ended. In plain mode its
// standard error goes to the failure output instead.
DosProgramOutcome RunProgram(std::string_view path, const std::vector<std::string>& arguments);
