#include "support/message_file_walk.h"

#include <fstream>
#include <sstream>

namespace {
constexpr std::size_t Block = 128;
constexpr unsigned char Terminator = 227;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A number field: digits from its first byte, blanks after them, at least
// one digit. Sets value; false when the field has another form.
bool NumberField(std::string_view field, std::uint32_t& value) {
  std::size_t i = 0;
  value = 0;
  while (i < field.size() && IsDigit(field[i])) {
    value = value * 10 + static_cast<std::uint32_t>(field[i] - '0');
    if (value > 100000000) return false;
    ++i;
  }
  if (i == 0) return false;
  for (; i < field.size(); ++i)
    if (field[i] != ' ') return false;
  return true;
}

std::uint16_t Word(std::string_view h, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(h[at]) | static_cast<unsigned char>(h[at + 1]) << 8);
}

// The fault of one header, or "".
std::string HeaderFault(std::string_view h, int max_conference, WalkedMessage& m) {
  if (h[0] != '-') return "status is not '-'";
  if (!NumberField(h.substr(1, 7), m.Number)) return "MsgNumber is not digits";
  if (!IsDigit(h[8]) || !IsDigit(h[9]) || h[10] != '-') return "Date does not begin with MM-";
  if (h.substr(96, 20) != std::string(20, ' ')) return "Password or RefNumber not blank";
  if (!NumberField(h.substr(116, 6), m.Blocks)) return "BlockCount is not digits";
  if (m.Blocks < 2) return "BlockCount below 2";
  if (static_cast<unsigned char>(h[122]) != 225) return "active flag is not 225";
  m.Conference = Word(h, 123);
  if (m.Conference > max_conference) return "conference number out of range";
  if (Word(h, 125) != static_cast<std::uint16_t>(m.Number)) return "LogicalNumber differs from MsgNumber";
  if (h[127] != 0) return "net tag is not 0";
  return {};
}

// The fault of one body, or "": it starts with the "Date: " copy, its last
// line ends with the terminator, and fewer than 128 fill blanks follow.
std::string BodyFault(std::string_view body) {
  if (body.substr(0, 6) != "Date: ") return "body does not start with the Date: copy";
  std::size_t last = body.find_last_of(static_cast<char>(Terminator));
  if (last == std::string_view::npos) return "body holds no line terminator";
  std::string_view fill = body.substr(last + 1);
  if (fill.size() >= Block) return "fill of a whole block or more";
  if (fill.find_first_not_of(' ') != std::string_view::npos) return "fill is not blanks";
  return {};
}

MessageFileWalk Walk(std::string_view image, int max_conference, bool whole) {
  MessageFileWalk walk;
  if (image.size() < Block) {
    walk.Fault = "shorter than the packet header block";
    return walk;
  }
  if (image.substr(0, 37) != "Produced by Qmail Compatible ZT v1.01" || image.substr(64, 2) != "\r\n" ||
      image.substr(126, 2) != "\r\n") {
    walk.Fault = "packet header block out of form";
    return walk;
  }
  if (whole && image.size() % Block != 0) {
    walk.Fault = "size " + std::to_string(image.size()) + " is not a multiple of 128";
    return walk;
  }
  std::size_t at = Block;
  while (at + Block <= image.size()) {
    WalkedMessage m{at, 0, 0, 0, {}};
    std::string fault = HeaderFault(image.substr(at, Block), max_conference, m);
    std::size_t end = at + static_cast<std::size_t>(m.Blocks) * Block;
    if (fault.empty() && end > image.size()) {
      if (!whole) break;
      fault = "block count runs past the end";
    }
    if (fault.empty()) fault = BodyFault(image.substr(at + Block, end - at - Block));
    if (!fault.empty()) {
      if (!whole) break;  // a message cut short by the failure
      walk.Fault = "message at " + std::to_string(at) + ": " + fault;
      return walk;
    }
    m.Body.assign(image.substr(at + Block, end - at - Block));
    walk.Messages.push_back(std::move(m));
    at = end;
  }
  if (whole && at != image.size()) walk.Fault = "walk ends at " + std::to_string(at) + ", not at the end";
  return walk;
}
}  // namespace

MessageFileWalk WalkMessageFile(std::string_view image, int max_conference) {
  return Walk(image, max_conference, true);
}

MessageFileWalk WalkCompleteMessages(std::string_view image, int max_conference) {
  return Walk(image, max_conference, false);
}

std::vector<std::string> WalkedBodyLines(const WalkedMessage& message) {
  std::vector<std::string> lines;
  std::string_view body = message.Body;
  std::size_t last = body.find_last_of(static_cast<char>(Terminator));
  if (last == std::string_view::npos) return lines;
  body = body.substr(0, last + 1);
  while (!body.empty()) {
    std::size_t t = body.find(static_cast<char>(Terminator));
    lines.emplace_back(body.substr(0, t));
    body.remove_prefix(t + 1);
  }
  return lines;
}

std::string ReadFileImage(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}
