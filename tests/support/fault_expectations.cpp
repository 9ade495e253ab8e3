#include "support/fault_expectations.h"

#include "support/scratch.h"

const char* OpKindName(DosOpKind op) {
  switch (op) {
    case DosOpKind::Open: return "open";
    case DosOpKind::Create: return "create";
    case DosOpKind::Read: return "read";
    case DosOpKind::Write: return "write";
    case DosOpKind::Seek: return "seek";
    case DosOpKind::Close: return "close";
    case DosOpKind::Delete: return "delete";
    case DosOpKind::Truncate: return "truncate";
    case DosOpKind::Lock: return "lock";
    case DosOpKind::Inspect: return "inspect";
    default: return "start";
  }
}

int SweepErrorFor(DosOpKind op) {
  switch (op) {
    case DosOpKind::Write: return DosDiskFull;
    case DosOpKind::Read: return DosReadFault;
    case DosOpKind::Close: return DosWriteFault;
    case DosOpKind::Seek: return DosSeekError;
    default: return DosAccessDenied;
  }
}

FileFault FaultAt(const std::vector<FileCallRecord>& calls, std::size_t at) {
  long nth = 0;
  for (std::size_t i = 0; i <= at; ++i)
    if (calls[i].Op == calls[at].Op) ++nth;
  FileFault fault;
  fault.Op = calls[at].Op;
  fault.Nth = nth;
  fault.Error = SweepErrorFor(calls[at].Op);
  return fault;
}

namespace {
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
  for (std::size_t at = 0; at + 5 <= bytes.size(); at += 5) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    if (b[3] == 0) {
      records.push_back(0);
      continue;
    }
    std::uint64_t mantissa = (1u << 23) | static_cast<std::uint64_t>(b[2] & 0x7F) << 16 | b[1] << 8 | b[0];
    int shift = b[3] - 152;
    records.push_back(static_cast<std::uint32_t>(shift >= 0 ? mantissa << shift : mantissa >> -shift));
  }
  return records;
}

bool IsSubsequence(const std::vector<std::uint32_t>& part, const std::vector<std::uint32_t>& whole) {
  std::size_t j = 0;
  for (std::uint32_t r : part) {
    while (j < whole.size() && whole[j] != r) ++j;
    if (j == whole.size()) return false;
    ++j;
  }
  return true;
}
