/*
 * Turns an unpacked packet's two files into plain structs. ReadPacketConferences goes by line
 * position in CONTROL.DAT; ReadPacketMessages takes walked records and cuts their header fields by
 * offset.
 */
#include "support/qwk_packet_reader.h"

#include <cstdlib>

#include "support/message_file_walk.h"
#include "support/scratch.h"
#include "support/shell_run.h"

namespace {

std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  // Keeps a last line that has no CR LF.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

}  // namespace

std::vector<UnpackedConference> ReadPacketConferences(const std::string& control_dat) {
  std::vector<std::string> lines = CrLfLines(ReadFileBytes(control_dat));
  std::vector<UnpackedConference> conferences;
  if (lines.size() < 12) return conferences;
  // The file gives the count less one: "2" means three conferences, in lines[11] to lines[16].
  int count = std::atoi(lines[10].c_str()) + 1;
  // The bound tests the name's line, so a pair cut short at the end is dropped.
  for (int i = 0; i < count && 12 + 2 * i < static_cast<int>(lines.size()); ++i)
    conferences.push_back({std::atoi(lines[11 + 2 * i].c_str()), lines[12 + 2 * i]});
  return conferences;
}

std::vector<UnpackedMessage> ReadPacketMessages(const std::string& messages_dat) {
  std::vector<UnpackedMessage> messages;
  for (WalkedMessage& m : WalkBlockCounts(ReadFileBytes(messages_dat))) {
    messages.push_back({static_cast<int>(m.Number), m.Conference, TrimmedField(m, 46, 25), TrimmedField(m, 21, 25),
                        TrimmedField(m, 71, 25), std::move(m.Lines)});
  }
  return messages;
}
