#pragma once
// The door's answer to the requests of a reply packet: a letter to the
// packet's user, put into the spool as a mailbox file of one article with
// no newsgroup, so that the round's packet holds it in conference 0 (and,
// being addressed to the user, in PERSONAL.NDX).
#include <string>
#include <vector>

#include "os/clock.h"

// The article in its spool form: a "From " line, the header, the lines.
std::string DoorLetterText(const std::string& user, const std::vector<std::string>& lines, const LocalTime& when,
                           int offset_minutes);
// Writes it as spool_dir + "zt-door-YYYYMMDDHHMMSS.txt" (another number
// added when that name is taken); "" or why it could not be written.
std::string WriteDoorLetter(const std::string& spool_dir, const std::string& text, const LocalTime& when);
