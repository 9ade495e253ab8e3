// ConvertDate and DisplayName on arbitrary values: the display name is a
// piece of the address, the date begins with a month number 00 to 12, and
// the digit and number conversions agree with each other.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/text.h"
#include "fuzz_support.h"
#include "news/name_date.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view value(reinterpret_cast<const char*>(data), size < 255 ? size : 255);

  BoundedText<255> name = DisplayName(value);
  if (Trim(value).find(name.View()) == std::string_view::npos) FuzzFinding("the display name is not in the address");

  DateAndTime when = ConvertDate(value);
  std::string_view date = when.Date.View();
  if (date.size() < 3 || date[2] != '-') FuzzFinding("the date does not begin with MM-");
  int month = (date[0] - '0') * 10 + (date[1] - '0');
  if (date[0] < '0' || date[0] > '9' || date[1] < '0' || date[1] > '9' || month > 12)
    FuzzFinding("the month is not 00 to 12");
  std::string_view time = when.Time.View();
  if (!time.empty() && (time[0] == ' ' || time[0] == '\t')) FuzzFinding("the time begins with white space");

  std::int32_t digits = DigitsValue(value);
  if (digits < 0) FuzzFinding("DigitsValue is negative");
  if (NumberText(digits, NumberForm::Signed32).View() != std::to_string(digits))
    FuzzFinding("NumberText differs from the decimal text");
  if (DigitsValue(NumberText(digits, NumberForm::Signed32).View()) != digits)
    FuzzFinding("DigitsValue does not read NumberText back");
  return 0;
}
