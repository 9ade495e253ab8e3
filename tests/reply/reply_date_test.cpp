#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "os/local_zone.h"
#include "reply/reply_date.h"

namespace {

TEST(ReplyDate, ValidDatesAndTimes) {
  struct Case {
    const char* Date;
    const char* Time;
    bool Valid;
    int Year, Month, Day, Hour, Minute;
  } cases[] = {
      {"12-21-26", "21:05", true, 2026, 12, 21, 21, 5},
      {"04-05-93", "00:00", true, 1993, 4, 5, 0, 0},
      {"01-01-79", "23:59", true, 2079, 1, 1, 23, 59},
      {"01-01-80", "12:00", true, 1980, 1, 1, 12, 0},
      {"02-29-24", "12:00", true, 2024, 2, 29, 12, 0},
      {"02-29-23", "12:00", false, 0, 0, 0, 0, 0},
      {"02-29-00", "12:00", true, 2000, 2, 29, 12, 0},
      {"13-01-26", "12:00", false, 0, 0, 0, 0, 0},
      {"00-10-26", "12:00", false, 0, 0, 0, 0, 0},
      {"04-31-26", "12:00", false, 0, 0, 0, 0, 0},
      {"04-00-26", "12:00", false, 0, 0, 0, 0, 0},
      {"12-21-26", "24:00", false, 0, 0, 0, 0, 0},
      {"12-21-26", "12:60", false, 0, 0, 0, 0, 0},
      {"12/21/26", "12:00", false, 0, 0, 0, 0, 0},
      {"12-21-2", "12:00", false, 0, 0, 0, 0, 0},
      {"", "", false, 0, 0, 0, 0, 0},
      {"ab-cd-ef", "12:00", false, 0, 0, 0, 0, 0},
      {"12-21-26", "1200 ", false, 0, 0, 0, 0, 0},
      // Two digits each: no sign, no blank for a leading zero.
      {"-1-05-95", "12:00", false, 0, 0, 0, 0, 0},
      {"+1-05-95", "12:00", false, 0, 0, 0, 0, 0},
      {" 1-05-95", "12:00", false, 0, 0, 0, 0, 0},
      {"01-05-95", " 1:00", false, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Date) + " " + c.Time);
    LocalTime t{};
    ASSERT_EQ(ReplyDateTime(c.Date, c.Time, t), c.Valid);
    if (!c.Valid) continue;
    EXPECT_EQ(t.Year, c.Year);
    EXPECT_EQ(t.Month, c.Month);
    EXPECT_EQ(t.Day, c.Day);
    EXPECT_EQ(t.Hour, c.Hour);
    EXPECT_EQ(t.Minute, c.Minute);
    EXPECT_EQ(t.Second, 0);
  }
}

// The offset is in minutes east of UTC: -330 is 5 * 60 + 30 to the west, written -0530.
TEST(ReplyDate, MailDateText) {
  EXPECT_EQ(MailDateText({2026, 12, 22, 8, 18, 0, 0}, 0), "Tue, 22 Dec 2026 08:18:00 +0000");
  EXPECT_EQ(MailDateText({1993, 4, 5, 13, 45, 0, 0}, 120), "Mon, 5 Apr 1993 13:45:00 +0200");
  EXPECT_EQ(MailDateText({2000, 2, 29, 0, 0, 7, 0}, -330), "Tue, 29 Feb 2000 00:00:07 -0530");
  EXPECT_EQ(MailDateText({2024, 1, 1, 23, 59, 59, 0}, 345), "Mon, 1 Jan 2024 23:59:59 +0545");
}

struct ZoneCase {
  const char* Zone;
  LocalTime When;
  int Offset;
};

TEST(ReplyDate, LocalOffsetFollowsTheZoneAndItsSummerTime) {
  const char* saved = std::getenv("TZ");
  std::string keep = saved ? saved : "";
  const ZoneCase cases[] = {
      {"UTC0", {2026, 7, 1, 12, 0, 0, 0}, 0},
      {"CET-1CEST,M3.5.0,M10.5.0/3", {2026, 1, 15, 12, 0, 0, 0}, 60},
      {"CET-1CEST,M3.5.0,M10.5.0/3", {2026, 7, 15, 12, 0, 0, 0}, 120},
      {"EST5EDT,M3.2.0,M11.1.0", {1993, 4, 5, 13, 45, 0, 0}, -240},
      {"IST-5:30", {2026, 7, 1, 12, 0, 0, 0}, 330},
  };
  for (const ZoneCase& c : cases) {
    SCOPED_TRACE(c.Zone);
    setenv("TZ", c.Zone, 1);
    EXPECT_EQ(UtcOffsetMinutes(c.When), c.Offset);
  }
  if (saved) setenv("TZ", keep.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

}  // namespace
