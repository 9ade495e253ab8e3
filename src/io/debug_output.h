#pragma once
// The diagnostic stream. debug_output designates the console output of
// failure lines: in a terminal they show at the cursor in the console window;
// without one they go to standard error.
#include <string_view>

struct TextStream {
  void (*Write)(std::string_view text);
};

extern TextStream* debug_output;

// Writes text (no line end added) to the console's failure output.
void WriteConsoleFailureText(std::string_view text);
// Writes one line: the text and a line end, on debug_output.
void WriteDebugLine(std::string_view text);
