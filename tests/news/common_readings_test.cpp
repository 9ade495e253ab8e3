// The common reading of dates against the full one it stands for: at its
// edges, on every mix of pieces, and on the real articles.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "base/text.h"
#include "news/common_date.h"
#include "news/name_date.h"
#include "support/corpus.h"
#include "support/scratch.h"

namespace {

// The common reading, where it takes a value, gives what the full reading
// gives; ConvertDate gives it always.
// The value is read from longer texts whose bytes past it would make a date
// of it or spoil one: a reading past its end changes what is read.
void ExpectSameReading(const std::string& text, bool* taken = nullptr) {
  std::string backing[2] = {text + "1 Jan 93 10:00:00 0:00:00 0:00:00 0:00:00", text + std::string(40, 'x')};
  bool read[2];
  DateAndTime full = ConvertDateInFull(text);
  for (int b = 0; b < 2; ++b) {
    std::string_view value(backing[b].data(), text.size());
    DateAndTime common{"unchanged", "x"};
    read[b] = ReadCommonDate(value, common);
    if (read[b]) {
      EXPECT_EQ(common.Date.View(), full.Date.View()) << '"' << text << '"';
      EXPECT_EQ(common.Time.View(), full.Time.View()) << '"' << text << '"';
    } else {
      EXPECT_EQ(common.Date.View(), "unchanged") << '"' << text << '"';
      EXPECT_EQ(common.Time.View(), "x") << '"' << text << '"';
    }
    DateAndTime converted = ConvertDate(value);
    EXPECT_EQ(converted.Date.View(), full.Date.View()) << '"' << text << '"';
    EXPECT_EQ(converted.Time.View(), full.Time.View()) << '"' << text << '"';
  }
  EXPECT_EQ(read[0], read[1]) << '"' << text << '"';
  if (taken) *taken = read[0];
}

}  // namespace

// Each case says whether the common reading takes it: the usual shapes it
// must, each step off them it must leave to the full reading, and where it
// reads it must agree.
TEST(ConvertDate, CommonReadingTakesTheUsualShapesAndAgrees) {
  struct Case {
    std::string value;
    bool taken;
  } cases[] = {
      {"Tue, 20 Apr 1993 12:34:56 GMT", true},
      {"20 Apr 93 12:34:56 GMT", true},
      {"20 Apr 1993 12:34:56", true},
      {"20 Apr 1993 12:34 GMT", true},
      {"5 Apr 93 12:34", true},
      {"Tue, 5 Apr 1993 12:34:56 -0400", true},
      {"tue, 5 apr 93 12:34:56 gmt", true},
      {"TUE, 05 APR 93 12:34:56", true},
      {"Sun, 1 jAN 2001 00:00:00 +0000 (comment)", true},
      {"\t 20 Apr 1993 12:34 \t", true},
      {"20 Apr 1993 12:34\t", true},
      {"123, 5 Jun 95 10:00", true},  // any five characters before a blank go
      {"Fri,3 Jun 95 17:42", true},  // a weekday's comma without a blank
      {"Thu,19 Aug 1999 22:29", true},
      {"thu,19 aUG 1999 22:29:05 +0200", true},
      {"  Sun,1 Jan 2001 00:00", true},
      {"Tuesday,5 Apr 1993 12:34:56", false},
      {"Tu1,5 Apr 1993 12:34:56", false},
      {"Tue,,5 Apr 1993 12:34:56", false},
      {"Tue,5,Apr 1993 12:34:56", false},
      {"1 Jan 93 10:00", true},  // the shortest
      {"31 Dec 99 23:59:99", true},  // seconds are not judged
      {"01 Feb 93 00:00", true},
      {"09 Mar 93 10:00", true},
      {"10 May 93 10:00", true},
      {"Mon, 6 Jun 93 1:02", false},
      {"1 Jan 93 1:00", false},
      {"Tue 20 Apr 1993 12:34:56", false},  // weekday without comma
      {"Tuesday, 20 Apr 1993 12:34:56", false},
      {"Tue,  5 Apr 1993 12:34:56 -0400", false},  // two blanks after the comma
      {"Tue,\t5 Apr 1993 12:34:56", false},
      {"20 Apr 1993 12:34:5", false},
      {"20 Apr 1993 12:34:567", false},
      {"20 Apr 1993 12:34:56:78", false},
      {"20 Apr 1993 12:34,GMT", false},
      {"20 Apr 1993 12:34;GMT", false},
      {"20 Apr 1993 12:34\tGMT", false},
      {"20 Apr 1993 12:34:56\tGMT", false},
      {"32 Apr 1993 12:34", false},
      {"0 Apr 1993 12:34", false},
      {"00 Apr 1993 12:34", false},
      {"20 Apr 1993 24:00", false},
      {"20 Apr 1993 00:60", false},
      {"20 Apr 1993 99:99", false},
      {"20 ANF 1993 12:34", false},  // letters across two month names
      {"20 Xyz 1993 12:34", false},
      {"20 A\xd0R 1993 12:34", false},
      {"20 A\xf0R 1993 12:34", false},
      {"20 A`R 1993 12:34", false},
      {"20 Apri 1993 12:34", false},
      {"20 Ap 1993 12:34", false},
      {"20 Apr 993 12:34", false},
      {"20 Apr 19934 12:34", false},
      {"20 Apr 1 12:34", false},
      {"20  Apr 1993 12:34", false},
      {"20 Apr  1993 12:34", false},
      {"20 Apr 1993  12:34", false},
      {"2O Apr 1993 12:34", false},
      // Characters just below '0' and above '9' at each digit's place.
      {"20 Apr 9? 12:34", false},
      {"20 Apr 9/ 12:34", false},
      {"20 Apr 19?3 12:34", false},
      {"20 Apr 1993 1?:34", false},
      {"20 Apr 1993 1/:34", false},
      {"20 Apr 1993 ?2:34", false},
      {"20 Apr 1993 12:3?", false},
      {"20 Apr 1993 12:?4", false},
      {"20 Apr 1993 12:34:5?", false},
      {"20 Apr 1993 12:34:?5", false},
      {"20 Apr 1993 12:34:5/", false},
      {"2? Apr 1993 12:34", false},
      {"123 Apr 1993 12:34", false},
      {"20-Apr-1993 12:34", false},
      {"06-05-95 12:34:56", false},
      {"20 Apr 1993", false},
      {"20 Apr 1993 12-34", false},
      {"", false},
      {"20 Apr 1993 12:34:56 " + std::string(234, 'x'), true},  // 255 characters
      {"20 Apr 1993 12:34:56 " + std::string(235, 'x'), false},  // 256: cut first
      {"20 Apr 1993 12:34" + std::string(240, ' '), false},
  };
  for (const Case& c : cases) {
    bool taken = false;
    ExpectSameReading(c.value, &taken);
    EXPECT_EQ(taken, c.taken) << '"' << c.value << '"';
  }
}

