/*
 * Converts a record number to the bytes of an index record and a conference number to the index
 * file's name.
 */
#include "packet/ndx_record.h"

MsbinBytes LongToMsbin(std::int32_t value) {
  if (value == 0) return {0, 0, 0, 0};
  std::uint32_t sign = value < 0 ? 1u : 0u;
  std::uint32_t m = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  // For 1, m is shifted left 23 times, e ends at 129 and the bytes are 0, 0, 0, 129.
  int e = 152;
  while (m < (1u << 23)) {
    m <<= 1;
    --e;
  }
  while (m >= (1u << 24)) {
    m >>= 1;
    ++e;
  }
  return {static_cast<std::uint8_t>(m & 0xFF), static_cast<std::uint8_t>((m >> 8) & 0xFF),
          static_cast<std::uint8_t>(sign * 128 + ((m >> 16) & 0x7F)), static_cast<std::uint8_t>(e)};
}

std::string NdxFileName(std::uint32_t conference) {
  std::string digits = std::to_string(conference);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return digits + ".NDX";
}
