#include "support/message_file_walk.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {
constexpr std::size_t Block = 128;
// The cast gives the same char value as in the file where char is signed; comparing with a plain
// 227 would then fail to match.
constexpr char Terminator = static_cast<char>(227);

// Whole reports every departure from the form. CompleteMessages checks the same fields but stops
// quietly at the first bad or cut message, keeping those before it, as a failed run may leave a
// broken tail. BlockCounts checks little more than the block counts and reads numbers loosely.
enum class Strictness { Whole, CompleteMessages, BlockCounts };

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A number field: digits from its first byte, blanks after them, at least
// one digit. Sets value; false when the field has another form.
bool NumberField(std::string_view field, std::uint32_t& value) {
  std::size_t i = 0;
  value = 0;
  while (i < field.size() && IsDigit(field[i])) {
    value = value * 10 + static_cast<std::uint32_t>(field[i] - '0');
    // Stops before value can overflow: at most 100000000 goes into the next step, which gives no
    // more than 1000000009.
    if (value > 100000000) return false;
    ++i;
  }
  if (i == 0) return false;
  // "12     " is accepted as 12, while " 12" already failed for want of a first digit and "1 2"
  // fails here.
  for (; i < field.size(); ++i)
    if (field[i] != ' ') return false;
  return true;
}

// As a reader that takes a number field loosely: blanks, then digits.
std::uint32_t LooseNumber(std::string_view field) {
  // The copy supplies the terminating zero that strtoul needs. A field without digits gives 0,
  // which Walk then rejects as a block count.
  return static_cast<std::uint32_t>(std::strtoul(std::string(field).c_str(), nullptr, 10));
}

std::uint16_t Word(std::string_view h, std::size_t at) {
  // Low byte first; the unsigned casts keep bytes from 128 up from being sign-extended. 2C 01
  // (hex) gives 300.
  return static_cast<std::uint16_t>(static_cast<unsigned char>(h[at]) | static_cast<unsigned char>(h[at + 1]) << 8);
}

// The fault of one header, or "".
std::string HeaderFault(std::string_view h, int max_conference, WalkedMessage& m) {
  if (h[0] != '-') return "status is not '-'";
  if (!NumberField(h.substr(1, 7), m.Number)) return "MsgNumber is not digits";
  if (!IsDigit(h[8]) || !IsDigit(h[9]) || h[10] != '-') return "Date does not begin with MM-";
  if (h.substr(96, 20) != std::string(20, ' ')) return "Password or RefNumber not blank";
  if (!NumberField(h.substr(116, 6), m.Blocks)) return "BlockCount is not digits";
  // The count includes the header block, so 2 is a header with one block of body.
  if (m.Blocks < 2) return "BlockCount below 2";
  if (static_cast<unsigned char>(h[122]) != 225) return "active flag is not 225";
  if (m.Conference > max_conference) return "conference number out of range";
  // The field has 16 bits, so just the low part of the number is compared: message 70000 must
  // carry 4464.
  if (Word(h, 125) != static_cast<std::uint16_t>(m.Number)) return "LogicalNumber differs from MsgNumber";
  if (h[127] != 0) return "net tag is not 0";
  return {};
}

// The fault of one body, or "": it starts with the "Date: " copy (after the
// leading Subject, From and To lines of a QWKE packet), its last line ends
// with the terminator, and fewer than 128 fill blanks follow.
std::string BodyFault(std::string_view body) {
  for (std::string_view leading : {"Subject: ", "From: ", "To: "})
    if (body.substr(0, leading.size()) == leading && body.find(Terminator) != std::string_view::npos)
      body.remove_prefix(body.find(Terminator) + 1);
  if (body.substr(0, 6) != "Date: ") return "body does not start with the Date: copy";
  std::size_t last = body.find_last_of(Terminator);
  if (last == std::string_view::npos) return "body holds no line terminator";
  std::string_view fill = body.substr(last + 1);
  if (fill.size() >= Block) return "fill of a whole block or more";
  if (fill.find_first_not_of(' ') != std::string_view::npos) return "fill is not blanks";
  return {};
}

// Lines lose their terminator and empty ones are kept. What follows the last terminator becomes
// Fill, which is the whole body when there is none.
void SplitBody(std::string_view body, WalkedMessage& m) {
  std::size_t start = 0;
  for (std::size_t end; (end = body.find(Terminator, start)) != std::string_view::npos; start = end + 1)
    m.Lines.emplace_back(body.substr(start, end - start));
  m.Fill.assign(body.substr(start));
}

