#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fetch/spool_article.h"
#include "fetch/fetch_history.h"
#include "fetch/fetch_state.h"
#include "support/conversion_fixture.h"

namespace {
const std::string Head = "From: jd@host.edu (John Doe)\nDate: Tue, 6 Jun 2026 14:05:33 GMT\n";

std::string Spool(const std::vector<std::string>& articles) {
  std::string out;
  for (std::size_t i = 0; i < articles.size(); ++i)
    AppendSpoolArticle(out, 1798797600 + static_cast<long long>(i), articles[i]);
  return out;
}

// The body lines after the header copies and their empty line.
std::vector<std::string> BodyText(const WalkedMessage& m) {
  std::size_t i = 0;
  while (i < m.Lines.size() && !m.Lines[i].empty()) ++i;
  return std::vector<std::string>(m.Lines.begin() + static_cast<long>(std::min(i + 1, m.Lines.size())), m.Lines.end());
}
}  // namespace

TEST(SpoolArticle, WritesTheFormZtReadsBack) {
  struct Case {
    const char* what;
    std::string article;
    std::string spool;
  } cases[] = {
      {"a From line dated now, the article, an empty line", Head + "Subject: s\n\nbody\n",
       "From qwkfetch Fri Jan  1 10:00:00 2027\n" + Head + "Subject: s\n\nbody\n\n"},
      {"Lines: dropped with its continuation; other fields kept",
       Head + "Lines: 1\n 2\nX-Lines: 3\n\nb\n", "From qwkfetch Fri Jan  1 10:00:00 2027\n" + Head + "X-Lines: 3\n\nb\n\n"},
      {"LINES: in any case", Head + "LINES:  4\n\nb\n", "From qwkfetch Fri Jan  1 10:00:00 2027\n" + Head + "\nb\n\n"},
      {"From lines of the body quoted as mboxrd does",
       Head + "\nFrom here\n>From there\n>>From x\n From\n>From\nFrom: x\n",
       "From qwkfetch Fri Jan  1 10:00:00 2027\n" + Head + "\n>From here\n>>From there\n>>>From x\n From\n>From\nFrom: x\n\n"},
      {"the fields zt reads spelled its way", "FROM: a@b\ndate: 1 Jan 2027\nmessage-id: <m@x>\nNEWSGROUPS: a.b\n\nb\n",
       "From qwkfetch Fri Jan  1 10:00:00 2027\nFrom: a@b\nDate: 1 Jan 2027\nMessage-ID: <m@x>\nNewsgroups: a.b\n\nb\n\n"},
      {"no body: the empty line after the header still comes", Head,
       "From qwkfetch Fri Jan  1 10:00:00 2027\n" + Head + "\n\n"},
      {"a last line without its line feed", Head + "\nend", "From qwkfetch Fri Jan  1 10:00:00 2027\n" + Head + "\nend\n\n"},
      {"carriage returns and bytes 26 left out, in header and body", "From: a@b\r\nDa\x1ate: 1 Jan 2027\r\n\r\nx\ry\x1a\n\x1a",
       "From qwkfetch Fri Jan  1 10:00:00 2027\nFrom: a@b\nDate: 1 Jan 2027\n\nxy\n\n"},
      {"a body From line hidden behind a carriage return", Head + "\n\rFrom a@b.c Fri Jan  1 10:00:00 2027\n",
       "From qwkfetch Fri Jan  1 10:00:00 2027\n" + Head + "\n>From a@b.c Fri Jan  1 10:00:00 2027\n\n"},
      {"From after a cut quoted where the piece begins, the line start too",
       Head + "\n" + std::string(255, 'x') + "From x\nFrom " + std::string(249, 'y') + ">From z\n",
       "From qwkfetch Fri Jan  1 10:00:00 2027\n" + Head + "\n" + std::string(255, 'x') + ">From x\n>From " +
           std::string(249, 'y') + ">>From z\n\n"},
      {"a run of > across a cut is quoted where the later piece begins",
       Head + "\n" + std::string(253, 'x') + ">>>From\n" + std::string(253, 'x') + ">>>From \n",
       "From qwkfetch Fri Jan  1 10:00:00 2027\n" + Head + "\n" + std::string(253, 'x') + ">>>From\n" +
           std::string(253, 'x') + ">>>>From \n\n"},
      {"each piece of a long header line after the first begins with a blank",
       Head + "Subject: " + std::string(246, 's') + "From: The Boss\n\nb\n",
       "From qwkfetch Fri Jan  1 10:00:00 2027\n" + Head + "Subject: " + std::string(246, 's') +
           " From: The Boss\n\nb\n\n"},
      {"a header line filling its last piece ends in a blank, not in an empty line",
       Head + "X-Long: " + std::string(247, 'l') + "\nDate: 2 Jan 2027\n\nb\n",
       "From qwkfetch Fri Jan  1 10:00:00 2027\n" + Head + "X-Long: " + std::string(247, 'l') +
           " \nDate: 2 Jan 2027\n\nb\n\n"},
      {"no From and no Date: both added, the date that of the storing",
       "Subject: s\n\nFrom: The Boss\nDate: 1 Jan 2027\n\nb\n",
       "From qwkfetch Fri Jan  1 10:00:00 2027\nSubject: s\nFrom: unknown\nDate: Fri, 01 Jan 2027 10:00:00 +0000\n\n"
       "From: The Boss\nDate: 1 Jan 2027\n\nb\n\n"},
      {"the last From counts, as zt reads it: an empty one is none",
       "From: a@b\nFrom:  \t\nDate: " + std::string(249, ' ') + "1 Jan 2027\n\nb\n",
       "From qwkfetch Fri Jan  1 10:00:00 2027\nFrom: a@b\nFrom:  \t\nDate: " + std::string(249, ' ') + " 1 Jan 2027\n" +
           "From: unknown\nDate: Fri, 01 Jan 2027 10:00:00 +0000\n\nb\n\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Spool({c.article}), c.spool) << c.what;
}

// Each article, however its body looks, comes out of zt as one message with
// its whole body: the traps of the separator rule, of "Lines:" and of body
// lines beginning with "From " all set at once (the separators, stored at
// 10:00 in 2027, hold no "9").
TEST(SpoolArticle, EveryArticleComesOutOfZtAsOneWholeMessage) {
  const std::string long_line(300, 'x');
  struct Article {
    std::string text;
    std::vector<std::string> body;  // as zt writes it
  } articles[] = {
      {Head + "Lines: 1\n\none\ntwo\nthree\n", {"one", "two", "three", ""}},
      {Head + "\nFrom a@b.c Fri Jan  1 10:00:00 2027\nFrom 9.\nafter\n",
       {">From a@b.c Fri Jan  1 10:00:00 2027", ">From 9.", "after", ""}},
      {Head + "Lines: 2\n\n" + long_line + "\nlast\n", {long_line.substr(0, 255), long_line.substr(255), "last", ""}},
      {"FROM: a@b\nDATE: Tue, 6 Jun 2026 14:05:33 GMT\n\nshouted\n", {"shouted", ""}},
      {Head, {""}},
      {Head + "\nthe end\n", {"the end", ""}},
  };
  std::vector<std::string> texts;
  for (const Article& a : articles) texts.push_back(a.text);
  ResetConversionState();
  ConvertedSpool run({{"fetch-20270101-090000-000001", Spool(texts)}});
  ASSERT_EQ(run.ExitCode, -1);
  std::vector<WalkedMessage> messages = WalkBlockCounts(run.Messages);
  ASSERT_EQ(messages.size(), std::size(articles));
  for (std::size_t i = 0; i < messages.size(); ++i) EXPECT_EQ(BodyText(messages[i]), articles[i].body) << i;
}

TEST(SpoolArticle, MessageIdOfTheHeaderOnly) {
  struct Case {
    std::string article;
    const char* id;
  } cases[] = {
      {Head + "Message-ID: <a@b>\n\nMessage-ID: <body@b>\n", "<a@b>"},
      {"message-id:   <c@d>  \n\n", "<c@d>"},
      {Head + "\nMessage-ID: <body@b>\n", ""},
      {"Message-ID: <a b@c>\n\n", ""},
      {"Message-ID: <a@c>\n <folded>\n\n", ""},
      {"Message-ID: <t\t@c>\n\n", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ArticleMessageId(c.article), c.id) << c.article;
}

// The articles of a spool file that was renamed but not recorded: their ids,
// not those of lines in a body.
TEST(SpoolArticle, IdsOfASpoolFileAreTakenBack) {
  std::string spool = Spool({Head + "Message-ID: <one@x>\n\nFrom qwkfetch Fri Jan  1 10:00:00 2027\nMessage-ID: <no@x>\n",
                             Head + "Message-ID: <two@x>\n\nb\n"});
  FetchHistory h;
  TakeSpoolFileIds(spool, h, 5);
  EXPECT_EQ(h.StoredAt.size(), 2u);
  EXPECT_TRUE(InHistory(h, "<one@x>"));
  EXPECT_TRUE(InHistory(h, "<two@x>"));
}
