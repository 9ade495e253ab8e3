/*
 * Blanks a whole header record and reads back little-endian words such as PutQwkWord stores.
 */
#include "packet/qwk_header.h"

#include <cstring>

void ClearQwkHeader(QwkHeaderRecord& header) { std::memset(header.Bytes, ' ', sizeof header.Bytes); }

std::uint16_t QwkWordAt(const std::uint8_t* bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}
