#pragma once
// A server process a test starts and ends: its own environment entries added,
// standard input from /dev/null, standard output and error into a file.
#include <string>
#include <vector>

// The pid, or -1 when it could not be started.
int StartBackground(const std::string& program, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment, const std::string& output_path);
// True while the process has not exited (it is reaped once it has).
bool BackgroundRunning(int pid);
// SIGTERM, up to wait_ms for it to end, then SIGKILL; reaps it.
void StopBackground(int pid, int wait_ms = 5000);
// A TCP port of 127.0.0.1 free at the moment of asking (bound to port 0 and
// closed again: another process may take it before the server does).
int FreeLoopbackPort();
