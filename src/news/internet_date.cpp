#include "news/internet_date.h"

#include <cstddef>

#include "base/numbers.h"

namespace {
const std::string_view MonthWords[13] = {"",     "JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",     "JUNE",
                                         "JULY", "AUGUST",  "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};

// The number of the count characters from i; -1 when they are not all
// digits or run past the text.
int DigitsAt(std::string_view text, std::size_t i, std::size_t count) {
  std::uint32_t value = 0;
  if (i + count > text.size() || !DecimalValue(text.substr(i, count), value)) return -1;
  return static_cast<int>(value);
}
int TwoDigits(std::string_view text, std::size_t i) { return DigitsAt(text, i, 2); }

// Tests the form only, not a list of day names: "TUE," and "TUESDAY" pass, and so does "APR". That
// is enough, as the words after it must still fit.
bool IsWeekdayWord(std::string_view word) {
  if (!word.empty() && word.back() == ',') word.remove_suffix(1);
  if (word.empty()) return false;
  for (char c : word)
    if (c < 'A' || c > 'Z') return false;
  return true;
}

int DayOf(std::string_view word) {
  int day = word.size() > 2 ? -1 : DigitsAt(word, 0, word.size());
  return day >= 1 && day <= 31 ? day : 0;
}

int MonthOf(std::string_view word) {
  for (int m = 1; m <= 12; ++m)
    if (word == MonthNames[m] || word == MonthWords[m]) return m;
  return 0;
}

bool YearOf(std::string_view word, std::string_view& year) {
  if ((word.size() != 2 && word.size() != 4) || DigitsAt(word, 0, word.size()) < 0) return false;
  year = word.substr(word.size() - 2);
  return true;
}

// "H:MM", "HH:MM", either with ":SS"; the hour and minute only are kept.
bool TimeOf(std::string_view word, int& hour, int& minute) {
  std::size_t colon = word.find(':');
  if (colon != 1 && colon != 2) return false;
  hour = DigitsAt(word, 0, colon);
  minute = TwoDigits(word, colon + 1);
  if (hour < 0 || minute < 0) return false;
  std::size_t end = colon + 3;
  if (word.size() != end && !(word.size() == end + 3 && word[end] == ':' && TwoDigits(word, end + 1) >= 0))
    return false;
  return hour <= 23 && minute <= 59;
}

void PutTwoDigits(BoundedText<30>& text, int n) {
  char digits[2] = {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
  text += std::string_view(digits, 2);
}

bool ReadFields(std::string_view day_word, std::string_view month_word, std::string_view year_word,
                std::string_view time_word, DateAndTime& when) {
  int day = DayOf(day_word);
  int month = MonthOf(month_word);
  std::string_view year;
  int hour = 0;
  int minute = 0;
  if (!day || !month || !YearOf(year_word, year) || !TimeOf(time_word, hour, minute)) return false;
  when = DateAndTime{};
  PutTwoDigits(when.Date, month);
  when.Date += "-";
  PutTwoDigits(when.Date, day);
  when.Date += "-";
  when.Date += year;
  PutTwoDigits(when.Time, hour);
  when.Time += ":";
  PutTwoDigits(when.Time, minute);
  return true;
}
}  // namespace

bool ShowsValidDate(const DateAndTime& when) {
  std::string_view date = when.Date.View().substr(0, 8);
  std::string_view time = when.Time.View().substr(0, 5);
  if (date.size() != 8 || date[2] != '-' || date[5] != '-' || TwoDigits(date, 6) < 0) return false;
  int month = TwoDigits(date, 0);
  int day = TwoDigits(date, 3);
  if (month < 1 || month > 12 || day < 1 || day > 31) return false;
  if (time.size() != 5 || time[2] != ':') return false;
  int hour = TwoDigits(time, 0);
  int minute = TwoDigits(time, 3);
  return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59;
}

bool ReadInternetDate(std::string_view value, DateAndTime& when) {
  // The first five words are all any order needs.
  std::string_view words[5];
  std::size_t count = 0;
  while (count < 5) {
    std::size_t start = value.find_first_not_of(" \t");
    if (start == std::string_view::npos) break;
    value.remove_prefix(start);
    std::size_t end = value.find_first_of(" \t");
    if (count == 0 && WeekdayCommaWithoutBlank(value)) end = 4;  // "FRI,3": "FRI," and "3"
    words[count++] = value.substr(0, end);
    value.remove_prefix(end == std::string_view::npos ? value.size() : end);
  }
  for (std::size_t first = 0; first <= 1; ++first) {
    if (first == 1 && !(count >= 1 && IsWeekdayWord(words[0]))) break;
    if (count < first + 4) break;
    const std::string_view* w = words + first;
    if (ReadFields(w[0], w[1], w[2], w[3], when)) return true;
    if (ReadFields(w[1], w[0], w[3], w[2], when)) return true;
  }
  return false;
}