MessageFileWalk Walk(std::string_view image, Strictness strictness, int max_conference) {
  MessageFileWalk walk;
  bool whole = strictness == Strictness::Whole;
  bool checked = strictness != Strictness::BlockCounts;
  if (image.size() < Block) {
    // An empty image counts as no messages, without a fault, when only block counts are followed.
    if (checked || !image.empty()) walk.Fault = "shorter than the packet header block";
    return walk;
  }
  if (checked && (image.substr(0, 37) != "Produced by Qmail Compatible ZT v1.01" || image.substr(64, 2) != "\r\n" ||
                  image.substr(126, 2) != "\r\n")) {
    walk.Fault = "packet header block out of form";
    return walk;
  }
  if (whole && image.size() % Block != 0) {
    walk.Fault = "size " + std::to_string(image.size()) + " is not a multiple of 128";
    return walk;
  }
  std::size_t at = Block;
  while (at < image.size()) {
    if (at + Block > image.size()) {
      if (!checked) walk.Fault = "header cut short at " + std::to_string(at);
      break;
    }
    std::string_view h = image.substr(at, Block);
    WalkedMessage m;
    m.Offset = at;
    // Records count from 1 and the packet header block is record 1, so the first message, at
    // offset 128, is record 2.
    m.Record = static_cast<std::uint32_t>(at / Block + 1);
    m.Conference = Word(h, 123);
    std::string fault;
    if (checked) {
      fault = HeaderFault(h, max_conference, m);
    } else {
      m.Number = LooseNumber(h.substr(1, 7));
      m.Blocks = LooseNumber(h.substr(116, 6));
      if (m.Blocks < 2) fault = "block count below 2";
    }
    // Widened before multiplying, so a large count cannot wrap around in 32 bits. A count of 3 at
    // offset 128 ends at 512.
    std::size_t end = at + static_cast<std::size_t>(m.Blocks) * Block;
    if (fault.empty() && end > image.size()) {
      if (strictness == Strictness::CompleteMessages) break;
      fault = "block count runs past the end";
    }
    // The body is cut out only when the header passed: with a count below 2 the length would go
    // below zero and wrap.
    std::string_view body = fault.empty() ? image.substr(at + Block, end - at - Block) : std::string_view();
    if (fault.empty() && checked) fault = BodyFault(body);
    if (!fault.empty()) {
      if (strictness == Strictness::CompleteMessages) break;  // a message cut short by the failure
      walk.Fault = "message at " + std::to_string(at) + " (block count '" + std::string(h.substr(116, 6)) +
                   "'): " + fault;
      return walk;
    }
    m.Header.assign(h);
    SplitBody(body, m);
    walk.Messages.push_back(std::move(m));
    // The count is at least 2 here, so each pass moves on by 256 bytes or more and the loop ends.
    at = end;
  }
  if (whole && at != image.size()) walk.Fault = "walk ends at " + std::to_string(at) + ", not at the end";
  return walk;
}
}  // namespace

MessageFileWalk WalkMessageFile(std::string_view image, int max_conference) {
  return Walk(image, Strictness::Whole, max_conference);
}

MessageFileWalk WalkCompleteMessages(std::string_view image, int max_conference) {
  return Walk(image, Strictness::CompleteMessages, max_conference);
}

std::vector<WalkedMessage> WalkBlockCounts(std::string_view image, std::string* fault) {
  // The 0 has no effect, because this mode does not check conference numbers.
  MessageFileWalk walk = Walk(image, Strictness::BlockCounts, 0);
  // Also set to "" on success, so an old value does not linger; with a null pointer the fault is
  // dropped.
  if (fault) *fault = walk.Fault;
  return std::move(walk.Messages);
}

// Only trailing blanks go; an all-blank field gives "". An offset beyond the 128-byte header makes
// substr throw.
std::string TrimmedField(const WalkedMessage& message, std::size_t offset, std::size_t width) {
  std::string f = message.Header.substr(offset, width);
  while (!f.empty() && f.back() == ' ') f.pop_back();
  return f;
}

std::string ReadFileImage(const std::string& path) {
  // Binary mode keeps CR LF and all other bytes as they are. A file that cannot be opened gives
  // "", the same as an empty one.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}
