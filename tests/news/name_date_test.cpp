#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "news/name_date.h"

TEST(DisplayName, TakesTheNameOutOfTheAddressForms) {
  struct Case {
    const char* address;
    const char* name;
  } cases[] = {
      {"jd@host.edu (John Doe)", "John Doe"},
      {"\"John Doe\" <jd@host.edu>", "\"John Doe\""},
      {"jd@host.edu", "jd@host.edu"},
      {"  \tjd@host.edu (John Doe)\t ", "John Doe"},
      // Both forms: the parenthesis wins and only the final ">" is dropped.
      {"John (Jack) Doe <jd@host.edu>", "Jack) Doe <jd@host.edu"},
      // A comment that does not end the text loses the last character.
      {"jd@host.edu (John) x", "John) "},
      {"jd@host.edu ()", ""},
      {"jd@host.edu (", ""},
      {"a(b)", "a(b)"},
      {"John Doe<jd@host.edu>", "John Doe<jd@host.edu>"},
      {"John Doe <jd@host.edu> <x>", "John Doe"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DisplayName(c.address).View(), c.name) << c.address;
}

TEST(ConvertDate, GivesQwkDateAndTime) {
  struct Case {
    const char* value;
    const char* date;
    const char* time;
  } cases[] = {
      {"Tue, 6 Jun 1995 14:05:33 GMT", "06-06-95", "14:05:33"},
      {"6 Jun 95 9:05 EST", "06-06-95", "09:05"},
      {"06-05-95 12:34:56", "06-05-95", "12:34"},
      {"13-05-95 12:34", "00-05-95", "12:34"},
      {"00-05-95 12:34", "00-05-95", "12:34"},
      // Weekday without comma: the weekday is taken for the day.
      {"Tue 6 Jun 1995", "00-TUE-JUN", "1995"},
      {"6 June 1995 10:00", "00-06-95", "10:00"},
      {"16 UN 1995 10:00", "06-16-95", "10:00"},
      {"16 an 1995 10:00", "01-16-95", "10:00"},
      // A blank as fifth character drops the first five, weekday or not.
      {"6 UN 1995 10:00", "00-1995-", ""},
      {"6 Jun 11995 10:00", "06-06-11995", "10:00"},
      {"6 Jun 2095 10:00", "06-06-95", "10:00"},
      {"6 Jun 1995", "06-06-95", ""},
      {"  mon, 22 feb 1993 01:02:03 +0100  ", "02-22-93", "01:02:03"},
      {"22 Feb 93 01:02:03 GMT", "02-22-93", "01:02:03"},
      {"22-Feb-93 01:02", "00-22-FEB-93-", ""},
      {"1 Jan 93 1:2", "01-01-93", "01:2"},
      {"", "00--", ""},
      // Numeric form with a blank in the day: it becomes "0".
      {"06- 5-95 12:34", "06-05-95", "12:34"},
      {"6,JUN;1995 8:00", "06-06-95", "08:00"},
      {"123456789012 Jun 95 10:00", "06-1234567890-95", "10:00"},
      // Each token is trimmed before it is cut to its width.
      {"12 \t\t\t\t\t\t\t\t\t\tJun \t\t\t\t\t\t\t\t\t\t1995 10:00", "06-12-95", "10:00"},
  };
  for (const Case& c : cases) {
    DateAndTime r = ConvertDate(c.value);
    EXPECT_EQ(r.Date.View(), c.date) << c.value;
    EXPECT_EQ(r.Time.View(), c.time) << c.value;
  }
}

TEST(NextToken, SplitsAtBlankSemicolonAndComma) {
  struct Case {
    const char* source;
    std::vector<std::string> tokens;
  } cases[] = {
      {"6 JUN, 1995", {"6", "JUN", "1995", ""}},
      {", 6", {"", "6", ""}},
      {"   a;b", {"a", "b", ""}},
      {"\ta b", {"\ta", "b"}},
      {"", {"", ""}},
  };
  for (const Case& c : cases) {
    TokenSource = c.source;
    for (const std::string& expected : c.tokens) EXPECT_EQ(NextToken().View(), expected) << c.source;
  }
}

TEST(DigitsValue, ReadsTheDigitsOfTheFirst128Characters) {
  struct Case {
    std::string text;
    std::int32_t value;
  } cases[] = {
      {"12 lines", 12},
      {"1,2", 12},
      {"none", 0},
      {"99999999999", 0},
      {"2147483647", 2147483647},
      {"2147483648", 0},
      {"000000000000000000007", 7},
      {std::string(127, 'x') + "45", 4},
      {"-5", 5},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(DigitsValue(c.text), c.value) << c.text;
}

TEST(NumberText, WritesEachFormInDecimal) {
  struct Case {
    std::int64_t number;
    NumberForm form;
    const char* text;
  } cases[] = {
      {0, NumberForm::Signed32, "0"},
      {-2147483647 - 1, NumberForm::Signed32, "-2147483648"},
      {65535, NumberForm::Unsigned16, "65535"},
      {65536, NumberForm::Unsigned16, "0"},
      {-1, NumberForm::Unsigned16, "65535"},
      {40000, NumberForm::Signed16, "-25536"},
      {-32768, NumberForm::Signed16, "-32768"},
      {300, NumberForm::Signed16, "300"},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberText(c.number, c.form).View(), c.text) << c.number;
}
