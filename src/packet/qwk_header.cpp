#include "packet/qwk_header.h"

#include <cstring>

void ClearQwkHeader(QwkHeaderRecord& header) { std::memset(header.Bytes, ' ', sizeof header.Bytes); }

void PutQwkText(QwkHeaderRecord& header, std::size_t offset, std::size_t width, std::string_view text) {
  std::size_t n = text.size() < width ? text.size() : width;
  if (n) std::memcpy(header.Bytes + offset, text.data(), n);
}

std::uint16_t QwkWordAt(const std::uint8_t* bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}
