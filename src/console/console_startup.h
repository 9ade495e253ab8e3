#pragma once
// Start-up and end of the console: StartConsole chooses terminal mode (a
// terminal of at least 80x25 on standard output, TERM not "dumb") or plain
// mode; StopConsole shows the last picture and gives the terminal back.

void StartConsole();
void StopConsole();
// Shows the latest picture at once: before a wait and before an outside
// program starts. Nothing in plain mode.
void PresentScreenNow();
// After an outside program wrote on the terminal: the next picture is drawn
// in full.
void RepaintScreenInFull();
