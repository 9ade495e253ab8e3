#include "support/spool_fingerprint.h"

#include <fstream>
#include <vector>

std::map<std::string, SpoolFingerprint> FingerprintFiles(const std::string& dir) {
  std::map<std::string, SpoolFingerprint> files;
  std::vector<char> buffer(1 << 20);
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    SpoolFingerprint f{entry.file_size(), entry.last_write_time(), 14695981039346656037ull};
    std::ifstream in(entry.path(), std::ios::binary);
    while (in) {
      in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      for (std::streamsize i = 0; i < in.gcount(); ++i)
        f.Checksum = (f.Checksum ^ static_cast<unsigned char>(buffer[i])) * 1099511628211ull;
    }
    files[entry.path().filename().string()] = f;
  }
  return files;
}
