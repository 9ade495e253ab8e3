#pragma once
// The terminal's system calls that the keyboard and the presenter need: key
// bytes from standard input, the wait's input mode, the size of standard
// output's terminal.
#include <cstddef>

// True when standard input is a terminal and this process is in its
// foreground (a job in the background must not touch its modes).
bool DosInputIsForegroundTerminal();
// Standard input in non-canonical mode without echo, CR kept as 13, reads
// returning at once (the modes are saved first, see terminal_modes.h).
bool DosEnterKeyWaitMode();
// True when a byte can be read from standard input within timeout_ms (-1: wait).
bool DosInputReady(int timeout_ms);
// Up to size bytes from standard input; 0 at its end or on an error.
std::size_t DosReadInput(char* to, std::size_t size);
// True when standard output is a terminal.
bool DosOutputIsTerminal();
// The size of standard output's terminal; false when it cannot be asked.
bool DosOutputTerminalSize(int& columns, int& rows);
