#pragma once
// One round of qwksync, in this order, each step named on one line:
//   0. what a killed round left is finished (packet_delivery.h); reply
//      packets and archives in the spool or work directory are named and
//      left (foreign_files.h);
//   1. each reply packet found where readers save them (reply_places.h),
//      oldest first: `zt CONFIG /out` on it, whose failure ends the round
//      (the replies' conference numbers must still match the packet they
//      answer); then whatever the news and mail directories hold is posted
//      (a failed post is reported, its files stay for the next round);
//   2. `qwkfetch CONFIG` (a failure is reported, the round goes on);
//   3. with articles in the spool: `zt CONFIG /in /index` into the staging
//      directory, the packet delivered beside the ones the reader holds,
//      then its spool files removed;
//   4. one summary line.
// The spool's lock is held for the whole round. The exit code: 0 when every
// step that ran succeeded, 1 when any failed.
#include <string>

// config_path: the configuration file found; for_programs: the argument
// that names it to zt and qwkfetch.
int RunRound(const std::string& config_path, const std::string& for_programs);
