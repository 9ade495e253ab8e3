#pragma once
// The one reader of MESSAGES.DAT images for the tests and the fuzz targets:
// the packet header block, then message after message by their block
// counts, the way a QWK reader walks the file. Three strictnesses: the whole
// file checked field by field, only the messages a cut-short file holds
// whole, or the block counts alone (any header content, as hostile articles
// and hand-made packets give).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct WalkedMessage {
  std::size_t Offset = 0;          // byte offset of the header
  std::uint32_t Record = 0;        // block number of the header, the first block being 1
  std::uint32_t Blocks = 0;        // BlockCount, header block included
  std::uint32_t Number = 0;        // MsgNumber
  std::uint16_t Conference = 0;
  std::string Header;              // the 128 header bytes
  std::vector<std::string> Lines;  // body lines, terminator 227 removed
  std::string Fill;                // the body's bytes after its last terminator
};

struct MessageFileWalk {
  std::vector<WalkedMessage> Messages;
  std::string Fault;  // empty when the file is whole
};

// Walks the whole image; Fault names the first thing out of place.
// max_conference: the highest conference number a header may carry.
MessageFileWalk WalkMessageFile(std::string_view image, int max_conference = 500);
// Walks only the messages that lie wholly inside the image, for a file cut
// short by a failure: what is there must be whole.
MessageFileWalk WalkCompleteMessages(std::string_view image, int max_conference = 500);
// Only the block counts are checked: each at least 2 and inside the file.
// The walk stops at the first that is not, and fault (when given) says why.
std::vector<WalkedMessage> WalkBlockCounts(std::string_view image, std::string* fault = nullptr);
// The header field, trailing blanks removed.
std::string TrimmedField(const WalkedMessage& message, std::size_t offset, std::size_t width);
std::string ReadFileImage(const std::string& path);
