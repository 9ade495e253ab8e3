#include "nntp/nntp_secret.h"

#include <openssl/rand.h>

namespace {

constexpr std::uint64_t Prime = (std::uint64_t{1} << 61) - 1;

std::uint64_t MulMod(std::uint64_t a, std::uint64_t b) {
  unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
  std::uint64_t low = static_cast<std::uint64_t>(p & Prime), high = static_cast<std::uint64_t>(p >> 61);
  std::uint64_t sum = low + high;
  return sum >= Prime ? sum - Prime : sum;
}

std::uint64_t AddMod(std::uint64_t a, std::uint64_t b) {
  std::uint64_t sum = a + b;
  return sum >= Prime ? sum - Prime : sum;
}

std::uint64_t Byte(char c) { return static_cast<unsigned char>(c) + 1u; }

}  // namespace

NntpSecretMark NntpMarkOf(std::string_view secret) {
  NntpSecretMark mark;
  if (secret.empty()) return mark;
  std::uint64_t random = 0;
  // A base the server cannot know, so that it cannot make a text whose
  // fingerprint matches; should the generator fail, a fixed one still masks
  // every true quote.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(&random), sizeof random) != 1) random = 0x9e3779b97f4a7c15u;
  mark.Base = 257 + random % (Prime - 258);
  mark.Length = secret.size();
  mark.Lead = 1;
  for (std::size_t i = 1; i < secret.size(); ++i) mark.Lead = MulMod(mark.Lead, mark.Base);
  for (char c : secret) mark.Print = AddMod(MulMod(mark.Print, mark.Base), Byte(c));
  return mark;
}

std::string NntpMasked(std::string_view text, const NntpSecretMark& mark) {
  const std::size_t n = mark.Length;
  if (n == 0 || text.size() < n) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;  // text[0, copied) is in out
  std::uint64_t print = 0;
  for (std::size_t i = 0; i < n; ++i) print = AddMod(MulMod(print, mark.Base), Byte(text[i]));
  for (std::size_t at = 0;;) {
    if (print == mark.Print && at >= copied) {
      out.append(text.substr(copied, at - copied));
      out += "***";
      copied = at + n;
    }
    if (at + n >= text.size()) break;
    // Slide by one: the byte at `at` leaves, the one at `at + n` comes in.
    std::uint64_t gone = MulMod(Byte(text[at]), mark.Lead);
    print = AddMod(MulMod(AddMod(print, Prime - gone), mark.Base), Byte(text[at + n]));
    ++at;
  }
  out.append(text.substr(copied));
  return out;
}
