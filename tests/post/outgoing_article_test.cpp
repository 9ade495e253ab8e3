// The article as it goes out: the Message-ID it is known by (its own, or
// one made of its bytes at the domain of its From address), and the text.
#include <gtest/gtest.h>

#include <string>

#include "post/outgoing_article.h"

TEST(OutgoingArticle, KnownByItsOwnIdOrOneMadeOfItsBytes) {
  struct Case {
    const char* What;
    std::string Bytes;
    std::string IdEnd;  // the ID, or how a made one ends
    bool Made;
  } cases[] = {
      {"its own", "From: a@b.example\nMessage-ID: <own@b.example>\n\nx\n", "<own@b.example>", false},
      {"its own, folded, any letter case", "message-id:\n\t<own@b.example>\nSubject: s\n\nx\n", "<own@b.example>", false},
      {"a Message-ID line in the body is no field", "From: a@b.example\n\nMessage-ID: <body@b.example>\n",
       "@b.example>", true},
      {"made, at the From domain", "From: Jane <jane@News.Example.>\nSubject: s\n\nx\n", "@News.Example>", true},
      {"made, no From", "Subject: s\n\nx\n", "@localhost>", true},
      {"made, a From of no domain", "From: jane\nSubject: s\n\nx\n", "@localhost>", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    OutgoingArticle a = OutgoingArticleOf(c.Bytes);
    ASSERT_EQ(a.Refusal, "");
    EXPECT_EQ(a.IdMade, c.Made);
    ASSERT_GE(a.Id.size(), c.IdEnd.size());
    EXPECT_EQ(a.Id.substr(a.Id.size() - c.IdEnd.size()), c.IdEnd);
    if (!c.Made) {
      EXPECT_EQ(a.Text, c.Bytes);
      continue;
    }
    EXPECT_EQ(a.Text, "Message-ID: " + a.Id + "\n" + c.Bytes);
    EXPECT_EQ(a.Id.size(), 1 + 64 + c.IdEnd.size());
    // The same article gets the same ID, whatever its line ends; another
    // text, another ID.
    std::string crlf;
    for (char ch : c.Bytes) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    EXPECT_EQ(OutgoingArticleOf(crlf).Id, a.Id);
    EXPECT_NE(OutgoingArticleOf(c.Bytes + "more\n").Id, a.Id);
  }
}
