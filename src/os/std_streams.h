#pragma once
// Standard output and standard error, written at once (no buffering), so
// that lines keep their order with the program's other output.
#include <string_view>

// Every byte to the descriptor, through interrupted and short writes; it
// gives up on an error. Async-signal-safe: it calls write alone.
void WriteAll(int fd, std::string_view bytes);
// Standard output or standard error, made safe for a terminal: control bytes other than tab, carriage
// return and line feed, and bytes 128 to 255, are shown as the Unicode glyphs
// of code page 437, so that no byte of an article can act on a terminal.
// A CR LF line end goes out as LF.
void WritePlainStdout(std::string_view text);
void WritePlainStderr(std::string_view text);
// Ends the last line of each plain stream, when one is left open, so that
// what follows the run starts on a line of its own.
void EndPlainLines();
