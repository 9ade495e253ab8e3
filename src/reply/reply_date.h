#pragma once
// The "Date:" value of a converted reply: the reply's own date and time
// ("MM-DD-YY", "HH:MM") as local time in the form of internet mail, such as
// "Tue, 22 Dec 2026 08:18:00 +0100".
#include <string>
#include <string_view>

#include "os/clock.h"

// False when the fields hold no valid date and time. Two-digit years below
// 80 are of this century.
bool ReplyDateTime(std::string_view date, std::string_view time, LocalTime& when);
// The value for a local time, its offset east of UTC in minutes.
std::string MailDateText(const LocalTime& when, int offset_minutes);
