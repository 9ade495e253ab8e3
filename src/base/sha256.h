#pragma once
// SHA-256 (FIPS 180-4), for names that must come out the same for the same
// content: the Message-ID and file name of a converted reply.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct Sha256State {
  std::uint32_t H[8];
  std::uint8_t Block[64];
  std::size_t BlockUsed = 0;
  std::uint64_t TotalBytes = 0;
};

void Sha256Begin(Sha256State& state);
void Sha256Add(Sha256State& state, std::string_view bytes);
std::array<std::uint8_t, 32> Sha256End(Sha256State& state);
// The digest of the bytes as 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::string_view bytes);
std::string HexOf(const std::array<std::uint8_t, 32>& digest);
