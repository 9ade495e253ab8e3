#include "sync/door_letter.h"

#include <cstdio>

#include "io/file_queries.h"
#include "os/whole_file.h"
#include "packet/door_id.h"
#include "reply/reply_date.h"

namespace {
const char* const Weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

int Weekday(int y, int m, int d) {
  static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (m < 3) y -= 1;
  return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}

std::string Stamp(const LocalTime& w) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", w.Year, w.Month, w.Day, w.Hour, w.Minute, w.Second);
  return text;
}
}  // namespace

std::string DoorLetterText(const std::string& user, const std::vector<std::string>& lines, const LocalTime& when,
                           int offset_minutes) {
  char from_line[64];
  std::snprintf(from_line, sizeof from_line, "From %s %s %s %2d %02d:%02d:%02d %04d\n", DoorControlName,
                Weekdays[Weekday(when.Year, when.Month, when.Day)], Months[(when.Month + 11) % 12], when.Day,
                when.Hour, when.Minute, when.Second, when.Year);
  std::string text = from_line;
  // Answering the letter in a reader addresses the door again.
  text += std::string("From: ") + DoorControlName + "\n";
  text += "To: " + user + "\n";
  text += "Subject: Your subscriptions\n";
  text += "Date: " + MailDateText(when, offset_minutes) + "\n";
  text += "Message-ID: <zt-door." + Stamp(when) + "@localhost>\n\n";
  for (const std::string& line : lines) {
    // A line that would read as the start of another article is kept in.
    text += line.rfind("From ", 0) == 0 ? ">" + line : line;
    text += "\n";
  }
  return text;
}

std::string WriteDoorLetter(const std::string& spool_dir, const std::string& text, const LocalTime& when) {
  std::string base = spool_dir + "zt-door-" + Stamp(when);
  std::string path = base + ".txt";
  for (int n = 2; FileExists(path); ++n) path = base + "-" + std::to_string(n) + ".txt";
  OsError error = WriteWholeFile(path, text);
  if (!error) error = SyncDirectory(spool_dir);
  return OsErrorText(error);
}
