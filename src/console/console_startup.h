#pragma once
// Start-up and end of the console: StartConsole chooses terminal mode (a
// terminal of at least 80x24 on standard output, TERM not "dumb") or plain
// mode; StopConsole shows the last picture, gives the terminal back with the
// cursor below the picture and, in terminal mode, repeats the message that
// ended the run on standard error.

void StartConsole();
void StopConsole();
// Shows the latest picture at once: before a wait and before an outside
// program starts. Nothing in plain mode.
void PresentScreenNow();
