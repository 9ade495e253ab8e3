#pragma once
// The terminal's system calls that the keyboard and the presenter need: key
// bytes from standard input, the wait's input mode, the size of standard
// output's terminal.
#include <cstddef>

// True when standard input is a terminal and this process is in its
// foreground (a job in the background must not touch its modes).
bool InputIsForegroundTerminal();
// Standard input in non-canonical mode without echo, CR kept as 13, reads
// returning at once (the modes are saved first, see terminal_modes.h).
bool EnterKeyWaitMode();
// True when a byte can be read from standard input within timeout_ms (-1: wait).
bool InputReady(int timeout_ms);
// Up to size bytes from standard input; 0 at its end or on an error.
std::size_t ReadInput(char* to, std::size_t size);
// True when standard output is a terminal.
bool OutputIsTerminal();
// The size of standard output's terminal; false when it cannot be asked.
bool OutputTerminalSize(int& columns, int& rows);
