#pragma once
// Conversions between Usenet header values and the narrow fields of a QWK
// message header: a display name from an address, the date and time from a
// "Date:" value, and the small number conversions of the article run.
#include <cstdint>
#include <string_view>

#include "base/bounded_text.h"
#include "base/numbers.h"

extern const char* const MonthNames[13];  // 1 to 12; entry 0 unused
// The month names run together; month k occupies positions 3k - 2 to 3k.
extern const std::string_view MonthString;

// The display name of an address: the text of its comment, or what comes
// before " <", or the whole trimmed value.
BoundedText<255> DisplayName(std::string_view address);
// The display name of a "From:" value; where its comment leaves no name,
// the trimmed address before the comment.
BoundedText<255> SenderName(std::string_view address);
// The same names as parts of the address, valid while it is: a caller that
// keeps a shorter field stores from these without a copy of 255.
std::string_view DisplayNamePart(std::string_view address);
std::string_view SenderNamePart(std::string_view address);

struct DateAndTime {
  BoundedText<30> Date;  // "MM-DD-YY"
  BoundedText<30> Time;  // "HH:MM..."
};
DateAndTime ConvertDate(std::string_view value);  // in news/common_date.cpp, beside its common reading

// The full reading behind the date: it takes every value, and the common
// one (news/common_date.h) agrees with it wherever that one reads.
DateAndTime ConvertDateInFull(std::string_view value);
