#include "base/archive_signature.h"

namespace {

struct Signature {
  std::size_t At;
  std::string_view Bytes;
  const char* Kind;
};

using namespace std::string_view_literals;

constexpr Signature Signatures[] = {
    {0, "PK\x03\x04"sv, "zip"},
    {0, "PK\x05\x06"sv, "zip"},  // an empty one
    {0, "PK\x07\x08"sv, "zip"},  // spanned
    {0, "7z\xBC\xAF\x27\x1C"sv, "7z"},
    {0, "\x1F\x8B"sv, "gzip"},
    {0, "BZh"sv, "bzip2"},
    {0, "\xFD" "7zXZ\x00"sv, "xz"},
    {0, "\x28\xB5\x2F\xFD"sv, "zstd"},
    {0, "Rar!\x1A\x07"sv, "rar"},
    {0, "\x60\xEA"sv, "arj"},
    {0, "ZOO "sv, "zoo"},
    {0, "MSCF"sv, "cab"},
    {0, "\x1F\x9D"sv, "compress"},
    {257, "ustar"sv, "tar"},
};

// LHA and LZH: a header size, a checksum, then "-lh?-" or "-lz?-".
bool IsLha(std::string_view head) {
  return head.size() >= 7 && head[2] == '-' && head[3] == 'l' && (head[4] == 'h' || head[4] == 'z') && head[6] == '-';
}

}  // namespace

const char* ArchiveKind(std::string_view head) {
  // A mailbox, whatever its text holds further on (tar's mark is at 257).
  if (head.substr(0, 5) == "From ") return nullptr;
  for (const Signature& s : Signatures)
    if (head.size() >= s.At + s.Bytes.size() && head.substr(s.At, s.Bytes.size()) == s.Bytes) return s.Kind;
  if (IsLha(head)) return "lha";
  return nullptr;
}
