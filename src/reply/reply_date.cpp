/*
 * Checks and reads the date and time fields of a reply, and formats a local time for a mail
 * header. ReplyDateTime rejects impossible values such as 02-30, so a caller can fall back to
 * another time before passing the result to MailDateText, which works out the weekday itself.
 */
#include "reply/reply_date.h"

#include <cstdio>

namespace {

// Sets value only on success; signs and blanks are refused, so " 7" is no number here.
bool TwoDigits(std::string_view text, std::size_t at, int& value) {
  if (text.size() < at + 2) return false;
  char a = text[at], b = text[at + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return false;
  value = (a - '0') * 10 + (b - '0');
  return true;
}

bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static constexpr int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && LeapYear(y) ? 29 : Days[m - 1];
}

// 0 Sunday .. 6 Saturday (Sakamoto's method).
int Weekday(int y, int m, int d) {
  static constexpr int T[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (m < 3) y -= 1;
  // For 22 December 2026: 2026 + 506 - 20 + 5 + 4 + 22 = 2543, and 2543 % 7 = 2, Tuesday.
  return (y + y / 4 - y / 100 + y / 400 + T[m - 1] + d) % 7;
}

}  // namespace

bool ReplyDateTime(std::string_view date, std::string_view time, LocalTime& when) {
  int month, day, year, hour, minute;
  if (date.size() != 8 || date[2] != '-' || date[5] != '-') return false;
  if (time.size() != 5 || time[2] != ':') return false;
  if (!TwoDigits(date, 0, month) || !TwoDigits(date, 3, day) || !TwoDigits(date, 6, year)) return false;
  if (!TwoDigits(time, 0, hour) || !TwoDigits(time, 3, minute)) return false;
  // 79 becomes 2079 and 80 becomes 1980. The full year must be known before the day check, because
  // February depends on it.
  year += year < 80 ? 2000 : 1900;
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 || minute > 59) return false;
  when = LocalTime{year, month, day, hour, minute, 0, 0};
  return true;
}

std::string MailDateText(const LocalTime& when, int offset_minutes) {
  static constexpr const char* Days[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* Months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // A month out of range counts as January, which keeps the table lookups within bounds.
  int month = when.Month >= 1 && when.Month <= 12 ? when.Month : 1;
  char sign = offset_minutes < 0 ? '-' : '+';
  // Hours and minutes are split from the magnitude, with the sign apart: -330 gives "-0530".
  int offset = offset_minutes < 0 ? -offset_minutes : offset_minutes;
  char text[64];
  std::snprintf(text, sizeof text, "%s, %d %s %04d %02d:%02d:%02d %c%02d%02d",
                Days[Weekday(when.Year, month, when.Day)], when.Day, Months[month - 1], when.Year, when.Hour,
                when.Minute, when.Second, sign, offset / 60 % 100, offset % 60);
  return text;
}
