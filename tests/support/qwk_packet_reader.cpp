#include "support/qwk_packet_reader.h"

#include <cstdlib>

#include "support/scratch.h"
#include "support/shell_run.h"

namespace {

std::string Field(const std::string& block, std::size_t offset, std::size_t width) {
  std::string f = block.substr(offset, width);
  while (!f.empty() && f.back() == ' ') f.pop_back();
  return f;
}

std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

}  // namespace

std::vector<UnpackedConference> ReadPacketConferences(const std::string& control_dat) {
  std::vector<std::string> lines = CrLfLines(ReadFileBytes(control_dat));
  std::vector<UnpackedConference> conferences;
  if (lines.size() < 12) return conferences;
  int count = std::atoi(lines[10].c_str()) + 1;
  for (int i = 0; i < count && 12 + 2 * i < static_cast<int>(lines.size()); ++i)
    conferences.push_back({std::atoi(lines[11 + 2 * i].c_str()), lines[12 + 2 * i]});
  return conferences;
}

std::vector<UnpackedMessage> ReadPacketMessages(const std::string& messages_dat) {
  std::string data = ReadFileBytes(messages_dat);
  std::vector<UnpackedMessage> messages;
  std::size_t at = 128;
  while (at + 128 <= data.size()) {
    std::string h = data.substr(at, 128);
    long blocks = std::atol(h.substr(116, 6).c_str());
    if (blocks < 2 || at + 128 * static_cast<std::size_t>(blocks) > data.size()) break;
    UnpackedMessage m;
    m.Number = std::atoi(h.substr(1, 7).c_str());
    m.Conference = static_cast<unsigned char>(h[123]) | (static_cast<unsigned char>(h[124]) << 8);
    m.To = Field(h, 21, 25);
    m.From = Field(h, 46, 25);
    m.Subject = Field(h, 71, 25);
    std::string body = data.substr(at + 128, 128 * static_cast<std::size_t>(blocks - 1));
    std::size_t start = 0;
    for (std::size_t end; (end = body.find('\xe3', start)) != std::string::npos; start = end + 1)
      m.Lines.push_back(body.substr(start, end - start));
    messages.push_back(std::move(m));
    at += 128 * static_cast<std::size_t>(blocks);
  }
  return messages;
}
