#include "reply/reply_date.h"

#include <chrono>
#include <cstdio>

#include "base/numbers.h"

namespace {

bool TwoDigits(std::string_view text, std::size_t at, int& value) {
  std::uint32_t number = 0;
  if (text.size() < at + 2 || !DecimalValue(text.substr(at, 2), number)) return false;
  value = static_cast<int>(number);
  return true;
}

std::chrono::year_month_day CalendarDate(int year, int month, int day) {
  return std::chrono::year{year} / std::chrono::month(static_cast<unsigned>(month)) /
         std::chrono::day(static_cast<unsigned>(day));
}

}  // namespace

bool ReplyDateTime(std::string_view date, std::string_view time, LocalTime& when) {
  int month, day, year, hour, minute;
  if (date.size() != 8 || date[2] != '-' || date[5] != '-') return false;
  if (time.size() != 5 || time[2] != ':') return false;
  if (!TwoDigits(date, 0, month) || !TwoDigits(date, 3, day) || !TwoDigits(date, 6, year)) return false;
  if (!TwoDigits(time, 0, hour) || !TwoDigits(time, 3, minute)) return false;
  year += year < 80 ? 2000 : 1900;
  if (!CalendarDate(year, month, day).ok() || hour > 23 || minute > 59) return false;
  when = LocalTime{year, month, day, hour, minute, 0, 0};
  return true;
}

std::string MailDateText(const LocalTime& when, int offset_minutes) {
  static constexpr const char* Days[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* Months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  int month = when.Month >= 1 && when.Month <= 12 ? when.Month : 1;
  std::chrono::weekday weekday{std::chrono::sys_days(CalendarDate(when.Year, month, when.Day))};
  char sign = offset_minutes < 0 ? '-' : '+';
  int offset = offset_minutes < 0 ? -offset_minutes : offset_minutes;
  char text[64];
  std::snprintf(text, sizeof text, "%s, %d %s %04d %02d:%02d:%02d %c%02d%02d", Days[weekday.c_encoding()], when.Day,
                Months[month - 1], when.Year, when.Hour, when.Minute, when.Second, sign, offset / 60 % 100,
                offset % 60);
  return text;
}
