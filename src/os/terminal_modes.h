#pragma once
// Giving the terminal back on every way out. The terminal modes of standard
// input are saved before the keyboard changes them; a signal that ends the
// run (SIGINT, SIGTERM, SIGHUP) restores them, writes the text that resets
// the screen's attributes and shows the cursor, and ends the process with
// 128 plus the signal's number. Files stay as they are.
#include <signal.h>

#include <csignal>
#include <string_view>

// The signals that end a run: every handler of the program takes these.
inline constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
sigset_t EndingSignalSet();

// Set by SIGWINCH once the handlers are in place; the presenter clears it.
extern volatile std::sig_atomic_t TerminalResized;

// Keeps the modes of standard input (once) so they can be put back.
void SaveTerminalModes();
// Puts saved modes back; nothing when none are saved.
void RestoreTerminalModes();
// The text a signal writes to standard output before the process ends
// (at most 63 bytes; empty: nothing is written).
void SetSignalRestoreText(std::string_view text);
// The handlers of SIGINT, SIGTERM, SIGHUP and SIGWINCH; the previous ones
// come back with RemoveSignalHandlers. True when this call put them in
// place, false when they already were.
bool InstallSignalHandlers();
void RemoveSignalHandlers();
// While pid is above 0, an ending signal is passed on to that program (to
// its process group with group), the program is waited for, and only then
// does this process end with 128 plus the signal. 0: no program to wait for.
void ForwardEndingSignalsTo(int pid, bool group = true);
// The ending signals held back (true) or let through again (false).
void HoldEndingSignals(bool hold);
// Standard output written with the ending signals held back, so that a
// signal never lands inside an escape sequence.
void WriteTerminal(std::string_view text);
