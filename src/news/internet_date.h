#pragma once
// The second reading of a "Date:" value, for the dates the first reading
// turns into no date a reader can show: a full weekday name, a month written
// in full, the asctime order of mailers.
#include <string_view>

#include "news/name_date.h"

// Whether the header's 8 date and 5 time characters make a date: MM 01-12,
// DD 01-31, YY two digits; HH 00-23, MM 00-59.
bool ShowsValidDate(const DateAndTime& when);

// Reads an upper-cased, trimmed value as [weekday[,]] day month year time,
// or [weekday[,]] month day time year (asctime), anything after ignored:
// day 1-31 in 1 or 2 digits, month JAN or JANUARY, year 2 or 4 digits, time
// H:MM or HH:MM with optional seconds. Otherwise false, when left as it was.
bool ReadInternetDate(std::string_view value, DateAndTime& when);

// "Fri,3 Jun 95": a trimmed value that begins with three letters and a comma
// without a blank after it, as RFC 5322 allows. Both readings take it as
// "Fri, 3 Jun 95".
inline bool WeekdayCommaWithoutBlank(std::string_view trimmed) {
  auto letter = [](char c) {
    char lower = static_cast<char>(c | 0x20);
    return lower >= 'a' && lower <= 'z';
  };
  return trimmed.size() > 4 && letter(trimmed[0]) && letter(trimmed[1]) && letter(trimmed[2]) && trimmed[3] == ',' &&
         trimmed[4] != ' ' && trimmed[4] != '\t';
}
