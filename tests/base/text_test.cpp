#include <gtest/gtest.h>

#include "base/bounded_text.h"
#include "base/text.h"

TEST(BoundedText, KeepsFirstCharactersOnStoreAndJoin) {
  BoundedText<5> t = "abcdefgh";
  EXPECT_EQ(t.View(), "abcde");
  BoundedText<8> u = "abc";
  u += "defghij";
  EXPECT_EQ(u.View(), "abcdefgh");
  // The explicit length keeps the leading zero byte from ending the text.
  u.Assign(std::string_view("\x00\xff\x1b", 3));
  EXPECT_EQ(u.Size(), 3u);
  EXPECT_EQ(static_cast<unsigned char>(u[1]), 0xFF);
}

TEST(TextHelpers, TrimOnlyBlanksAndTabs) {
  EXPECT_EQ(Trim(" \t a b \t"), "a b");
  EXPECT_EQ(Trim("\r x \n"), "\r x \n");
  EXPECT_EQ(UpperCase("abz\xe4{"), "ABZ\xe4{");
}

TEST(TextHelpers, BlanksCentre) {
  struct Case {
    long n;
    std::size_t len;
  } cases[] = {{0, 0}, {-3, 0}, {1, 1}, {255, 255}, {300, 255}};
  for (const Case& c : cases) EXPECT_EQ(Blanks(c.n).size(), c.len) << c.n;
  EXPECT_EQ(Centre("ab  \t", 6), "  ab  ");
  // 72 - 43 leaves 29 blanks: 14 before and 15 after, the odd one on the right.
  EXPECT_EQ(Centre(std::string(43, 'x'), 72), std::string(14, ' ') + std::string(43, 'x') + std::string(15, ' '));
  EXPECT_EQ(Centre(std::string(74, 'x'), 72), std::string(74, 'x'));
}

// Only a to z change case: the letters of other code pages, and the marks
// 32 apart from each other, do not.
TEST(TextHelpers, SameIgnoringCase) {
  struct Case {
    const char *A, *B;
    bool Same;
  } cases[] = {
      {"CONTROL.DAT", "control.dat", true}, {"Re: x", "rE: x", true}, {"", "", true},
      {"MESSAGES.DAT", "MESSAGES.DAT ", false}, {"abc", "abd", false}, {"\xe4", "\xc4", false},
      {"[", "{", false}, {"@", "`", false}, {"^", "~", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SameIgnoringCase(c.A, c.B), c.Same) << c.A << " ~ " << c.B;
    EXPECT_EQ(SameIgnoringCase(c.B, c.A), c.Same) << c.B << " ~ " << c.A;
  }
}

TEST(TextHelpers, CountedTakesTheWordOfItsNumber) {
  EXPECT_EQ(Counted(0, "reply", "replies"), "0 replies");
  EXPECT_EQ(Counted(1, "reply", "replies"), "1 reply");
  EXPECT_EQ(Counted(2, "spool file", "spool files"), "2 spool files");
  EXPECT_EQ(Counted(4294967296u, "article", "articles"), "4294967296 articles");
}
