#pragma once
// Reads a MESSAGES.DAT image back the way a QWK reader does: the packet
// header block, then message after message by their block counts. Used by
// the tests and the fuzz targets to prove a file is whole.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct WalkedMessage {
  std::size_t Offset;        // byte offset of the header
  std::uint32_t Blocks;      // BlockCount, header block included
  std::uint32_t Number;      // MsgNumber
  std::uint16_t Conference;
  std::string Body;          // the body blocks, fill included
};

struct MessageFileWalk {
  std::vector<WalkedMessage> Messages;
  std::string Fault;         // empty when the file is whole
};

// Walks the whole image; Fault names the first thing out of place.
// max_conference: the highest conference number a header may carry.
MessageFileWalk WalkMessageFile(std::string_view image, int max_conference = 500);
// Walks only the messages that lie wholly inside the first `length` bytes,
// for a file cut short by a failure: what is there must be whole.
MessageFileWalk WalkCompleteMessages(std::string_view image, int max_conference = 500);
// The lines of a body (terminator 227 removed, fill dropped).
std::vector<std::string> WalkedBodyLines(const WalkedMessage& message);
std::string ReadFileImage(const std::string& path);
