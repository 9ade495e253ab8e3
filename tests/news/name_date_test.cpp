#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "news/name_date.h"

namespace {

struct DateCase {
  const char* value;
  const char* date;
  const char* time;
};

template <std::size_t N>
void ExpectDates(const DateCase (&cases)[N]) {
  for (const DateCase& c : cases) {
    DateAndTime r = ConvertDate(c.value);
    EXPECT_EQ(r.Date.View(), c.date) << c.value;
    EXPECT_EQ(r.Time.View(), c.time) << c.value;
  }
}

}  // namespace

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

// The sender's name: as the display name, except that a comment which
// leaves no name gives the address before it, trimmed.
TEST(SenderName, StandsInTheAddressForAnEmptyComment) {
  struct Case {
    const char* address;
    const char* name;
  } cases[] = {
      {"jd@host.edu ()", "jd@host.edu"},
      {"jd@host.edu (", "jd@host.edu"},
      {"jd@host.edu (x", "jd@host.edu"},
      {"  jd@host.edu \t ()\t", "jd@host.edu"},
      {"John Doe <jd@host.edu> ()", "John Doe <jd@host.edu>"},
      {"a (b) ()", "b) ("},
      // A name is left: it stands, even a blank one.
      {"jd@host.edu (J)", "J"},
      {"jd@host.edu ( )", " "},
      {"jd@host.edu (John Doe)", "John Doe"},
      {"\"John Doe\" <jd@host.edu>", "\"John Doe\""},
      // No comment form: the empty value and "()" stay as they are.
      {"()", "()"},
      {"", ""},
      {"jd@host.edu", "jd@host.edu"},
  };
  for (const Case& c : cases) EXPECT_EQ(SenderName(c.address).View(), c.name) << c.address;
}

TEST(ConvertDate, GivesQwkDateAndTime) {
  const DateCase cases[] = {
      {"Tue, 6 Jun 1995 14:05:33 GMT", "06-06-95", "14:05:33"},
      {"6 Jun 95 9:05 EST", "06-06-95", "09:05"},
      {"06-05-95 12:34:56", "06-05-95", "12:34"},
      {"13-05-95 12:34", "00-05-95", "12:34"},
      {"00-05-95 12:34", "00-05-95", "12:34"},
      // Weekday without comma: the weekday is taken for the day.
      {"Tue 6 Jun 1995", "00-TUE-JUN", "1995"},
      // A month in full is not in the month string; read again, it is June.
      {"6 June 1995 10:00", "06-06-95", "10:00"},
      {"6 June 1995", "00-06-95", ""},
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
      // Tokens end at a blank, semicolon or comma; blanks before a token
      // are skipped.
      {"6,JUN;1995 8:00", "06-06-95", "08:00"},
      {"6 JUN, 1995 10:00", "06-06-95", "10:00"},
      {"6   JUN   95   10:00", "06-06-95", "10:00"},
      {"123456789012 Jun 95 10:00", "06-1234567890-95", "10:00"},
      // Each token is trimmed before it is cut to its width.
      {"12 \t\t\t\t\t\t\t\t\t\tJun \t\t\t\t\t\t\t\t\t\t1995 10:00", "06-12-95", "10:00"},
  };
  ExpectDates(cases);
}

// The usual "D MON YYYY HH:MM:SS" is read in place; each near miss of it
// must read as the tokens read it.
TEST(ConvertDate, CommonShapeAndItsNearMisses) {
  const DateCase cases[] = {
      {"Tue, 20 Apr 1993 14:22:33 GMT", "04-20-93", "14:22:33"},
      {"20 Apr 1993 14:22", "04-20-93", "14:22"},
      {"5 Apr 93 14:22:33", "04-05-93", "14:22:33"},
      {"20 Apr 1993 14:22:33;x", "04-20-93", "14:22:33"},
      {"20 Apr 1993 14:22:3", "04-20-93", "14:22:3"},
      {"20 Apr 1993 14:22:334", "04-20-93", "14:22:334"},
      {"20 Apr 1993 4:22:33", "04-20-93", "04:22:33"},
      {"20 Apr 19934 14:22", "04-20-19934", "14:22"},
      {"20 Apr 993 14:22", "04-20-993", "14:22"},
      {"20 AXR 1993 14:22", "00-20-93", "14:22"},
      {"20 Ap 1993 14:22", "04-20-93", "14:22"},
      {"20 Apr 1993 14-22", "04-20-93", "14-22"},
      {"20 Apr 1993 14:2", "04-20-93", "14:2"},
      {"20 Apr 1993", "04-20-93", ""},
      {"20 Apr 1993 14:22,GMT", "04-20-93", "14:22"},
  };
  ExpectDates(cases);
}

// A month is the place where its letters lie first in "JANFEB...DEC": each
// month's name, and three letters that lie across two names.
TEST(ConvertDate, MonthIsWhereItsLettersLieFirst) {
  struct Case {
    const char* value;
    const char* date;
  } cases[] = {
      {"1 Jan 93 10:00", "01-01-93"}, {"1 Feb 93 10:00", "02-01-93"}, {"1 Mar 93 10:00", "03-01-93"},
      {"1 Apr 93 10:00", "04-01-93"}, {"1 May 93 10:00", "05-01-93"}, {"1 Jun 93 10:00", "06-01-93"},
      {"1 Jul 93 10:00", "07-01-93"}, {"1 Aug 93 10:00", "08-01-93"}, {"1 Sep 93 10:00", "09-01-93"},
      {"1 Oct 93 10:00", "10-01-93"}, {"1 Nov 93 10:00", "11-01-93"}, {"1 Dec 93 10:00", "12-01-93"},
      {"1 ANF 93 10:00", "01-01-93"}, {"1 UNJ 93 10:00", "06-01-93"}, {"1 CTN 93 10:00", "10-01-93"},
      {"1 ECJ 93 10:00", "00-01-93"},
  };
  for (const Case& c : cases) EXPECT_EQ(ConvertDate(c.value).Date.View(), c.date) << c.value;
}

