#pragma once
// What lets a server's text be shown without the password in it, while the
// password itself is wiped: a fingerprint of it (a polynomial hash under a
// base drawn at random, modulo 2^61 - 1) and its length. Any stretch of a
// text of that length whose fingerprint is the same is taken for the
// password and masked; a stretch that merely matches by chance is masked
// too, which costs nothing but three stars.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct NntpSecretMark {
  std::size_t Length = 0;  // 0: no secret to mask
  std::uint64_t Base = 0;
  std::uint64_t Print = 0;
  std::uint64_t Lead = 0;  // Base to the power Length - 1, for sliding on
};

// The mark of the secret (a new random base each time).
NntpSecretMark NntpMarkOf(std::string_view secret);
// The text with each place that holds the marked secret made "***".
std::string NntpMasked(std::string_view text, const NntpSecretMark& mark);
