/*
 * Compares the packet files of a zt run with the expected ones and describes where they part.
 * ComparePacketFiles first requires the same set of file names, then hands each pair to the
 * comparison for its kind and joins the results; an empty string means agreement throughout. The
 * binary comparisons find an offset with FirstDifference and pass it to Report, which adds a hex
 * dump of both sides. For MESSAGES.DAT, MessagePlace turns the offset into a message, header field
 * or body line by walking the expected file.
 */
#include "support/packet_compare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <vector>

#include "support/scratch.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t Block = 128;

// Without a differing byte the result is the shorter length, so callers must check it against both
// sizes: equal beginnings of 256 and 384 bytes give 256, which is a difference, not agreement.
std::size_t FirstDifference(const std::string& a, const std::string& b, std::size_t from) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = from; i < n; ++i)
    if (a[i] != b[i]) return i;
  return n;
}

// Shows up to three rows of 16 bytes: the one before the offset, its own and the next. For offset
// 0x85 they start at 0x70, 0x80 and 0x90; an offset in the first row starts at 0.
std::string HexDump(const std::string& bytes, std::size_t around) {
  std::size_t start = (around & ~std::size_t{15});
  start = start >= 16 ? start - 16 : 0;
  std::string text;
  for (std::size_t row = start; row < start + 48 && row < bytes.size(); row += 16) {
    char line[100];
    std::snprintf(line, sizeof line, "  %08zx ", row);
    text += line;
    std::string printable;
    for (std::size_t i = row; i < row + 16; ++i) {
      if (i < bytes.size()) {
        // Unsigned, or a byte such as 0xE3 would be sign-extended where char is signed and print
        // as ffffffe3.
        auto c = static_cast<unsigned char>(bytes[i]);
        std::snprintf(line, sizeof line, i == around ? "[%02x]" : " %02x ", c);
        text += line;
        printable += (c >= 32 && c < 127) ? static_cast<char>(c) : '.';
      } else {
        // As wide as a printed byte, so the text column stays aligned in a short last row.
        text += "    ";
      }
    }
    text += " |" + printable + "|\n";
  }
  return text;
}

std::string Report(const std::string& name, std::size_t offset, const std::string& actual,
                   const std::string& expected, const std::string& where) {
  std::string text = name + ": first difference at offset " + std::to_string(offset) + " (0x";
  char hex[32];
  std::snprintf(hex, sizeof hex, "%zx", offset);
  text += std::string(hex) + ")";
  if (!where.empty()) text += ", " + where;
  text += "\n  sizes: zt " + std::to_string(actual.size()) + ", expected " + std::to_string(expected.size()) + "\n";
  text += " zt:\n" + HexDump(actual, offset) + " expected:\n" + HexDump(expected, offset);
  return text;
}

struct Field {
  std::size_t Offset, Width;
  const char* Name;
};
// The fields cover bytes 0 to 127 without a gap, so each offset inside a header finds a name in
// MessagePlace.
constexpr Field HeaderFields[] = {{0, 1, "Status"},      {1, 7, "MsgNumber"},  {8, 8, "Date"},
                                  {16, 5, "Time"},       {21, 25, "ToName"},   {46, 25, "FromName"},
                                  {71, 25, "Subject"},   {96, 12, "Password"}, {108, 8, "RefNumber"},
                                  {116, 6, "BlockCount"}, {122, 1, "ActiveFlag"}, {123, 2, "Conference"},
                                  {125, 2, "LogicalNumber"}, {127, 1, "NetTag"}};

// Takes the digits of the six-byte field and skips everything else: "3     " gives 3, and a field
// without digits gives 0. The header must be a full block.
long BlockCountOf(const std::string& header) {
  long value = 0;
  for (std::size_t i = 116; i < 122; ++i)
    if (header[i] >= '0' && header[i] <= '9') value = value * 10 + (header[i] - '0');
  return value;
}

