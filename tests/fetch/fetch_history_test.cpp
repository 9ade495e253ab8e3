#include <gtest/gtest.h>

#include <string>

#include "fetch/fetch_history.h"

TEST(FetchHistory, KeepsEachIdFromItsFirstStoringForThirtyDays) {
  const std::int64_t day = 24 * 60 * 60, now = 1798794000;  // 2027-01-01
  FetchHistory h;
  AddToHistory(h, "<old@x>", now - 30 * day);       // exactly 30 days: dropped
  AddToHistory(h, "<kept@x>", now - 30 * day + 1);
  AddToHistory(h, "<new@x>", now);
  AddToHistory(h, "<new@x>", now - 40 * day);  // already there: keeps its first time
  EXPECT_TRUE(InHistory(h, "<old@x>"));
  EXPECT_FALSE(InHistory(h, "<other@x>"));
  h.LastSpoolFile = "fetch-20270101-100000-000002";
  std::string text = FormatHistory(h, now);
  EXPECT_EQ(text, "#last\tfetch-20270101-100000-000002\n<kept@x>\t" + std::to_string(now - 30 * day + 1) +
                      "\n<new@x>\t" + std::to_string(now) + "\n");
  FetchHistory back;
  std::string fault;
  ASSERT_TRUE(ParseHistory(text, back, fault)) << fault;
  EXPECT_EQ(back.LastSpoolFile, h.LastSpoolFile);
  EXPECT_TRUE(InHistory(back, "<kept@x>"));
  EXPECT_TRUE(InHistory(back, "<new@x>"));
  EXPECT_FALSE(InHistory(back, "<old@x>"));
  EXPECT_EQ(FormatHistory(back, now), text);
}

TEST(FetchHistory, NamesTheLineThatDoesNotRead) {
  const char* bad[] = {"<a@b>\n", "<a@b>\t\n", "\t5\n", "<a@b>\t5x\n", "<a@b>\t5\n<c@d> 6\n", "<a@b>\t5\n#last\tx\n"};
  const int line[] = {1, 1, 1, 1, 2, 2};
  for (std::size_t i = 0; i < std::size(bad); ++i) {
    FetchHistory h;
    std::string fault;
    EXPECT_FALSE(ParseHistory(bad[i], h, fault)) << bad[i];
    EXPECT_EQ(fault, "line " + std::to_string(line[i]) + ": not \"<message-id> TAB seconds\"") << bad[i];
  }
  FetchHistory h;
  std::string fault;
  EXPECT_TRUE(ParseHistory("", h, fault));
  EXPECT_TRUE(h.StoredAt.empty());
}
