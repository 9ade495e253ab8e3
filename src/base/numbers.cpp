/*
 * Converts both ways between decimal text and integers, narrowing to a fixed range instead of
 * reporting errors.
 */
#include "base/numbers.h"

std::int32_t DigitsValue(std::string_view text) {
  text = text.substr(0, 128);
  std::uint64_t value = 0;
  bool any = false;
  for (char c : text) {
    // Other characters are skipped, not treated as an end: "1,234" gives 1234.
    if (c < '0' || c > '9') continue;
    any = true;
    value = value * 10 + static_cast<unsigned>(c - '0');
    // Tested after each digit, so the 64-bit value can never overflow.
    if (value > 2147483647u) return 0;
  }
  return any ? static_cast<std::int32_t>(value) : 0;
}

BoundedText<12> NumberText(std::int64_t number, NumberForm form) {
  std::int64_t n = number;
  // The cast wraps: 40000 as Signed16 becomes -25536.
  if (form == NumberForm::Signed16) n = static_cast<std::int16_t>(number);
  else if (form == NumberForm::Unsigned16) n = static_cast<std::uint16_t>(number);
  else n = static_cast<std::int32_t>(number);
  // Written from the last digit backwards, then stored in one piece.
  char digits[24];
  char* const end = digits + sizeof digits;
  char* p = end;
  bool negative = n < 0;
  // Negating in 64 bits also holds for -2147483648.
  std::uint64_t magnitude = negative ? static_cast<std::uint64_t>(-n) : static_cast<std::uint64_t>(n);
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  if (negative) *--p = '-';
  return std::string_view(p, static_cast<std::size_t>(end - p));
}
