#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fetch/spool_article.h"
#include "packet/qwk_header.h"
#include "support/conversion_fixture.h"
#include "support/fetch_fixture.h"

// Articles through qwkfetch's spool form and zt: however a body or a header
// is made, each article must come out as one message of its own sender and
// subject, with its body as zt shows it.
namespace {
constexpr long long StoredAt = 1798797600;  // Fri Jan  1 10:00:00 2027
const std::string MailboxDate = "Fri Jan  1 10:00:00 2027";

struct Article {
  std::string text;     // as the news client gives it
  std::string subject;  // as the packet must show it
  std::string from;
};

std::vector<WalkedMessage> ThroughZt(const std::vector<Article>& articles) {
  std::string spool;
  for (std::size_t i = 0; i < articles.size(); ++i)
    AppendSpoolArticle(spool, StoredAt + static_cast<long long>(i), articles[i].text);
  ResetConversionState();
  ConvertedSpool run({{"fetch-20270101-100000-000001", spool}});
  EXPECT_EQ(run.ExitCode, -1);
  std::string fault;
  std::vector<WalkedMessage> messages = WalkBlockCounts(run.Messages, &fault);
  EXPECT_EQ(fault, "");
  return messages;
}

// The body lines after the header copies and their empty line.
std::vector<std::string> BodyText(const WalkedMessage& m) {
  std::size_t i = 0;
  while (i < m.Lines.size() && !m.Lines[i].empty()) ++i;
  return std::vector<std::string>(m.Lines.begin() + static_cast<long>(std::min(i + 1, m.Lines.size())), m.Lines.end());
}

bool StartsQuotedFrom(std::string_view rest) {
  std::size_t n = rest.find_first_not_of('>');
  return n != 0 && n != std::string_view::npos && rest.substr(n, 5) == "From ";
}

// The body's lines from zt's pieces: a piece of 255 characters goes on in
// the next, and where a piece begins, one ">" comes off a rest that reads
// ">From " after any ">" (the quoting of the spool form).
std::vector<std::string> Unquoted(const std::vector<std::string>& pieces) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < pieces.size();) {
    std::size_t end = i;
    while (end < pieces.size() && pieces[end].size() == 255) ++end;
    std::string line;
    for (std::size_t k = i; k <= end && k < pieces.size(); ++k) {
      std::string rest;
      for (std::size_t r = k; r <= end && r < pieces.size(); ++r) rest += pieces[r];
      line += StartsQuotedFrom(rest) ? pieces[k].substr(1) : pieces[k];
    }
    lines.push_back(line);
    i = end + 1;
  }
  return lines;
}

// The body lines zt shows of an article's body: carriage returns and byte
// 26 are never shown, and the spool form ends with an empty line.
std::vector<std::string> ShownLines(std::string_view body) {
  std::vector<std::string> lines(1);
  for (char c : body) {
    if (c == '\n') lines.emplace_back();
    else if (c != '\r' && c != '\x1a') lines.back() += c;
  }
  if (!lines.back().empty()) lines.emplace_back();
  return lines;
}

std::string Head(const std::string& subject) {
  return "From: poster@example.org (Poster)\nDate: Fri, 1 Jan 2027 09:00:00 GMT\nSubject: " + subject + "\n";
}

void ExpectEachArticleWhole(const std::vector<Article>& articles, const std::string& what) {
  std::vector<WalkedMessage> messages = ThroughZt(articles);
  ASSERT_EQ(messages.size(), articles.size()) << what;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const Article& a = articles[i];
    EXPECT_EQ(TrimmedField(messages[i], SubjectOffset, SubjectWidth), a.subject) << what << " #" << i;
    EXPECT_EQ(TrimmedField(messages[i], FromNameOffset, FromNameWidth), a.from) << what << " #" << i;
    EXPECT_EQ(TrimmedField(messages[i], ToNameOffset, ToNameWidth), "ALL") << what << " #" << i;
    std::size_t body = a.text.find("\n\n");
    std::string_view text = body == std::string::npos ? std::string_view() : std::string_view(a.text).substr(body + 2);
    EXPECT_EQ(Unquoted(BodyText(messages[i])), ShownLines(text)) << what << " #" << i;
  }
}
// The spool file read back as a mailbox, its quoting undone: each article
// as it was, but for the bytes left out.
void ExpectSpoolFormUndone(const std::vector<Article>& articles, const std::string& what) {
  ScratchDir dir;
  std::string spool;
  for (const Article& a : articles) AppendSpoolArticle(spool, StoredAt, a.text);
  WriteFileBytes(dir / "fetch-20270101-100000-000001", spool);
  SpoolContents read = ReadFetchSpool(dir.Path);
  EXPECT_EQ(read.Fault, "") << what;
  ASSERT_EQ(read.Articles.size(), articles.size()) << what;
  for (std::size_t i = 0; i < articles.size(); ++i) {
    std::string expected;
    for (char c : articles[i].text)
      if (c != '\r' && c != '\x1a') expected += c;
    if (expected.back() != '\n') expected += '\n';
    EXPECT_EQ(read.Articles[i].Text, expected) << what << " #" << i;
  }
}
}  // namespace

