#pragma once
// An outside program run inside a box on the display: the box shows the
// program and its command line and everything the program writes, and when it
// has ended the screen is put back exactly as it was.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The outcome of the last call, kept until the next one. ProgramStartError:
// 0 when the program started, else its DOS code. ProgramStatus: the start
// error when the start failed, else high byte 0 for a normal end with the
// exit code in the low byte, 1 when ended by SIGINT, 2 by another signal.
extern int ProgramStartError;
extern std::uint16_t ProgramStatus;

// The box covers left..right, top..bottom; the program's output goes to the
// text area one cell inside it.
void RunInWindow(int left, int top, int right, int bottom, std::uint8_t attr, std::string_view path,
                 const std::vector<std::string>& arguments);
// Starts the program, shows its output at the console's cursor as it arrives,
// waits for its end and returns its status; records ProgramStartError. In
// plain mode its standard error goes to the failure output instead.
std::uint16_t RunProgram(std::string_view path, const std::vector<std::string>& arguments);
