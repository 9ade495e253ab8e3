#pragma once
// One round of qwksync, in this order, each step named on one line:
//   1. with a reply packet in the output directory: `zt CONFIG /out`, whose
//      failure ends the round (the replies' conference numbers must still
//      match the packet they answer); then whatever the news and mail
//      directories hold is posted (a failed post is reported, its files
//      stay for the next round);
//   2. the spool files of the last packet are removed once it was taken
//      (see packet_taken.h); that a newer reply packet was found is
//      recorded before the reply packet is converted;
//   3. `qwkfetch CONFIG` (a failure is reported, the round goes on);
//   4. `zt CONFIG /in /index` when the spool holds files that the last
//      packet does not; else no packet is made;
//   5. one summary line.
// The spool's lock is held for the whole round. The exit code: 0 when every
// step that ran succeeded, 1 when any failed.
#include <string>

// config_path: the configuration file found; for_programs: the argument
// that names it to zt and qwkfetch.
int RunRound(const std::string& config_path, const std::string& for_programs);
