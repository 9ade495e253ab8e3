#include "news/common_date.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/text.h"
#include "news/internet_date.h"


namespace {
bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// Eight characters as one number, the first in the low byte on any machine.
std::uint64_t Load8(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  return w;
}
void Store8(char* p, std::uint64_t w) {
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  std::memcpy(p, &w, 8);
}

constexpr std::uint64_t Bytes(std::uint64_t b) { return b * 0x0101010101010101ull; }

// Whether the bytes under digits are '0' to '9' (3 in the high half before
// and after adding 6) and those under marks equal the bytes of fixed. Only
// a byte of 0xFA or more carries into the next: under either mask such a
// byte fails itself, and the callers have no digit above a byte under
// neither mask.
bool Matches(std::uint64_t w, std::uint64_t digits, std::uint64_t marks, std::uint64_t fixed) {
  std::uint64_t high = Bytes(0xF0) & digits;
  return ((w & high) | ((w + Bytes(0x06)) & high) >> 4 | (w & marks)) == ((Bytes(0x33) & digits) | fixed);
}

constexpr std::uint64_t Byte(char c, int at) { return static_cast<std::uint64_t>(static_cast<unsigned char>(c)) << 8 * at; }

constexpr std::uint32_t Key(const char* name) {
  return static_cast<std::uint32_t>(Byte(name[0], 0) | Byte(name[1], 1) | Byte(name[2], 2));
}

// A month's own three letters, upper-cased, each at its own place of a
// table of 16 by a multiplying hash; with the month's two digits.
constexpr unsigned Slot(std::uint32_t key) { return (key * 0x67D0u) >> 28; }
struct MonthEntry {
  std::uint32_t Key = 0xFFFFFFFF;  // no three letters
  std::uint16_t Digits = 0;
};
constexpr auto MonthTable = [] {
  std::array<MonthEntry, 16> table{};
  const char* const names[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  for (int m = 1; m <= 12; ++m) {
    MonthEntry& e = table[Slot(Key(names[m - 1]))];
    if (e.Key != 0xFFFFFFFF) throw "two months share a slot";
    e.Key = Key(names[m - 1]);
    e.Digits = static_cast<std::uint16_t>(Byte(static_cast<char>('0' + m / 10), 0) | Byte(static_cast<char>('0' + m % 10), 1));
  }
  return table;
}();

// The month's two digits for its own three letters in any case; 0 for
// anything else, even the letters that lie across two names in the month
// string (rare enough for the general reading). Clearing bit 5 upper-cases
// a letter and makes a letter of no other byte.
std::uint64_t MonthDigits(std::uint32_t letters) {
  std::uint32_t key = letters & 0xDFDFDF;
  const MonthEntry& e = MonthTable[Slot(key)];
  return e.Key == key ? e.Digits : 0;
}

inline bool Read(std::string_view value, DateAndTime& when) {
  // Longer values are cut before they are read; the general reading does it.
  if (value.size() > BoundedText<255>::Capacity) return false;
  const std::string_view trimmed = Trim(value);
  const char* p = trimmed.data();
  const char* end = p + trimmed.size();
  if (end - p > 4 && p[4] == ' ') p += 5;  // "Tue, "
  else if (WeekdayCommaWithoutBlank(trimmed)) p += 4;  // "Tue,"

  // "D[D] MON YY[YY] HH:MM[:SS]", then the end or a blank. The shortest,
  // "D MON YY HH:MM", holds every place read before the time. q is where
  // "D MON YY" begins with the day's last digit, r as much further on as the
  // year has more than two digits: "YY HH:MM" from r + 6.
  std::size_t size = static_cast<std::size_t>(end - p);
  if (size < 14) return false;
  if (!IsDigit(p[0])) return false;
  const char* q = IsDigit(p[1]) ? p + 1 : p;
  std::uint64_t head = Load8(q);
  if (!Matches(head, 0xFFFF0000000000FFull, 0x0000FF000000FF00ull, Byte(' ', 1) | Byte(' ', 5))) return false;
  std::uint64_t month = MonthDigits(static_cast<std::uint32_t>(head >> 16));
  if (month == 0) return false;
  const char* r = IsDigit(q[8]) ? q + 2 : q;  // four digits are seen below
  std::size_t t = static_cast<std::size_t>(r - p) + 9;  // the time
  if (size < t + 5) return false;
  std::uint64_t tail = Load8(r + 6);
  if (!Matches(tail, 0xFFFF00FFFF00FFFFull, 0x0000FF0000FF0000ull, Byte(' ', 2) | Byte(':', 5))) return false;
  std::uint64_t time = tail >> 24;  // "HH:MM"
  std::size_t e = t + 5;
  if (size >= t + 8) {
    std::uint64_t seconds = Load8(p + t);
    if (Matches(seconds, 0xFFFF000000000000ull, 0x0000FF0000000000ull, Byte(':', 5))) {
      time = seconds;
      e = t + 8;
    }
  }
  if (e != size && p[e] != ' ') return false;

  // Only a date that shows as one is taken: the rest are read again. Digit
  // pairs compare as their numbers do.
  std::uint64_t day_tens = q == p ? '0' : static_cast<unsigned char>(p[0]);
  std::uint64_t day = day_tens << 8 | (head & 0xFF);
  std::uint64_t hour = (tail >> 16 & 0xFF00) | (tail >> 32 & 0xFF);
  if (day < ('0' << 8 | '1') || day > ('3' << 8 | '1') || hour > ('2' << 8 | '3') || (tail >> 48 & 0xFF) > '5')
    return false;

  Store8(when.Date.Data, month | Byte('-', 2) | day_tens << 24 | (head & 0xFF) << 32 | Byte('-', 5) | (tail & 0xFFFF) << 48);
  when.Date.Length = 8;
  Store8(when.Time.Data, time);  // past the length of "HH:MM" three bytes of nothing
  when.Time.Length = static_cast<unsigned char>(e - t);
  return true;
}
}  // namespace

bool ReadCommonDate(std::string_view value, DateAndTime& when) { return Read(value, when); }

DateAndTime ConvertDate(std::string_view value) {
  DateAndTime when;
  if (!Read(value, when)) when = ConvertDateInFull(value);
  return when;
}
