#pragma once
// An answer of the server's that did not check out while a group was
// fetched: the group is passed over. OutOfStep when later replies may
// belong to other commands: the next group then gets a new connection.
// Group, when set, is the group the fault is of: with commands pipelined
// across groups, bytes no command asked for show up as the reply to the
// next command, and the group they came after is the one passed over.
#include <cstddef>
#include <string>

constexpr std::size_t NoGroup = static_cast<std::size_t>(-1);

struct GroupFault {
  std::string Reason;
  bool OutOfStep = false;
  std::size_t Group = NoGroup;  // NoGroup: the group being fetched
};
