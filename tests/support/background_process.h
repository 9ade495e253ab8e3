#pragma once
// A server process a test starts and ends: its own environment entries added,
// standard input from /dev/null, standard output and error into a file. It
// runs under a keeper process that ends it when the test stops it, and also
// when the test process dies before (a timeout, a crash): no server outlives
// its test.
#include <string>
#include <vector>

// The keeper's pid, which stands for the server, or -1.
int StartBackground(const std::string& program, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment, const std::string& output_path);
// True while the server runs (the keeper ends with it and is reaped).
bool BackgroundRunning(int pid);
// SIGTERM to the server, up to 5 seconds for it to end, then SIGKILL.
void StopBackground(int pid);
// A TCP port of 127.0.0.1 free at the moment of asking (bound to port 0 and
// closed again: another process may take it before the server does).
int FreeLoopbackPort();
