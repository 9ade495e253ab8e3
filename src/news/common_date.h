#pragma once
// The shape nearly every article gives its date, "[Tue, ]20 Apr 1993
// 12:34:56 GMT", read straight from the value: no upper-cased copy, no
// tokens, and no second look at a result that is valid as it is read. It
// takes 11 % of the instructions of "/IN" off, about 5 % of its time.
#include <string_view>

#include "news/name_date.h"

// Reads the value as ConvertDate does, where it has that shape and makes a
// date a reader can show; otherwise false, with when untouched, and the
// general reading takes the value.
bool ReadCommonDate(std::string_view value, DateAndTime& when);
