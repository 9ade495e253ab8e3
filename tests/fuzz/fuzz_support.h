#pragma once
// What every fuzz target shares: a private directory under /tmp, a run that
// neither waits nor prints, and a way to stop loudly on a finding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct NntpConnection;

// The target's own directory under /tmp, made on first use and removed at
// exit; ends with "/".
const std::string& FuzzDir();
// Plain console whose output is kept (and bounded) instead of printed,
// instant clock, no injected faults, a fresh screen.
void StartQuietRun();
// What the run printed on its output and failure output since StartQuietRun.
const std::string& QuietOutput();
void WriteFuzzFile(const std::string& path, std::string_view bytes);
void RemoveFuzzFile(const std::string& path);
// A conversion's setting: spool and work directories under FuzzDir(), the
// user "John Smith", the conference list holding list; the path of the
// spool file named spool_name.
std::string PrepareConversion(std::string_view list, const std::string& spool_name);
// A socket pair whose server end has already sent bytes and then its end,
// so that a read past them is the server closing, never a wait; the server
// end is non-blocking. false when no pair could be made.
bool ServerThatSent(std::string_view bytes, int ends[2]);
// A connection of the client end to such a server: one second to wait, an
// input buffer of 8 KiB, a text block of at most max_block bytes.
void ConnectFuzzClient(NntpConnection& c, int client_end, std::size_t max_block);
// Reads the text block that follows a reply into block and reports a
// finding when it is over the connection's bound or does not end a line.
void ReadCheckedFuzzBlock(NntpConnection& c, std::string& block);
// Takes away what the client sent to the server end, as a server would.
void DrainClient(int server_end);
// Reports the finding with the input's size and aborts, so libFuzzer keeps
// the input as a crash artifact.
[[noreturn]] void FuzzFinding(const std::string& what);
