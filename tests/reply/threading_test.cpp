/*
 * Checks the text rules that tie a reply to the message it answers: restoring a subject cut short
 * by the reply's field, deciding whether two subjects belong together, recognising a message id,
 * and building the References value. The functions are called directly with strings and share no
 * state between tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "reply/threading.h"

namespace {

// When the reply's text, without Re: and trailing blanks, begins the original subject, the full
// original is used with exactly one "Re: " in front; a lower-case re: is rewritten that way.
// Otherwise the reply's subject is kept as typed.
TEST(Threading, ReplySubject) {
  const std::string faq = "Space FAQ 12/15 - Controversial Questions";
  struct Case {
    const char* Name;
    std::string Reply, Original, Expected;
  } cases[] = {
      {"the first 25 characters, as MultiMail offers them", "Space FAQ 12/15 - Controv", faq, "Re: " + faq},
      {"with Re: in front", "Re: Space FAQ 12/15 - Con", faq, "Re: " + faq},
      {"the whole subject", faq, faq, "Re: " + faq},
      {"an original that has Re: gets no second", "Re: Orbits", "Re: Orbits and more", "Re: Orbits and more"},
      {"nor when the reply drops it", "Orbits and", "Re: Orbits and more", "Re: Orbits and more"},
      {"nor for re: in small letters", "re: Orbits", "re: Orbits and more", "Re: Orbits and more"},
      {"trailing blanks of the field do not count", "Space FAQ   ", faq, "Re: " + faq},
      {"a subject of one's own stays", "My own view", faq, "My own view"},
      {"one that goes on beyond the original stays", faq + " (was: x)", faq, faq + " (was: x)"},
      {"letter case counts", "space faq", faq, "space faq"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ReplySubject(c.Reply, c.Original), c.Expected);
  }
}

// Re: is ignored on either side before the start is compared. An empty rest must not match,
// although an empty string begins every subject.
TEST(Threading, SubjectsMatch) {
  struct Case {
    const char* Name;
    std::string Reply, Original;
    bool Match;
  } cases[] = {
      {"the start", "Space FAQ 12/15 - Controv", "Space FAQ 12/15 - Controversial Questions", true},
      {"Re: on the reply", "Re: Brand new group topi", "Brand new group topic", true},
      {"Re: on both", "Re: Orbits", "Re: Orbits and more", true},
      {"Re: on the original only", "Orbits", "Re: Orbits and more", true},
      {"another subject", "Something else", "Brand new group topic", false},
      {"empty", "", "Brand new group topic", false},
      {"only Re:", "Re: ", "Re: Brand new group topic", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(SubjectsMatch(c.Reply, c.Original), c.Match);
  }
}

// One id is a single pair of angle brackets around text with an @, with no blank or further
// bracket inside.
TEST(Threading, MessageIds) {
  for (const char* good : {"<a@b>", "<1993Apr5.1@cs.unc.edu>"}) EXPECT_TRUE(LooksLikeMessageId(good)) << good;
  for (const char* bad : {"", "<ab>", "a@b", "<a@b", "<a b@c>", "<a@b><c@d>", "<a@<b>"})
    EXPECT_FALSE(LooksLikeMessageId(bad)) << bad;
}

// Ids are joined by single blanks, oldest first, with the own id last; malformed pieces are
// dropped, including an unusable own id.
TEST(Threading, ReferencesFollowTheThreadAndStayUnder998) {
  EXPECT_EQ(ReferencesValue("", "<own@x>"), "<own@x>");
  EXPECT_EQ(ReferencesValue("<a@x>  <b@y>", "<own@x>"), "<a@x> <b@y> <own@x>");
  EXPECT_EQ(ReferencesValue("<a@x> <cut-at-255@ex", "<own@x>"), "<a@x> <own@x>") << "a cut id is left out";
  EXPECT_EQ(ReferencesValue("<a@x>", ""), "<a@x>");
  EXPECT_EQ(ReferencesValue("", "not an id"), "");

  std::string chain;
  // Sixty ids of 34 or 35 characters, blank included, make 2090, far over the limit, so old ones
  // have to go.
  for (int i = 0; i < 60; ++i) chain += " <" + std::string(20, 'a' + i % 26) + std::to_string(i) + "@x.example>";
  std::string value = ReferencesValue(chain, "<own@x.example>");
  EXPECT_LT(("References: " + value).size(), 998u);
  // An id takes at most 35 characters with its blank, so a line of 950 or less would still have
  // had room for another.
  EXPECT_GT(("References: " + value).size(), 950u) << "only as many dropped as needed";
  EXPECT_EQ(value.substr(value.size() - 15), "<own@x.example>");
  EXPECT_NE(value.find("59@x.example>"), std::string::npos) << "the newest stay";
  // Ids 26 and 52 also start with twenty a's, so the search includes the "0@" that belongs to id
  // 0.
  EXPECT_EQ(value.find(std::string(20, 'a') + "0@"), std::string::npos) << "the oldest go";
  EXPECT_EQ(value.front(), '<');
}

}  // namespace
