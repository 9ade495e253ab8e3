#pragma once
// Start-up and end of the console: StartConsole chooses terminal mode (a
// terminal of at least 80x25 on standard output, TERM not "dumb") or plain
// mode; StopConsole shows the last picture and gives the terminal back.

void StartConsole();
void StopConsole();
