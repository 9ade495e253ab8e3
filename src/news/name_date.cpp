#include "news/name_date.h"

#include "base/text.h"
#include "news/internet_date.h"

#include <array>

const char* const MonthNames[13] = {"",    "JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                    "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
const std::string_view MonthString = "JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC";

namespace {
// A test of a position beyond the end of a text is false.
bool CharIs(std::string_view text, std::size_t index, char c) { return index < text.size() && text[index] == c; }

std::string_view Part(std::string_view text, std::size_t start, std::size_t count) {
  if (start >= text.size()) return {};
  return text.substr(start, count);
}

// The next token: blanks before it skipped, then up to the first blank,
// semicolon or comma; source loses the token and that one delimiter.
std::string_view TakeToken(std::string_view& source) {
  std::size_t start = 0;
  while (start < source.size() && source[start] == ' ') ++start;
  source.remove_prefix(start);
  // The first blank, semicolon or comma: one test of a table a character.
  static constexpr auto Ends = [] {
    std::array<bool, 256> ends{};
    ends[' '] = ends[';'] = ends[','] = true;
    return ends;
  }();
  std::size_t end = 0;
  while (end < source.size() && !Ends[static_cast<unsigned char>(source[end])]) ++end;
  std::string_view token = source.substr(0, end);
  source = end == source.size() ? std::string_view() : source.substr(end + 1);
  return token;
}
}  // namespace

std::string_view DisplayNamePart(std::string_view address) {
  std::string_view s = Trim(address);
  std::size_t p = s.find(" (");
  if (p != std::string_view::npos) {
    std::size_t start = p + 2;
    // Drops the last character of the text, whatever it is.
    return start < s.size() ? s.substr(start, s.size() - 1 - start) : std::string_view();
  }
  p = s.find(" <");
  if (p != std::string_view::npos) return s.substr(0, p);
  return s;
}

std::string_view SenderNamePart(std::string_view address) {
  std::string_view name = DisplayNamePart(address);
  if (!name.empty()) return name;
  // "a@b ()", "a@b (" and "a@b (x" name nobody: the address stands in.
  std::string_view s = Trim(address);
  std::size_t p = s.find(" (");
  return p == std::string_view::npos ? name : Trim(s.substr(0, p));
}

BoundedText<255> DisplayName(std::string_view address) { return DisplayNamePart(address); }
BoundedText<255> SenderName(std::string_view address) { return SenderNamePart(address); }

namespace {
// Where the name lies first in the month string. A month's own name, as
// nearly every date gives it, is found without a search: each lies first at
// its own place there.
std::size_t MonthPosition(std::string_view name) {
  if (name.size() == 3) {
    auto key = [](const char* p) {
      return static_cast<std::uint32_t>(static_cast<unsigned char>(p[0])) |
             static_cast<std::uint32_t>(static_cast<unsigned char>(p[1])) << 8 |
             static_cast<std::uint32_t>(static_cast<unsigned char>(p[2])) << 16;
    };
    std::uint32_t wanted = key(name.data());
    for (std::size_t m = 0; m < 12; ++m)
      if (key(MonthString.data() + 3 * m) == wanted) return 3 * m;
  }
  return name.empty() ? std::string_view::npos : MonthString.find(name);
}

// The first reading: fixed positions of "MM-DD-YY HH:MM", or the first four
// tokens of "DD Mon YYYY HH:MM:SS ...". The pieces are views of the text,
// cut to the widths the fields had (10 characters, 30 for the time).
DateAndTime ReadDateFields(std::string_view s) {
  if (CharIs(s, 4, ' ')) s.remove_prefix(5);  // "TUE, "
  else if (WeekdayCommaWithoutBlank(s)) s.remove_prefix(4);  // "TUE,5"

  std::string_view month_name, day, year, time;
  if (CharIs(s, 2, '-') && CharIs(s, 5, '-')) {
    std::int32_t number = DigitsValue(Part(s, 0, 2));
    std::int16_t month = static_cast<std::int16_t>(number);
    // Outside 1 to 12 the name stays empty, which the month string never holds.
    if (month >= 1 && month <= 12) month_name = MonthNames[month];
    day = Part(s, 3, 2);
    year = Part(s, 6, 2);
    time = Part(s, 9, 5);
  } else {
    std::string_view source = s;
    day = Trim(TakeToken(source)).substr(0, 10);
    month_name = Trim(TakeToken(source)).substr(0, 10);
    std::string_view y = Trim(TakeToken(source));
    if (y.size() == 4) y.remove_prefix(2);
    year = y.substr(0, 10);
    time = Trim(TakeToken(source)).substr(0, 30);
  }
  DateAndTime result;
  time = Trim(time);
  if (CharIs(time, 1, ':')) result.Time = "0";
  result.Time += time;
  char day_digits[2];
  if (CharIs(day, 0, ' ')) {  // of the fixed positions: " 5" is "05"
    day_digits[0] = '0';
    day_digits[1] = day.size() > 1 ? day[1] : '0';
    day = std::string_view(day_digits, day.size());
  }
  std::size_t position = MonthPosition(month_name);
  std::size_t month_number = position == std::string_view::npos ? 0 : (position + 1 + 2) / 3;
  // The month's number in two digits ("00" for none).
  constexpr std::string_view MonthDigits = "00010203040506070809101112";
  result.Date = MonthDigits.substr(month_number * 2, 2);
  result.Date += "-";
  if (day.size() == 1) result.Date += "0";
  result.Date += day;
  result.Date += "-";
  result.Date += year;
  return result;
}
}  // namespace

DateAndTime ConvertDateInFull(std::string_view value) {
  BoundedText<255> letters = Trim(value);
  for (std::size_t i = 0; i < letters.Size(); ++i) letters[i] = UpperChar(letters[i]);
  std::string_view upper = letters.View();
  DateAndTime when = ReadDateFields(upper);
  // A date the reader could not show ("00-TUESD" for a full weekday name)
  // is read again as mailers write dates; a valid first reading stands.
  if (!ShowsValidDate(when)) ReadInternetDate(upper, when);
  return when;
}