// The message of the expected file that holds the offset, and the place in it.
std::string MessagePlace(const std::string& file, std::size_t offset) {
  if (offset < Block) return "in the packet header block";
  std::size_t position = Block;
  long index = 0;
  while (position + Block <= file.size()) {
    std::string header = file.substr(position, Block);
    long blocks = BlockCountOf(header);
    // A count of 0 would leave position where it is and the loop would never end.
    if (blocks < 1) break;
    ++index;
    // The count includes the header block: a header at 128 with 3 blocks ends at 512, where the
    // next header starts.
    std::size_t end = position + static_cast<std::size_t>(blocks) * Block;
    if (offset < end) {
      std::string number = header.substr(1, 7);
      // For an all-blank field the search gives npos, and npos + 1 wraps to 0, so the whole text
      // is erased.
      number.erase(number.find_last_not_of(' ') + 1);
      std::string text = "message " + std::to_string(index) + " of the file (MsgNumber \"" + number +
                         "\", header at " + std::to_string(position) + ")";
      std::size_t within = offset - position;
      if (within < Block) {
        for (const Field& f : HeaderFields)
          if (within >= f.Offset && within < f.Offset + f.Width)
            return text + ", header field " + f.Name + " byte " + std::to_string(within - f.Offset);
      }
      std::size_t body = position + Block;
      long line = 1;
      std::size_t line_start = body;
      for (std::size_t i = body; i < offset; ++i)
        if (static_cast<unsigned char>(file[i]) == 0xE3) {
          ++line;
          line_start = i + 1;
        }
      return text + ", body byte " + std::to_string(offset - body) + ": line " + std::to_string(line) +
             " (header copies count) column " + std::to_string(offset - line_start + 1);
    }
    position = end;
  }
  return "after the last message of the expected file";
}

// Other files in a directory are left out of the comparison. The match is case-sensitive, and a
// bare ".NDX" does not count.
bool IsPacketFile(const std::string& name) {
  return name == "MESSAGES.DAT" || name == "CONTROL.DAT" ||
         (name.size() > 4 && name.compare(name.size() - 4, 4, ".NDX") == 0);
}

// The result has at least one piece: "A\r\nB\r\n" gives "A", "B" and "", so a missing final CR LF
// shows up as a missing piece. A lone LF stays inside its line.
std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
}

}  // namespace

std::string CompareMessagesDat(const std::string& actual, const std::string& expected) {
  const std::string produced = "Produced by Qmail Compatible ZT v1.01";
  // A file continued from an earlier run keeps that run's first block: then
  // every byte is compared.
  bool new_file = expected.compare(0, produced.size(), produced) == 0;
  // In a new file the first block is checked only for its opening words, its two CR LF pairs and
  // control bytes; its other text may differ from the expected file's.
  std::size_t from = new_file ? Block : 0;
  // The checks below read fixed places in the first block and rely on this length.
  if (new_file && actual.size() < Block) return "MESSAGES.DAT: shorter than the packet header block\n";
  if (new_file && actual.compare(0, produced.size(), produced) != 0)
    return Report("MESSAGES.DAT", FirstDifference(actual, expected, 0), actual, expected,
                  "the header block does not begin with \"" + produced + "\"");
  for (std::size_t at : {std::size_t{64}, std::size_t{126}})
    if (new_file && actual.compare(at, 2, "\r\n") != 0)
      return Report("MESSAGES.DAT", at, actual, expected, "the header block's CR LF");
  for (std::size_t i = 0; new_file && i < Block; ++i) {
    if (i == 64 || i == 65 || i == 126 || i == 127) continue;
    auto c = static_cast<unsigned char>(actual[i]);
    if (c < 32) return Report("MESSAGES.DAT", i, actual, expected, "a control byte in the header block's text");
  }
  std::size_t at = FirstDifference(actual, expected, from);
  if (at == actual.size() && at == expected.size()) return "";
  return Report("MESSAGES.DAT", at, actual, expected, MessagePlace(expected, at));
}

