#pragma once
// A small independent reader of unpacked QWK packets for the tests: the
// conferences of CONTROL.DAT and the messages of MESSAGES.DAT.
#include <string>
#include <vector>

struct UnpackedConference {
  int Number;
  std::string Name;
};

struct UnpackedMessage {
  int Number;
  int Conference;
  std::string From, To, Subject;  // trailing blanks removed
  std::vector<std::string> Lines;  // the body, split at byte 227
};

// Empty when the file is missing or not a control file.
std::vector<UnpackedConference> ReadPacketConferences(const std::string& control_dat);
// Read by WalkBlockCounts: stops at the first header whose block count is
// not sound.
std::vector<UnpackedMessage> ReadPacketMessages(const std::string& messages_dat);