// Every mix of the pieces around the edges of the usual shape, and every cut
// of whole dates: the common reading may take or leave each, but must agree.
TEST(ConvertDate, CommonReadingAgreesOnEveryMixOfPieces) {
  const char* const weekdays[] = {"", "Tue, ", "tue, ", "Tue ", "Tuesday, ", "  Tue,  ", "Tue,"};
  const char* const days[] = {"1", "9", "0", "01", "31", "32", "00", "123", " 5"};
  const char* const months[] = {"Jan", "dec", "sEP", "ANF", "Jun\xe9", "J\xe1n", "Ju", "June"};
  const char* const years[] = {"93", "1993", "993", "19934", "9"};
  const char* const times[] = {"12:34", "12:34:56", "1:02", "23:59", "24:00", "00:60", "12:3", "12:34:5", "12:34:567"};
  const char* const trailers[] = {"", " GMT", "  (EST)", ",GMT", ";x", "\t", "\tGMT", " "};
  const char* const blanks[] = {" ", "\t"};
  std::size_t taken = 0, count = 0;
  for (const char* w : weekdays)
    for (const char* d : days)
      for (const char* m : months)
        for (const char* y : years)
          for (const char* t : times)
            for (const char* tr : trailers)
              for (const char* b : blanks) {
                std::string value = std::string(w) + d + b + m + " " + y + b + t + tr;
                bool read = false;
                ExpectSameReading(value, &read);
                taken += read;
                ++count;
                if (::testing::Test::HasFailure()) return;  // the first few values tell it
              }
  // Both readings are reached, or the comparison shows nothing.
  EXPECT_GE(taken, 500u);
  EXPECT_LT(taken, count / 10);

  for (std::string whole : {"Tue, 20 Apr 1993 12:34:56 GMT", "5 Apr 93 12:34:56", "Mon, 1 Jan 2001 00:00 +0100"})
    for (std::size_t n = 0; n <= whole.size(); ++n) {
      ExpectSameReading(whole.substr(0, n));
      ExpectSameReading(whole.substr(0, n) + " ");
      ExpectSameReading(whole.substr(n));
    }
}

// Every "Date:" value of the real articles, as the header reader keeps it
// and as the line holds it: the common reading agrees with the full one,
// and takes nearly all of them.
TEST(CommonReadings, AgreeWithTheFullOneOnEveryCorpusDate) {
  std::string corpus = CorpusDirectory();
  if (corpus.empty()) GTEST_SKIP() << "corpus not found under " << ZT_SHARED_DIR << "/corpus: real-article test skipped";
  std::size_t dates = 0, dates_taken = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus + "/articles")) {
    if (!entry.is_regular_file()) continue;
    std::string bytes = ReadFileBytes(entry.path().string());
    for (std::size_t at = 0; at < bytes.size();) {
      std::size_t nl = bytes.find('\n', at);
      std::string_view line = std::string_view(bytes).substr(at, nl == std::string::npos ? std::string::npos : nl - at);
      at = nl == std::string::npos ? bytes.size() : nl + 1;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (line.empty()) break;  // the end of the header
      bool taken = false;
      if (StartsWith(line, "Date:")) {
        ExpectSameReading(std::string(line.substr(5)));
        ExpectSameReading(std::string(Trim(line.substr(5, 249))), &taken);
        ++dates;
        dates_taken += taken;
      }
    }
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_GE(dates, 2000u);
  EXPECT_GT(dates_taken, dates * 9 / 10);
  std::printf("corpus: %zu of %zu dates read the common way\n", dates_taken, dates);
}
