// ConvertDate, DisplayName and SenderName on arbitrary values: each name is
// a piece of the address, the common readings agree with the full ones, the
// second reading of a date gives only dates it would accept, the date begins
// with a month number 00 to 12, and the digit and number conversions agree
// with each other.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/text.h"
#include "fuzz_support.h"
#include "news/common_date.h"
#include "news/internet_date.h"
#include "news/name_date.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view value(reinterpret_cast<const char*>(data), size < 255 ? size : 255);

  BoundedText<255> name = DisplayName(value);
  if (Trim(value).find(name.View()) == std::string_view::npos) FuzzFinding("the display name is not in the address");

  BoundedText<255> sender = SenderName(value);
  if (!name.Empty() && sender.View() != name.View()) FuzzFinding("the sender's name differs from a non-empty display name");
  if (Trim(value).find(sender.View()) == std::string_view::npos) FuzzFinding("the sender's name is not in the address");


  DateAndTime read_again{"unchanged", "x"};
  bool read = ReadInternetDate(UpperCase(Trim(value)), read_again);
  if (read && !ShowsValidDate(read_again)) FuzzFinding("the second reading gave a date it would read again");
  if (!read && read_again.Date.View() != "unchanged") FuzzFinding("a failed second reading changed its result");

  DateAndTime when = ConvertDate(value);
  DateAndTime full = ConvertDateInFull(value);
  if (when.Date.View() != full.Date.View() || when.Time.View() != full.Time.View())
    FuzzFinding("ConvertDate differs from the full reading");
  DateAndTime common{"unchanged", "x"};
  if (ReadCommonDate(value, common) ? common.Date.View() != full.Date.View() || common.Time.View() != full.Time.View()
                                    : common.Date.View() != "unchanged")
    FuzzFinding("the common date reading differs from the full one, or a declined one changed its result");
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
