#include "support/fault_expectations.h"

#include "support/scratch.h"

#include <cerrno>

#include "os/dos_error.h"

const char* OpKindName(OsOp op) {
  switch (op) {
    case OsOp::Open: return "open";
    case OsOp::Create: return "create";
    case OsOp::Read: return "read";
    case OsOp::Write: return "write";
    case OsOp::Seek: return "seek";
    case OsOp::Close: return "close";
    case OsOp::Remove: return "delete";
    case OsOp::Truncate: return "truncate";
    case OsOp::Lock: return "lock";
    case OsOp::Inspect: return "inspect";
    case OsOp::List: return "list";
    default: return "start";
  }
}

int SweepErrorFor(OsOp op) {
  switch (op) {
    case OsOp::Write: return DosDiskFull;
    case OsOp::Read: return DosReadFault;
    case OsOp::Close: return DosWriteFault;
    case OsOp::Seek: return DosSeekError;
    default: return DosAccessDenied;
  }
}

int SweepErrnoFor(OsOp op) {
  switch (op) {
    case OsOp::Write: return ENOSPC;
    case OsOp::Read:
    case OsOp::Close: return EIO;
    case OsOp::Seek: return ESPIPE;
    default: return EACCES;
  }
}

OsFault FaultAt(const std::vector<OsCallRecord>& calls, std::size_t at) {
  long nth = 0;
  for (std::size_t i = 0; i <= at; ++i)
    if (calls[i].Op == calls[at].Op) ++nth;
  OsFault fault;
  fault.Op = calls[at].Op;
  fault.Nth = nth;
  fault.Errno = SweepErrnoFor(calls[at].Op);
  return fault;
}

namespace {
// The views point into text, which must outlive them. Empty lines are kept, but a final line end
// adds none: "a\r\n\r\nb\n" gives "a", "", "b".
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}
}  // namespace

bool HasLine(std::string_view text, std::string_view line) {
  for (std::string_view l : Lines(text))
    if (l == line) return true;
  return false;
}

bool HasLineStarting(std::string_view text, std::string_view prefix) {
  for (std::string_view l : Lines(text))
    if (l.substr(0, prefix.size()) == prefix) return true;
  return false;
}

std::vector<std::uint32_t> NdxRecords(const std::string& path) {
  std::string bytes = ReadFileBytes(path);
  std::vector<std::uint32_t> records;
  // Each record is five bytes, of which the fifth is not read; an incomplete record at the end is
  // ignored.
  for (std::size_t at = 0; at + 5 <= bytes.size(); at += 5) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    // In this Microsoft binary format a zero exponent byte means the value 0, whatever the
    // mantissa holds.
    if (b[3] == 0) {
      records.push_back(0);
      continue;
    }
    // The top mantissa bit is implied and its place in b[2] holds the sign, hence the mask and the
    // added bit 23. Bytes 00 00 40 82 (hex) give mantissa C00000 and shift 130 - 152 = -22, which
    // is record 3.
    std::uint64_t mantissa = (1u << 23) | static_cast<std::uint64_t>(b[2] & 0x7F) << 16 | b[1] << 8 | b[0];
    int shift = b[3] - 152;
    records.push_back(static_cast<std::uint32_t>(shift >= 0 ? mantissa << shift : mantissa >> -shift));
  }
  return records;
}

// One forward pass: j does not go back, so a value repeated in part needs as many occurrences in
// whole. {2, 5} is found in {1, 2, 4, 5}, {5, 2} is not; an empty part is found in anything.
bool IsSubsequence(const std::vector<std::uint32_t>& part, const std::vector<std::uint32_t>& whole) {
  std::size_t j = 0;
  for (std::uint32_t r : part) {
    while (j < whole.size() && whole[j] != r) ++j;
    if (j == whole.size()) return false;
    ++j;
  }
  return true;
}
