#include "base/numbers.h"

#include <charconv>

bool DecimalValue(std::string_view digits, std::uint32_t& value) {
  // from_chars takes no '-' for an unsigned type.
  return WholeNumber(digits, 0, std::numeric_limits<std::uint32_t>::max(), value);
}

std::int32_t DigitsValue(std::string_view text) {
  char digits[128];
  std::size_t count = 0;
  for (char c : text.substr(0, sizeof digits))
    if (c >= '0' && c <= '9') digits[count++] = c;
  std::uint32_t value = 0;
  if (!DecimalValue(std::string_view(digits, count), value) || value > 2147483647u) return 0;
  return static_cast<std::int32_t>(value);
}

BoundedText<12> NumberText(std::int64_t number, NumberForm form) {
  std::int64_t n = number;
  if (form == NumberForm::Signed16) n = static_cast<std::int16_t>(number);
  else if (form == NumberForm::Unsigned16) n = static_cast<std::uint16_t>(number);
  else n = static_cast<std::int32_t>(number);
  char digits[12];
  char* end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  return std::string_view(digits, static_cast<std::size_t>(end - digits));
}