std::string CompareControlDat(const std::string& actual, const std::string& expected, TimeLine time) {
  std::vector<std::string> a = CrLfLines(actual), e = CrLfLines(expected);
  static const std::regex stamp("[0-9]{2}-[0-9]{2}-[0-9]{4}, [0-9]{2}:[0-9]{2}:[0-9]{2}");
  // The form is checked in both modes, and regex_match must match the whole line, so a trailing
  // blank fails too.
  if (a.size() >= 6 && !std::regex_match(a[5], stamp))
    return "CONTROL.DAT: line 6 is \"" + a[5] + "\", not MM-DD-YYYY, HH:MM:SS\n";
  for (std::size_t i = 0; i < std::max(a.size(), e.size()); ++i) {
    // Skipped only when both sides have the line; a missing one is still reported.
    if (i == 5 && time == TimeLine::FormOnly && i < a.size() && i < e.size()) continue;
    // The quotes keep an empty line apart from a missing one.
    std::string left = i < a.size() ? "\"" + a[i] + "\"" : "(none)";
    std::string right = i < e.size() ? "\"" + e[i] + "\"" : "(none)";
    if (left != right)
      return "CONTROL.DAT: line " + std::to_string(i + 1) + " differs (lines split at CR LF; a last piece after the "
             "final CR LF is empty)\n  zt:       " + left + "\n  expected: " + right + "\n";
  }
  return "";
}

std::string CompareNdx(const std::string& name, const std::string& actual, const std::string& expected) {
  std::size_t at = FirstDifference(actual, expected, 0);
  if (at == actual.size() && at == expected.size()) return "";
  // Records are 5 bytes long, so offset 7 is record 2, byte 2.
  std::string where = "record " + std::to_string(at / 5 + 1) + " byte " + std::to_string(at % 5);
  if (at / 5 * 5 + 5 <= expected.size()) {
    const auto* r = reinterpret_cast<const unsigned char*>(expected.data() + at / 5 * 5);
    // The first four bytes are a floating-point number: a 24-bit mantissa, low byte first, whose
    // top bit is implied and set here by 0x80, then the exponent, where 0 means zero. Bytes 00 00
    // 20 83 give 0xA00000 * 2^(131 - 152) = 5.
    double number = r[3] == 0 ? 0.0 : ((r[2] | 0x80) << 16 | r[1] << 8 | r[0]) * std::ldexp(1.0, r[3] - 152);
    where += " (expected: message at record number " + std::to_string(static_cast<long>(number)) +
             ", conference byte " + std::to_string(r[4]) + ")";
  }
  return Report(name, at, actual, expected, where);
}

// Not recursive, and keyed by bare file name. A directory that cannot be opened gives an empty
// map.
std::map<std::string, std::string> ReadDirectoryFiles(const std::string& directory) {
  std::map<std::string, std::string> files;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(directory, ignored))
    if (entry.is_regular_file()) files[entry.path().filename().string()] = ReadFileBytes(entry.path().string());
  return files;
}

std::string ComparePacketFiles(const std::map<std::string, std::string>& actual,
                               const std::map<std::string, std::string>& expected, TimeLine time) {
  // The maps are sorted by name, so equal sets of files give equal strings.
  auto packet_names = [](const std::map<std::string, std::string>& files) {
    std::string names;
    for (const auto& [name, bytes] : files)
      if (IsPacketFile(name)) names += name + " ";
    return names;
  };
  std::string a = packet_names(actual), e = packet_names(expected);
  if (a != e) {
    auto only_in = [](const std::map<std::string, std::string>& one, const std::map<std::string, std::string>& other) {
      std::string names;
      int shown = 0;
      // The count is raised last in the condition, so only names missing on the other side count.
      // It runs on past 12: with 15 missing, 12 are listed, followed by "... (15 in all)".
      for (const auto& [name, bytes] : one)
        if (IsPacketFile(name) && !other.count(name) && ++shown <= 12) names += " " + name;
      if (shown > 12) names += " ... (" + std::to_string(shown) + " in all)";
      return names.empty() ? std::string(" (none)") : names;
    };
    return "packet files differ:\n  only from zt:" + only_in(actual, expected) +
           "\n  only expected:" + only_in(expected, actual) + "\n";
  }
  std::string report;
  for (const auto& [name, bytes] : expected) {
    if (!IsPacketFile(name)) continue;
    // The name check above returned early on any mismatch, so at() finds the file.
    const std::string& mine = actual.at(name);
    report += name == "MESSAGES.DAT"  ? CompareMessagesDat(mine, bytes)
              : name == "CONTROL.DAT" ? CompareControlDat(mine, bytes, time)
                                      : CompareNdx(name, mine, bytes);
  }
  return report;
}
