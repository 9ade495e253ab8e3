#pragma once
// Standard error as a terminal: whether it is one, and its width, for a
// line that a long run updates in place.

// True when standard error is a terminal (not a pipe, a file or cron's mail).
bool ErrorIsTerminal();
// The columns of standard error's terminal; 80 when it cannot be asked.
int ErrorColumns();
