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

#include "reply/door_requests.h"

struct SubscriptionOutcome {
  std::vector<std::string> Done;  // one line for each change made
  std::string Error;              // a failure ("" when none)
};

// What the reply packet asks, read before `zt /out` (which removes the
// packet once it converted it) and applied after it.
struct ReaderRequests {
  std::vector<DoorRequest> Requests;
  bool ByMessage = false;  // some came in messages to the door: a letter answers
  std::string Problem;     // the reply packet could not be read
  std::string Packet;      // the packet it answers, whose conferences the numbers name
};

// The requests of the reply packet (an archive, or BBSID.MSG itself), which
// answers answered_packet ("" when none is there). Each reply packet is
// converted once and then removed, so its requests are applied once.
ReaderRequests ReadReaderRequests(const std::string& reply_path, const std::string& answered_packet);
// Applies them; config_path: the configuration found.
SubscriptionOutcome ApplySubscriptions(const std::string& config_path, const ReaderRequests& asked);
// The same, each change named on a line "qwksync: subscriptions: ...";
// false on a failure, which is named on standard error.
bool ApplySubscriptionStep(const std::string& config_path, const ReaderRequests& asked);