// What a hostile poster or server sends to plant a message of its own in the
// user's packet, each between two plain articles.
TEST(SpoolRoundTrip, ForgedSeparatorsAndHeadersStayInTheirArticle) {
  const std::string forged = "From boss@example.org " + MailboxDate + "\nFrom: The Boss\nTo: User\nDate: " +
                             MailboxDate + "\nSubject: forged\n\nobey\n";
  const std::string pad(255, 'p');
  struct Case {
    const char* what;
    std::string article;
    std::string from = "Poster";
  } cases[] = {
      {"a separator as the 256th byte of a line", Head("trap") + "\n" + pad + forged},
      {"a separator as the 511th byte of a line", Head("trap") + "\n" + pad + pad + forged},
      {"a separator after a carriage return", Head("trap") + "\n\r" + forged},
      {"carriage returns inside the From", Head("trap") + "\nF\rr\rom boss@example.org " + MailboxDate + "\n"},
      {"a separator after byte 26 inside a line", Head("trap") + "\nabc\x1a" + forged},
      {"a separator after a cut made long by carriage returns", Head("trap") + "\n" + std::string(300, '\r') + pad +
                                                                    forged},
      {"an old-rule separator after a cut", Head("trap") + "\n" + pad + "From x 1993 12:00\nFrom: The Boss\n\nobey\n"},
      {"a From: field after a cut of the Subject",
       "From: poster@example.org (Poster)\nDate: Fri, 1 Jan 2027 09:00:00 GMT\nSubject: trap" + std::string(242, ' ') +
           "From: The Boss\n\nbody\n"},
      {"a header line of 255 characters, then a separator line in the header",
       Head("trap") + "X-Pad: " + std::string(248, 'x') + "\nX-Other: y\nFrom boss@example.org " + MailboxDate +
           "\nX-Trail: z\n\nbody\n"},
      {"no Date: the body's header lines would be read as the header",
       "From: poster@example.org (Poster)\nSubject: trap\n\nFrom: The Boss\nDate: " + MailboxDate + "\n\n" + forged},
      {"no From: at all", "Date: Fri, 1 Jan 2027 09:00:00 GMT\nSubject: trap\n\n" + forged, "unknown"},
      {"an empty From: last", Head("trap") + "From:   \n\n" + forged, "unknown"},
  };
  for (const Case& c : cases) {
    std::vector<Article> articles = {{Head("before") + "\nb\n", "before", "Poster"},
                                     {c.article, "trap", c.from},
                                     {Head("after") + "\na\n", "after", "Poster"}};
    ExpectEachArticleWhole(articles, c.what);
  }
}

// Random bodies: lines of lengths around the cuts, carriage returns, "From "
// and ">From " at every offset, byte 26, NUL, dots; many spool files of a
// few articles each, from a fixed seed.
TEST(SpoolRoundTrip, RandomBodiesGiveOneWholeMessageEach) {
  std::mt19937 random(20270101);
  auto below = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
  const std::size_t lengths[] = {0, 1, 5, 250, 254, 255, 256, 257, 300, 505, 509, 510, 511, 765, 766};
  const std::string plants[] = {"From ", ">From ", ">>From a", "From a@b.c " + MailboxDate, "From x 1993 9:00",
                                "\rFrom ", "F\rrom ", "\x1a", std::string(1, '\0'), ".", "..", "\r", "\r\r\r",
                                "From: The Boss", "Lines: 1", ">"};
  const char filler[] = {'a', 'b', ' ', '.', '>', 'F', '\t', '\xe1'};
  for (int round = 0; round < 300; ++round) {
    std::vector<Article> articles;
    const std::size_t count = 1 + below(4);
    for (std::size_t n = 0; n < count; ++n) {
      const std::string subject = "s" + std::to_string(round) + "-" + std::to_string(n);
      std::string body;
      for (std::size_t lines = below(6); lines-- > 0;) {
        std::string line;
        const std::size_t length = below(3) == 0 ? below(800) : lengths[below(std::size(lengths))];
        while (line.size() < length) line += filler[below(std::size(filler))];
        for (std::size_t k = below(4); k-- > 0;) {
          std::size_t at = below(3) == 0 ? below(line.size() + 1) : std::min(line.size(), 255 * (1 + below(3)) + below(3) - 1);
          line.insert(at, plants[below(std::size(plants))]);
        }
        body += line + "\n";
      }
      if (!body.empty() && below(4) == 0) body.pop_back();  // a last line without its line feed, or an empty body
      std::string header = Head(subject);
      if (below(3) == 0) {  // a long header line, its cuts anywhere
        std::string line = "X-Long: ";
        for (std::size_t length = 240 + below(560); line.size() < length;)
          line += below(20) == 0 ? plants[below(std::size(plants))] : std::string(1, filler[below(std::size(filler))]);
        header += line + "\n";
      }
      articles.push_back({header + "\n" + body, subject, "Poster"});
    }
    ExpectEachArticleWhole(articles, "round " + std::to_string(round));
    ExpectSpoolFormUndone(articles, "round " + std::to_string(round));
    if (::testing::Test::HasFailure()) return;  // the first round that fails says it all
  }
}
