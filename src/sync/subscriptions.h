#pragma once
// The subscription changes a reader put in its reply packet, applied once
// the replies were converted and before the fetch: the offline
// configuration of TODOOR.EXT and the messages to the door (see
// reply/door_requests.h). A dropped group leaves the conference list and is
// kept in the list of dropped groups (its .newsrc line stays, so that adding
// it back fetches what came since); an added group comes back at the end
// of the list. Both files are rewritten whole (temporary file, fsync,
// rename). The door's messages are answered by a letter put into the spool,
// which the round's packet then holds.
#include <string>
#include <vector>

struct SubscriptionOutcome {
  std::vector<std::string> Done;  // one line for each change made
  std::string Error;              // a failure ("" when none)
};

// config_path: the configuration found; reply_path: the reply packet
// (an archive, or BBSID.MSG itself).
SubscriptionOutcome ApplySubscriptions(const std::string& config_path, const std::string& reply_path);

// The round's step: applied when the reply packet is newer than the packet
// at BBSID.QWK (the one it answers; an older reply was applied before), each
// change named on a line "qwksync: subscriptions: ..."; false on a failure,
// which is named on standard error.
bool SubscriptionStep(const std::string& config_path, const std::string& reply_path);
