#pragma once
// An answer of the server's that did not check out while a group was
// fetched: the group is passed over. OutOfStep when later replies may
// belong to other commands: the next group then gets a new connection.
// OfEarlierGroup when the group's GROUP went out behind the articles of
// the group before and what came first was no answer to GROUP: those bytes
// came after that group's last article, so it is the one passed over, and
// this one is asked for anew on a new connection.
#include <string>

struct GroupFault {
  std::string Reason;
  bool OutOfStep = false;
  bool OfEarlierGroup = false;
};
