#pragma once
// Numbers to text and back, with the widths and wraps of the integer types
// the packet's fields were written with.
#include <charconv>
#include <cstdint>
#include <limits>
#include <string_view>
#include <type_traits>

#include "base/bounded_text.h"

// The whole text as a decimal number from low to high (a leading "-" for a
// signed type; no blank, no "+"); false for anything else.
template <typename Int>
bool WholeNumber(std::string_view text, std::type_identity_t<Int> low, std::type_identity_t<Int> high, Int& value) {
  Int read{};
  auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), read);
  if (error != std::errc() || stop != text.data() + text.size() || read < low || read > high) return false;
  value = read;
  return true;
}

// The value of a text of decimal digits alone, such as a packet's number
// fields; false for anything else (no digit, a sign, a blank) and for a
// value beyond 32 bits.
bool DecimalValue(std::string_view digits, std::uint32_t& value);
// The number formed by the decimal digits among the first 128 characters,
// the others passed over; 0 when there is none or it exceeds 2,147,483,647.
std::int32_t DigitsValue(std::string_view text);

enum class NumberForm { Signed16, Unsigned16, Signed32 };
// The decimal text of the number taken as the form's integer type (8, 8 and
// 12 characters at most).
BoundedText<12> NumberText(std::int64_t number, NumberForm form);
