#pragma once
// What the round checks before its first step: every file and directory a
// step will need, so that a fault is found before the network is used and
// not after a long fetch. The configuration's twelve lines (the packet's
// name, the spool, work and output directories, the archiver), the list of
// groups, the news server's settings, and when there are reply settings,
// their address and directories. Directories named relative are taken from
// the current directory, as zt takes them.
#include <string>
#include <vector>

// Each fault as one line: the file (and line) it is in, what is wrong, and
// what to do. Empty when the round may start. Reads Config (ReadConfig must
// have run on config_path).
std::vector<std::string> RoundSetupFaults(const std::string& config_path);
// The faults on standard error, each "qwksync: ..." and a last line that
// nothing was done; true when there were none.
bool RoundMayStart(const std::string& config_path);
