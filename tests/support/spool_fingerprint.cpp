#include "support/spool_fingerprint.h"

#include <fstream>
#include <functional>
#include <string_view>
#include <vector>

std::map<std::string, SpoolFingerprint> FingerprintFiles(const std::string& dir) {
  std::map<std::string, SpoolFingerprint> files;
  std::vector<char> buffer(1 << 20);
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    SpoolFingerprint f{entry.file_size(), entry.last_write_time(), 0};
    std::ifstream in(entry.path(), std::ios::binary);
    // The library's hash of each piece: a loop of our own over every byte
    // takes seconds per gigabyte in the sanitizer build.
    while (in) {
      in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      std::size_t piece = std::hash<std::string_view>{}({buffer.data(), static_cast<std::size_t>(in.gcount())});
      f.Checksum = (f.Checksum ^ piece) * 1099511628211ull;
    }
    files[entry.path().filename().string()] = f;
  }
  return files;
}
