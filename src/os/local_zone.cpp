#include "os/local_zone.h"

#include <ctime>

int UtcOffsetMinutes(const LocalTime& when) {
  std::tm t{};
  t.tm_year = when.Year - 1900;
  t.tm_mon = when.Month - 1;
  t.tm_mday = when.Day;
  t.tm_hour = when.Hour;
  t.tm_min = when.Minute;
  t.tm_sec = when.Second;
  t.tm_isdst = -1;
  tzset();
  if (std::mktime(&t) == static_cast<std::time_t>(-1)) return 0;
  return static_cast<int>(t.tm_gmtoff / 60);
}
