#pragma once
// The "From " line that begins each article of a mailbox file: "From ", a
// sender, and a date as mailboxes write it ("Fri Jan  1 10:00:00 2027").
#include <string_view>

// True for "From " at the start, a sender (a run of non-blank bytes), then
// weekday, month, day, a time with or without seconds, an optional zone
// ("UTC", "+0100") and a four-digit year, the fields apart by blanks;
// anything may follow the year after a blank ("remote from ...").
bool IsMailboxFromLine(std::string_view line);
