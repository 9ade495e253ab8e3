#pragma once
// The diagnostic stream. debug_output designates where failure lines go:
// standard error until the console binds its failure output at start-up (in
// a terminal they then show at the cursor in the console window).
#include <string_view>

struct TextStream {
  void (*Write)(std::string_view text);
};

extern TextStream* debug_output;

// The failure output that debug_output writes to by default; the console
// replaces it with its own when it starts.
extern void (*FailureTextSink)(std::string_view text);

// Writes text (no line end added) to the failure output.
void WriteConsoleFailureText(std::string_view text);
// Writes one line: the text and a line end, on debug_output.
void WriteDebugLine(std::string_view text);