// Where the first reading gives no valid date, the value is read again as
// mailers write it; where that fails too, the first reading stands.
TEST(ConvertDate, ReadsAgainWhatTheFirstReadingCannotShow) {
  const DateCase cases[] = {
      {"Tuesday, 20 Apr 1993 19:32:03 MST", "04-20-93", "19:32"},
      {"Thursday 22 Apr 1993 12:37", "04-22-93", "12:37"},
      {"Tue Apr 20 10:00:00 1993", "04-20-93", "10:00"},
      {"Apr 20 10:00 93", "04-20-93", "10:00"},
      {"Tue, Apr 20 9:05:00 1993 EDT", "04-20-93", "09:05"},
      {"tue 6 june 1995 23:59", "06-06-95", "23:59"},
      {"6 SEPTEMBER 2001 0:00", "09-06-01", "00:00"},
      {"Mon,\t5\tapr 93  0:00:60", "04-05-93", "00:00"},
      {"Wed 31 Dec 1969 10:00 +0100 (extra words)", "12-31-69", "10:00"},
      {"1 Jan 93 1:02", "01-01-93", "01:02"},
      // The second reading fails: the first reading's text stands.
      {"Tue 32 Jun 1995 10:00", "00-TUE-JUN", "1995"},
      {"Tue 0 Jun 1995 10:00", "00-TUE-JUN", "1995"},
      {"Tue 6 Jun 1995 24:00", "00-TUE-JUN", "1995"},
      {"Tue 6 Jun 1995 10:60", "00-TUE-JUN", "1995"},
      {"Tue 6 Jun 1995 10:5", "00-TUE-JUN", "1995"},
      {"Tue 6 Jun 1995 100:00", "00-TUE-JUN", "1995"},
      {"Tue 6 Jun 1995 10:00:0", "00-TUE-JUN", "1995"},
      {"Tue 6 Jun 995 10:00", "00-TUE-JUN", "995"},
      {"Tue 6 Jun 1995", "00-TUE-JUN", "1995"},
      {"Tue 6 Juni 1995 10:00", "00-TUE-NI", "1995"},
      {"Tue 006 Jun 1995 10:00", "00-TUE-JUN", "1995"},
      {"Tue1, 6 Jun 1995 10:00", "00-TUE1-JUN", "1995"},
      {"Tue, 20-Apr-93 10:00", "00-20-APR-93-", ""},
      {"1 Jan 93 1:2", "01-01-93", "01:2"},
      {"Apr 20 1993 10:00", "00-APR-93", "10:00"},
  };
  ExpectDates(cases);
}

// A weekday's comma without a blank after it ("Fri,3 Jun 95") is read as
// the same value with the blank, by either reading, where the value is no
// date too, and where it is longer than a header keeps.
TEST(ConvertDate, WeekdayCommaWithoutABlankReadsAsWithOne) {
  const DateCase cases[] = {
      {"Fri,3 Jun 95 17:42", "06-03-95", "17:42"},
      {"Thu,19 Aug 1999 22:29", "08-19-99", "22:29"},
      {" \tmon,22 feb 1993 01:02:03 +0100", "02-22-93", "01:02:03"},
      {"Fri,3 June 1995 17:42:10", "06-03-95", "17:42"},  // a month in full: the second reading
      {"Thu,Aug 19 22:29:00 1999", "08-19-99", "22:29"},  // asctime's order
      {"Fri,32 Jun 95 17:42", "06-32-95", "17:42"},  // no date: the first reading's text
      {"Fri,3", "00-03-", ""},
  };
  ExpectDates(cases);
  for (const DateCase& c : cases) {
    std::string value = c.value;
    for (const std::string& text : {value, value + " " + std::string(260, 'x'), value + std::string(254 - value.size(), ' ')}) {
      std::size_t comma = text.find(',');
      std::string blank = text.substr(0, comma + 1) + " " + text.substr(comma + 1);
      EXPECT_EQ(ConvertDate(text).Date.View(), ConvertDate(blank).Date.View()) << text;
      EXPECT_EQ(ConvertDate(text).Time.View(), ConvertDate(blank).Time.View()) << text;
      EXPECT_EQ(ConvertDateInFull(text).Date.View(), ConvertDateInFull(blank).Date.View()) << text;
      EXPECT_EQ(ConvertDateInFull(text).Time.View(), ConvertDateInFull(blank).Time.View()) << text;
    }
  }
}

// A valid first reading is never read again, even where the second would
// read otherwise: only the header's 8 and 5 characters are judged.
TEST(ConvertDate, ValidFirstReadingStands) {
  const DateCase cases[] = {
      {"Tue, 6 Jun 1995 14:05:33 GMT", "06-06-95", "14:05:33"},
      {"06-05-95 12:34:56", "06-05-95", "12:34"},
      {"6 Jun 11995 10:00", "06-06-11995", "10:00"},
      {"12-31-99 23:59", "12-31-99", "23:59"},
      {"01-01-00 00:00", "01-01-00", "00:00"},
  };
  ExpectDates(cases);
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
