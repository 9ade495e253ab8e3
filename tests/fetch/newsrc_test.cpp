#include <gtest/gtest.h>

#include <string>

#include "fetch/newsrc.h"
#include "fetch/number_ranges.h"

namespace {
NumberRanges Ranges(const std::string& text) {
  NumberRanges set;
  EXPECT_TRUE(ParseRanges(text, set)) << text;
  return set;
}
}  // namespace

TEST(NumberRanges, AddingMergesOverlappingAndTouchingRanges) {
  struct Case {
    const char* start;
    long first, last;
    const char* result;
  } cases[] = {
      {"", 5, 5, "5"},
      {"", 1, 3, "1-3"},
      {"1-3", 4, 4, "1-4"},          // touching after
      {"5-9", 4, 4, "4-9"},          // touching before
      {"1-3,7-9", 4, 6, "1-9"},      // bridges two
      {"1-3,7-9", 5, 5, "1-3,5,7-9"},
      {"1-3,7-9,20", 2, 8, "1-9,20"},
      {"10-20", 12, 15, "10-20"},    // inside
      {"10-20", 1, 100, "1-100"},    // around
      {"1,3,5,7", 2, 6, "1-7"},
      {"4", 3, 2, "4"},              // an empty range adds nothing
      {"", -5, 0, ""},               // numbers start at 1
      {"", -5, 2, "1-2"},
  };
  for (const Case& c : cases) {
    NumberRanges set = Ranges(c.start);
    AddNumbers(set, c.first, c.last);
    EXPECT_EQ(FormatRanges(set), c.result) << c.start << " + " << c.first << "-" << c.last;
  }
}

TEST(NumberRanges, QueriesAnswerFromTheRanges) {
  NumberRanges set = Ranges("1-3,7-9,12");
  for (long n : {1L, 3L, 7L, 8L, 9L, 12L}) EXPECT_TRUE(HasNumber(set, n)) << n;
  for (long n : {0L, 4L, 6L, 10L, 11L, 13L}) EXPECT_FALSE(HasNumber(set, n)) << n;
  EXPECT_EQ(HighestNumber(set), 12);
  EXPECT_EQ(HighestNumber(NumberRanges{}), 0);
  struct {
    long from, missing;
  } missing[] = {{1, 4}, {2, 4}, {4, 4}, {7, 10}, {10, 10}, {12, 13}, {13, 13}};
  for (auto m : missing) EXPECT_EQ(FirstMissingFrom(set, m.from), m.missing) << m.from;
}

TEST(NumberRanges, ReadsWhatNewsreadersWriteAndRefusesTheRest) {
  struct Case {
    const char* text;
    bool reads;
    const char* normal;
  } cases[] = {
      {"1-200,204,210-300", true, "1-200,204,210-300"},
      {" 1-5 , 9 ", true, "1-5,9"},
      {"9,1-5", true, "1-5,9"},        // any order
      {"3-5,4-8", true, "3-8"},        // overlapping
      {"0", true, ""},                 // "nothing read" in some readers
      {"0-10", true, "1-10"},
      {"10-5", true, ""},              // high-low: empty
      {"", true, ""},
      {"1,,2", false, ""},
      {"1-", false, ""},
      {"-3", false, ""},
      {"+3", false, ""},
      {"a", false, ""},
      {"1-2-3", false, ""},
      {"99999999999999999999", false, ""},
  };
  for (const Case& c : cases) {
    NumberRanges set;
    EXPECT_EQ(ParseRanges(c.text, set), c.reads) << c.text;
    if (c.reads) {
      EXPECT_EQ(FormatRanges(set), c.normal) << c.text;
    }
  }
}

TEST(Newsrc, ReadsAndWritesGroupsInFileOrder) {
  Newsrc newsrc;
  std::string fault;
  ASSERT_TRUE(ParseNewsrc("comp.lang.c: 1-20,25\r\n\nalt.test! 1-3\nsci.space:\nmisc.misc : 7\n", newsrc, fault))
      << fault;
  EXPECT_EQ(FormatNewsrc(newsrc), "comp.lang.c: 1-20,25\nalt.test! 1-3\nsci.space:\nmisc.misc: 7\n");
  ASSERT_NE(FindNewsrcGroup(newsrc, "alt.test"), nullptr);
  EXPECT_FALSE(FindNewsrcGroup(newsrc, "alt.test")->Subscribed);
  EXPECT_EQ(FindNewsrcGroup(newsrc, "alt"), nullptr);
  AddNumbers(NewsrcGroupFor(newsrc, "new.group").Done, 1, 4);
  AddNumber(NewsrcGroupFor(newsrc, "sci.space").Done, 2);
  EXPECT_EQ(FormatNewsrc(newsrc), "comp.lang.c: 1-20,25\nalt.test! 1-3\nsci.space: 2\nmisc.misc: 7\nnew.group: 1-4\n");
}

TEST(Newsrc, NamesTheLineThatDoesNotRead) {
  struct Case {
    const char* text;
    const char* fault;
  } cases[] = {
      {"a.b: 1\nno mark here\n", "line 2: not \"group: numbers\""},
      {": 1-3\n", "line 1: not \"group: numbers\""},
      {"a b: 1\n", "line 1: not \"group: numbers\""},
      {"a.b: 1\n\nc.d: x\n", "line 3: numbers of c.d do not read"},
      {"a.b: 1\na.b: 2\n", "line 2: a.b listed twice"},
  };
  for (const Case& c : cases) {
    Newsrc newsrc;
    std::string fault;
    EXPECT_FALSE(ParseNewsrc(c.text, newsrc, fault)) << c.text;
    EXPECT_EQ(fault, c.fault) << c.text;
  }
}
