#pragma once
// What a test needs to prove files were not touched: size, modification
// time and a checksum of the content of each file of a directory, read in
// pieces so that large files cost no memory.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

struct SpoolFingerprint {
  std::uintmax_t Size = 0;
  std::filesystem::file_time_type ModifiedAt;
  std::uint64_t Checksum = 0;  // of the content, piece by piece
  bool operator==(const SpoolFingerprint&) const = default;
};

std::map<std::string, SpoolFingerprint> FingerprintFiles(const std::string& dir);
