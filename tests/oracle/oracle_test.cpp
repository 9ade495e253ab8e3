// zt against the independent model of its packet files, on small spools
// that go for the corners of the line reader, the header phase, the body
// rules, names, dates, newsgroups, the conference table and the index.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/corpus.h"
#include "support/oracle_harness.h"

namespace {

using namespace std::string_literals;

// One test case, built as an aggregate: most functions below fill Name, Files and List by position
// and leave the rest to the defaults, so a new member belongs at the end with a default of its
// own. The test reads the members in a fixed order, user, list, files, Adjust, corpus, and a later
// step may override an earlier one.
struct SpoolFixture {
  // Also serves as the googletest parameter name and as the label handed to KeepCopy, so it must
  // be unique among the fixtures and made of letters and digits. Only the pointer is stored, so it
  // has to point to a string literal or something else that outlives the tests.
  const char* Name;
  // A name may hold a slash, as "sub/inner" does in LineReader, to put a file below the spool
  // directory. The bytes may contain NUL, provided the string was built with its length.
  std::vector<std::pair<std::string, std::string>> Files;  // spool file name, bytes
  std::string List;                                        // conference list; none when empty
  // Copied to the harness before Adjust runs, so an Adjust that sets UserName itself wins, as in
  // IdentityLines. GroupArticles writes this default name into its To: lines, so fixtures built on
  // it count on the two matching.
  std::string User = "Jane Reader";
  // Set for the real articles: the arguments of the corpus's make_spool.py
  // after --out, which writes the spool in place of Files.
  std::optional<std::vector<std::string>> CorpusArguments = std::nullopt;
  // Changes the setup beyond the spool: configuration lines, the work
  // directory left from an earlier run.
  void (*Adjust)(OracleHarness&) = nullptr;
};

// Returns a std::string so that an expression of literals around it can be joined with plus; two
// bare literals could not be.
std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

// Puts a separator line in front and the empty line between headers and body. The headers must end
// in LF: without it the added LF merely ends the last header and no empty line follows. The body
// should end in LF too when another article is appended, or the next separator line is glued to
// the last body line.
std::string Article(const std::string& headers, const std::string& body) {
  return "From poster@example.org Sat Jan  2 10:00:00 1993\n" + headers + "\n" + body;
}

// Byte 26, carriage returns, long physical lines, lines without LF, file
// order, hidden files.
SpoolFixture LineReader() {
  // A hex escape swallows every hex digit after it, so "\x1a" has to be closed off before a word
  // like "From", whose F is a digit; a10 does this by splitting the literal. The file names test
  // ordering: in byte order B1 comes before a1, and a10 before a2. The long lines lie around 255
  // characters, with 510 being exactly twice that.
  return {
      "LineReader",
      {{"a1", Article("From: jane@example.org (Jane Poster)\nNewsgroups: comp.misc\n"
                      "Subject: Carriage\r returns\r\nDate: Sat, 2 Jan 1993 10:00:00 GMT\n",
                      "line with\rcr inside\n\r\nmid\x1aline after byte 26\n" + Repeat('a', 255) + "\n" +
                          Repeat('b', 256) + "\n" + Repeat('c', 300) + "\n" + Repeat('d', 254) + "\r\n" +
                          Repeat('e', 255) + "\r\r\n" + Repeat('f', 510) + "\n" + "last line without LF")},
       {"a10", std::string("\x1a") + "From: first@example.org\nDate: 3 Jan 93 11:00 GMT\nLines: 2\n\n"
                                     "one\ntwo\nthree dropped\nFrom: second@example.org\nDate: 4 Jan 93\n"
                                     "Subject: second article\n\nbody of second\n\n\x1a"
                                     "From: ignored@example.org\nDate: 5 Jan 93\n\nnever read\n"},
       {"a2", "From: cr@example.org\nDate: 5 Jan 93 12:00\n\nbody\n\r"},
       {"a3", ""},
       {"a4", "From: header@example.org\nDate: 6 Jan 93 12:00\nSubject: header only\n\n"},
       {"a5", "From: nohead@example.org\nDate: 6 Jan 93 12:00\nSubject: no empty line"},
       {"a6", "\x1a"},
       {"a7", "From: z@example.org\nDate: 7 Jan 93\n\nx\x1a\x1a" + std::string("more\n")},
       {"a8", "From: y@example.org\nDate: 8 Jan 93\n\n" + Repeat('g', 255)},
       {"B1", Article("From: upper@example.org\nDate: 1 Jan 93 09:00\nSubject: upper case name first\n", "b1 body\n")},
       {".hidden", Article("From: hidden@example.org\nDate: 1 Jan 93\n", "hidden body\n")},
       {"sub/inner", Article("From: inner@example.org\nDate: 1 Jan 93\n", "inner body\n")}},
      ""};
}

// The header phase and the body rules: From: without "@", Lines:, separator
// lines, keyword case, folded headers, repeated headers.
SpoolFixture HeaderAndBody() {
  // Written out by hand instead of through Article because the separator lines themselves vary;
  // "From x 9!" is the short one that closes most articles. In the direct@ article "Lines: 3"
  // covers the three lines that look like a new article, up to "Subject: swallowed", and
  // "X-Dropped" is the line after the count. The next header therefore starts with no separator
  // line at all.
  std::string mbox =
      "From nobody 1993 x.y\nFrom: Nobody Here\nDate: 6 Jan 93 10:00 GMT\nSubject: no at sign\n\n"
      "body of the article without at\nFrom someone Sat Jan 9 1993 a.b\n"
      "From: real@example.org (Real Sender)\nSubject: real subject\n\nreal body\n"
      "From sep@x 1993 Sat a:b\n"
      "From: sep@example.org\nDate: 7 Jan 1993 10:00:00 GMT\nNewsgroups: comp.misc\n\nbody 1\n"
      "From the book, page 9 and more\nfrom x 1993 a.b\nFrom nothing here.\nFrom 1993 the end.\n"
      "From: direct@example.org\nDate: 8 Jan 93 10:00\nLines: 3\n\n"
      "From next@x 1993 Jan 8 10:00:00\nFrom: next@example.org\nSubject: swallowed\nX-Dropped: line\n"
      "From: lines@example.org\nDate: 9 Jan 93\nLines: none\n\nbody a\nbody b\nFrom end 1993 9.9\n"
      "From: lines2@example.org\nDate: 10 Jan 93\nLines: 5\nLines: 1\n\nonly one\nsecond dropped\n"
      "From: lines3@example.org\nDate: 10 Jan 93\nLines: 0\n\nzero one\nzero two\nFrom x 9!\n"
      "From: lines4@example.org\nDate: 10 Jan 93\nLines: 99999999999\n\nhuge one\nFrom x 9!\n"
      "From: case@example.org\nMessage-Id: <lower@d>\nmessage-id: <all-lower>\nSubject : blank before\n"
      " Subject: indented\nSUBJECT: capitals\nReferences: <a@b>\n\t<folded@b>\nDate: 11 Jan 93 10:00\n\n"
      "body of case\nFrom x 9!\n"
      "From: blank@example.org\nDate:   \t \nSubject:\tHello\n\nstill header\nDate: 11 Jan 93 10:00\n\n"
      "body of blank date\nFrom x 9!\n"
      "From: twice@example.org\nSubject: first subject\nSubject: second subject replaces\n"
      "Date: 12 Jan 93\nTo: first@to\nTo: \nReply-To:   reply@example.org  \n"
      "Message-ID:\t<id@example.org>\t\nNewsgroups: comp.misc\nNewsgroups:   comp.misc.two  \n\n"
      "body of twice\nFrom x 9!\n"
      "From: long@example.org (" +
      Repeat('L', 260) + ")\nSubject: " + Repeat('S', 250) + "\nMessage-ID: <" + Repeat('M', 250) +
      ">\nReferences: " + Repeat('R', 300) + "\nDate: 13 Jan 93 " + Repeat('9', 240) +
      "\nReply-To: " + Repeat('P', 250) + "\nTo: " + Repeat('T', 260) +
      "\n\nbody of long\nFrom x 9!\n"
      "From: last@example.org\nDate: 14 Jan 93\n\n";
  return {"HeaderAndBody", {{"mbox", mbox}}, ""};
}

// DisplayName and ConvertDate on many shapes of From:, To: and Date:.
SpoolFixture NamesAndDates() {
  const std::vector<std::string> froms = {"jane@example.org (Jane Poster)",
                                          "\"Jane Poster\" <jane@example.org>",
                                          "jane@example.org",
                                          "Jane (JP) Poster <jane@example.org>",
                                          "jane@example.org (Jane) x",
                                          "a@b ()",
                                          "a@b (",
                                          "  jane@example.org  ",
                                          "Someone With A Very Long Display Name Indeed <x@y>",
                                          "<jane@example.org>",
                                          "x@y\t(Tab Name)",
                                          "\xe9l\xe8ve@example.org (\xc9l\xe8ve \x80)"};
  const std::vector<std::string> tos = {
      "",           "Jane Reader", "jane reader <j@x>", "x@y (Jane Reeder)", "x@y ()",     "ALL",
      "Jean Rider", "  \t ",       " Jane Reader",      "J. Reader <x@y>",   "jane@reader"};
  const std::vector<std::string> dates = {"Tue, 6 Jun 1995 14:05:33 GMT",
                                          "6 Jun 95 9:05 EST",
                                          "06-05-95 12:34:56",
                                          "13-05-95 12:34",
                                          "Tue 6 Jun 1995",
                                          "6 JUNE 1995 10:00",
                                          "16 un 1995 1:02",
                                          "6 un 1995 1:02",
                                          "6 Jun 12345 10:00",
                                          "Mon,  5 Apr 1993 18:01",
                                          "5 Apr 1993",
                                          "  \t6\tJun 93 10:00  ",
                                          "06- 5-95 1:2",
                                          "1-2-3",
                                          "Wed, 31-Mar-93 10:00",
                                          "6;Jun,1995;10:00",
                                          "x",
                                          ",,,,",
                                          "Thu, 29 Apr 93 16:36:43 EDT(-0400)",
                                          "1993-04-05T10:00",
                                          "12-25-95",
                                          "00-00-00 00:00",
                                          "99-99-99 99:99",
                                          "6 jun 95 10:00:00",
                                          "Sun, 4 Apr 1993 1:02:03 GMT",
                                          "   4   Apr   1993   ",
                                          "4 Apr 93 \t10:11",
                                          "Fri,\t4 Apr 93 10:11",
                                          "Fri,3 Jun 95 17:42",
                                          "thu,19 Aug 1999 22:29:05",
                                          "Thu,Aug 19 22:29:00 1999",
                                          "Fri, 4 Apr 93 10:11" + Repeat(' ', 200) + "x",
                                          "4 SEPOCT 93 10:00",
                                          "4 NF 93 10:00",
                                          "12345678901 Apr 93 1234567890123456789012345678901234",
                                          "Tue, 06-05-95 12:34",
                                          "06-05-95",
                                          "6-05-95 1:00",
                                          "  06-05-95  9:05",
                                          "06-05- 95 10:00",
                                          "Sat,  2 Jan 1993 10:00:00",
                                          "2 Jan 1993 10:00:00 +0100",
                                          "Monday, 2 Jan 93",
                                          "2-Jan-93 10:00",
                                          "02-Jan-93 10:00",
                                          "12-25-1995 10:00",
                                          "4 Septembers 93",
                                          "4 S 93 1:1",
                                          "4 A 93",
                                          "4 RA 93",
                                          "4 YJ 93",
                                          "4 DECEMBER 1993 23:59:59",
                                          "Thu Apr 29 16:36:43 1993",
                                          "29 Apr 1993 16:36 \"EDT\"",
                                          "",
                                          "   ",
                                          "4 Apr 93;10:11",
                                          "4 Apr 93,,10:11",
                                          "4  Apr  93  10:11"};
  std::string mbox;
  std::size_t n = std::max({froms.size(), tos.size(), dates.size()});
  for (std::size_t i = 0; i < n; ++i) {
    std::string headers = "From: " + froms[i % froms.size()] + "\nDate: " + dates[i % dates.size()] + "\n";
    if (i % tos.size() != 0 || i == 0) headers += "To: " + tos[i % tos.size()] + "\n";
    headers += "Subject: case " + std::to_string(i) + "\n";
    mbox += Article(headers, "body " + std::to_string(i) + "\n");
  }
  return {"NamesAndDates", {{"mbox", mbox}}, ""};
}

// Senders without "@", comments that leave no name, and dates that the
// first reading cannot show, read again or left standing.
SpoolFixture KeptWhole() {
  const std::vector<std::string> froms = {"raptor!rlove (Robert B. Love )",
                                          "h01sav.dsyibm.desy.de (Michael M. Savitski)",
                                          " ()",
                                          "  (Steve Tomassi)",
                                          "Nobody Here",
                                          "a@b ()",
                                          "a@b (",
                                          "a@b (x",
                                          "a@b \t (",
                                          "a@b (y) ()",
                                          "\"Name\" <a@b> ()",
                                          "a@b ( )",
                                          "x",
                                          "uucp!host!user"};
  const std::vector<std::string> dates = {"Tuesday, 20 Apr 1993 19:32:03 MST",
                                          "Saturday 17 Apr 1993 13:54",
                                          "Tue Apr 20 10:00:00 1993",
                                          "Apr 20 9:05 93",
                                          "tue, apr 20 10:00 1993 edt",
                                          "Thursday, 22 April 1993 12:37:44 EDT",
                                          "6 JUNE 1995 23:59",
                                          "6 September 95 0:00:00",
                                          "Friday, 32 Apr 1993 08:00",
                                          "Friday, 0 Apr 1993 08:00",
                                          "Friday, 16 Apr 1993 24:00",
                                          "Friday, 16 Apr 1993 08:60",
                                          "Friday, 16 Apr 993 08:00",
                                          "Friday, 16 Apr 19931 08:00",
                                          "Friday, 16 Apri 1993 08:00",
                                          "Friday, 16 Apr 1993",
                                          "Friday, 16 Apr 1993 8:0",
                                          "Friday, 16 Apr 1993 08:00:0",
                                          "Friday, 16-Apr-93 08:00",
                                          "Fri1, 16 Apr 1993 08:00",
                                          "Apr 20 1993 10:00",
                                          "Tue Apr 20 10:00:00 EDT 1993",
                                          "Monday,\t5\tApr  93   1:02:03",
                                          "13-05-95 12:34",
                                          "12-32-95 12:34",
                                          "12-31-95 24:00",
                                          "12-31-95 23:59",
                                          "00-00-00 00:00",
                                          "1 Jan 93 1:2",
                                          "Tue, 6 Jun 1995 14:05:33 GMT",
                                          ",, 20 Apr 1993 10:00",
                                          "Tue,, 20 Apr 1993 10:00"};
  std::string mbox;
  std::size_t n = std::max(froms.size(), dates.size()) * 2;
  for (std::size_t i = 0; i < n; ++i) {
    std::string headers = "From: " + froms[i % froms.size()] + "\nDate: " + dates[i % dates.size()] + "\n";
    if (i % 3 == 1) headers += "To: " + froms[(i + 5) % froms.size()] + "\n";
    headers += "Subject: kept " + std::to_string(i) + "\n";
    mbox += Article(headers, "body " + std::to_string(i) + "\n");
  }
  // A "From:" line with no value is still not a sender: the header reads on
  // into the next article, as before.
  mbox += Article("From:\nDate: 1 Jan 93\nSubject: no sender\n", "lost body\n") +
          Article("From: later@example.org\nSubject: later\n", "later body\n");
  // The rest of a line cut at 255 characters does not separate, in any
  // year, nor after a second cut; the line after a cut line does.
  mbox += Article("From: long@example.org\nDate: 1 Jan 93\nSubject: cut lines\n",
                  Repeat('x', 255) + "From a@b.c Fri Jan  1 10:00:00 2027\n" + Repeat('y', 510) +
                      "From x 1993 12:00\nFrom: forged@example.org\n\n" + Repeat('z', 300) + "\n") +
          Article("From: next@example.org\nDate: 2 Jan 93\nSubject: after the cut line\n", "next body\n");
  return {"KeptWhole", {{"mbox", mbox}}, ""};
}

// The newsgroup choice against the list, conference numbers, the cancel
// rule and the personal index.
SpoolFixture Newsgroups() {
  // The prefix is 13 characters, so the name is exactly 70 long. One newsgroup line below appends
  // "yyy" to it, giving 73 characters that agree with the listed name in the first 70.
  std::string seventy = "comp.seventy." + Repeat('x', 57);
  // The list mixes its line ends and holds an empty line, a line of blanks, blanks around a name,
  // and comp.b a second time. A lone carriage return stands between that second comp.b and
  // Comp.Case, and the capitals face the lower-case "comp.case" in the newsgroup lines.
  std::string list = "comp.b\r\n  comp.listed \t\r\n\r\ncomp.b\rComp.Case\n" + seventy + "\n \t \nelectronic.mail\n";
  // Each entry is a whole header line, so the blanks after the colon can vary or be missing. In
  // the entry with 250 times "n" the keyword and its blank take 12 characters, so the comma and
  // the listed comp.b stand past character 255. The name comp.five comes twice, to show what a
  // name gets on its second appearance.
  std::vector<std::string> groups = {"Newsgroups: comp.a, comp.b",
                                     "Newsgroups: comp.a,comp.c",
                                     "Newsgroups: ,comp.b",
                                     "Newsgroups: ,comp.x",
                                     "Newsgroups:",
                                     "Newsgroups: comp.z, comp.a",
                                     "Newsgroups:   comp.case  ",
                                     "Newsgroups: comp.b , comp.listed",
                                     "Newsgroups: \tcomp.listed\t,junk",
                                     "Newsgroups: " + seventy + "yyy",
                                     "Newsgroups: " + Repeat('n', 250) + "," + "comp.b",
                                     "Newsgroups: " + Repeat('w', 250),
                                     "Newsgroups: electronic.mail",
                                     "Newsgroups: a,electronic.mail",
                                     "Newsgroups: comp.five",
                                     "Newsgroups: comp.seven",
                                     "Newsgroups: comp.five",
                                     "Newsgroups: comp.q,,, comp.listed",
                                     "Newsgroups:comp.nospace",
                                     "Newsgroups: comp.listed ,",
                                     "Newsgroups: x, y, comp.b\t"};
  // Pairs of subject and To: value, matched to the newsgroup lines by index modulo 8. Inserting an
  // entry in either list shifts all the later pairings. An empty second part means that no To:
  // line is written.
  std::vector<std::pair<std::string, std::string>> others = {{"cmsg cancel <abc@x>", ""},
                                                             {"CMSG CANCEL <abc@x>", ""},
                                                             {"cmsg cancel <abc@x>", "Jane Reader"},
                                                             {"Re: cmsg cancel <x>", ""},
                                                             {"A long subject, then cmsg cancel <late@x>", ""},
                                                             {"cmsg cancel abc", "Jane Reeder"},
                                                             {"Re: hello", "Jane Reader <jane@example.org>"},
                                                             {"cmsg cancel <", "x@y (Jon Rieder)"}};
  std::string mbox;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const auto& [subject, to] = others[i % others.size()];
    std::string headers = "From: poster" + std::to_string(i) + "@example.org\nDate: 2 Feb 93 10:00\n" + groups[i] +
                          "\nSubject: " + subject + "\n";
    if (!to.empty()) headers += "To: " + to + "\n";
    mbox += Article(headers, "group body " + std::to_string(i) + "\n");
  }
  return {"Newsgroups", {{"mbox", mbox}}, list};
}

// More newsgroups than the table holds: conference numbers above 255 (index
// byte 0), 300.NDX, and names past the 501st entry filed under conference 0.
SpoolFixture ManyConferences() {
  std::string mbox;
  for (int i = 1; i <= 520; ++i) {
    // Article 510 goes back to group.5, a name met long before the table filled up, and stands
    // among articles whose names arrive too late. It separates looking up a known name from adding
    // a new one when there is no room left.
    int group = i == 510 ? 5 : i;
    mbox += Article("From: many@example.org\nDate: 3 Mar 93 10:00\nNewsgroups: group." + std::to_string(group) +
                        "\nSubject: number " + std::to_string(i) + "\n",
                    "body\n");
  }
  return {"ManyConferences", {{"many", mbox}}, "group.3\ngroup.2\n"};
}

// No message at all: an empty packet, without index files.
SpoolFixture NoMessage() { return {"NoMessage", {{"empty", ""}, {"headonly", "From: a@b\nDate: 1 Jan 93\n\n"}}, ""}; }

// Bodies whose header copies, lines and terminators come to sizes around
// the block boundaries: the fill and the block count.
SpoolFixture BlockSizes() {
  // "Date: 1 Jan 93", "From: a@b" and the empty line: 15 + 10 + 1 bytes.
  const std::size_t copies = 26;
  std::string mbox;
  // The sizes sit one below, at and one above 128, 256 and 384 bytes. The smallest, 27, leaves a
  // body of one empty line; 4096 is exactly 32 blocks and 1000 is seven blocks and 104 bytes. A
  // total must be greater than the 26 bytes of header copies, or the unsigned subtraction below
  // wraps or leaves no body.
  for (std::size_t total : {27, 127, 128, 129, 255, 256, 257, 383, 384, 385, 1000, 4096}) {
    std::string body;
    // Cuts the remaining bytes into lines of at most 200 characters plus LF, well below the 255
    // where a line would be split. For a total of 256, left starts at 230: one line takes 201
    // bytes and the next the remaining 29. Each step takes no more than is left, so the count ends
    // at exactly 0 and cannot wrap.
    for (std::size_t left = total - copies; left > 0;) {
      std::size_t length = std::min<std::size_t>(left, 201) - 1;
      body += std::string(length, 'x') + "\n";
      left -= length + 1;
    }
    mbox += Article("From: a@b\nDate: 1 Jan 93\n", body);
  }
  return {"BlockSizes", {{"sizes", mbox}}, ""};
}

// Where a body ends: separator lines and near misses, the "Lines:" count and
// the line it drops, empty bodies, a separator right after the header.
SpoolFixture BodyRules() {
  // The entries differ from each other in one point at a time: the character after "From", the
  // presence of a digit, and what follows the digit. In the last two the deciding characters lie
  // past column 255: the full stop is character 257 in one, the 9 is character 256 in the other.
  const std::vector<std::string> candidates = {"From 9.",
                                               "From 9:",
                                               "From 9!",
                                               "From x9x",
                                               "From .9",
                                               "From 9",
                                               "From .",
                                               "From\t9.",
                                               "From  9.",
                                               "FROM 9.",
                                               "From:9.",
                                               " From 9.",
                                               ">From 9.",
                                               "From 19:00",
                                               "From a@b 1993",
                                               "From a@b Mon Jan 4 10:00:00 1993",
                                               "From",
                                               "From ",
                                               "from a 1993.b",
                                               "From 9" + std::string(250, ' ') + ".",
                                               "From " + std::string(250, 'y') + "9."};
  std::string mbox;
  // Each candidate stands between "before" and "after", so the packet shows how it was taken: if
  // it is an ordinary line, "after" belongs to the same body, and if it separates, the body stops
  // at "before". The number in the sender and the subject names the candidate.
  for (std::size_t i = 0; i < candidates.size(); ++i)
    mbox +=
        Article("From: c" + std::to_string(i) + "@x\nDate: 2 Jan 93\nSubject: candidate " + std::to_string(i) + "\n",
                "before\n" + candidates[i] + "\nafter\n");
  // The articles lean on their neighbours, so their order matters. Article l2 announces two lines
  // but has one, which puts the separator line of l3 in second place. Article l3 is followed by a
  // header with no separator line, right behind the line that its count drops. The last article
  // has no LF at its end and must stay last, or whatever follows would join its line.
  std::string counted =
      Article("From: l1@x\nDate: 3 Jan 93\nLines: 1\n", "only\nFrom dropped 1993 a.b\nX-Next: header\n") +
      Article("From: l2@x\nDate: 3 Jan 93\nLines: 2\n", "short\n") +
      Article("From: l3@x\nDate: 3 Jan 93\nLines: 3\n",
              "one\ntwo\nthree\nfour dropped\nFrom: five@x\nDate: 4 Jan 93\n\nbody of five\n") +
      Article("From: l4@x\nDate: 3 Jan 93\nLines: 12 lines\n", "a\nb\nc\n") +
      Article("From: merged@x\nDate: 5 Jan 93\nSubject: separator first\n",
              "From inner@x Sat Jan  2 10:00:00 1993\nFrom: inner@x\nDate: 6 Jan 93\n\ninner body\n") +
      Article("From: empty@x\nDate: 7 Jan 93\n", "\n\n\n") + Article("From: oneempty@x\nDate: 7 Jan 93\n", "\n") +
      "From: nolf@x\nDate: 8 Jan 93\n\nlast line without LF";
  return {"BodyRules",
          {{"candidates", mbox},
           {"counted", counted},
           {"emptybody", "From: e@x\nDate: 9 Jan 93\n\n\n"},
           {"separatorlast", "From: s@x\nDate: 9 Jan 93\n\nbody\nFrom end 1993 a.b"},
           {"separatorfirst", "From: s@x\nDate: 9 Jan 93\n\nFrom end 1993 a.b\n"}},
          ""};
}

// Line ends of every kind, byte 26 in the header and in the body, lines cut
// at 255 characters next to a carriage return, control and high bytes.
SpoolFixture LineEnds() {
  // Puts a carriage return before each LF and leaves those already there, so the "third\r\n"
  // passed in below comes out with two carriage returns before the LF.
  auto crlf = [](std::string text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
  };
  std::string article = "From: le@x (Line Ends)\nDate: 10 Jan 93 10:00\nSubject: line ends\n\nfirst\nsecond\n";
  std::string cr_only = article;
  // With every LF replaced the file has no line feed at all, so the headers, the empty line and
  // the body form one physical line.
  for (char& c : cr_only)
    if (c == '\n') c = '\r';
  // In this order the carriage return belongs to the start of the following line. The line meant
  // to be empty between header and body thus holds a carriage return before its LF.
  std::string lf_cr = "From: lfcr@x\n\rDate: 10 Jan 93\n\r\n\rbody one\n\rbody two\n\r";
  // Literals are split after "\x1a" where the next letter is a hex digit, as in "fore", "cd" and
  // "ef". The s suffix on the last file gives the string its full length; made from a plain char
  // pointer it would end at the first NUL, inside the From: line. In cut_at_cr the first carriage
  // return is character 256, just past a full line, and the 765 "h" are three full lines.
  return {
      "LineEnds",
      {{"crlf", crlf(article + Article("From: le2@x\nDate: 11 Jan 93\n", "third\r\n"))},
       {"cronly", cr_only},
       {"lfcr", lf_cr},
       {"crcr", "From: cc@x\r\r\nDate: 10 Jan 93\r\r\n\r\r\nbody\r\r\n\r\n"},
       {"mark_in_header",
        "From: m@x\nSubject: be\x1a"
        "fore\nDate: 10 Jan 93\n\nbody\n"},
       {"mark_mid_body",
        "From: m@x\nDate: 10 Jan 93\n\nab\x1a"
        "cd\n\x1a"
        "ef\nnever\n"},
       {"mark_after_cr",
        "From: m@x\nDate: 10 Jan 93\n\nab\n\r\x1a"
        "more\n"},
       {"cut_at_cr", "From: cut@x\nDate: 10 Jan 93\n\n" + Repeat('a', 255) + "\r\n" + Repeat('b', 254) + "\rc\nd\n" +
                         Repeat('e', 255) + "\x1a" + "f\n" + Repeat('g', 256) + "\n" + Repeat('h', 765) + "\n"},
       {"bytes",
        "From: b@x (\x01\x7f\xff N\0l)\nDate: 10 Jan 93\nSubject: \x80\x9a\xe3\xe1\n\nnul\0byte\n\xe3\xe3\n\t tab \t\n"s}},
      ""};
}

// Every keyword at the full line width (the value loses the 255th
// character, then is trimmed), a long line whose rest is read as a header
// line of its own, and "@" just past the cut.
SpoolFixture HeaderWidths() {
  // Builds a line of exactly 255 characters before its LF: the keyword, a blank, the filler, then
  // two blanks and a Z as the 255th. For "To:" that is 3 + 1 + 248 + 3. If the Z is lost, the two
  // blanks are left at the end to be trimmed; if it is kept, it shows in the value. The keyword
  // must not exceed 251 characters, or the unsigned filler length wraps.
  auto full = [](const std::string& keyword, char fill) {
    std::string line = keyword + " " + Repeat(fill, 255 - keyword.size() - 4) + "  Z";
    return line + "\n";
  };
  // The Lines: header is 6 + 247 + 2 characters, so the 2 of "12" is the 255th. Read whole, the
  // count is 12; read without its last character it is 1. The three body lines tell the two apart.
  std::string headers = full("From: w@x", 'f') + full("Subject:", 's') + full("Message-ID:", 'm') +
                        full("Reply-To:", 'r') + full("To:", 't') + full("References:", 'e') +
                        "Lines:" + Repeat(' ', 247) + "12\n" + full("Date: 11 Jan 93 10:00", ' ');
  std::string mbox = Article(headers, "a\nb\nc\n");
  // "X-Long: " and 247 filler characters make 255, so "Subject: injected" begins exactly where the
  // line is cut. One filler character more or less and the remainder would no longer start with
  // the keyword.
  mbox += Article("From: w2@x\nDate: 12 Jan 93\nX-Long: " + Repeat('x', 247) + "Subject: injected\n" +
                      "Newsgroups: " + Repeat('g', 250) + "\n",
                  "body\n");
  // "From: " with 249 letters fills 255 characters and leaves the "@" as the first character after
  // the cut; a usable From: line follows. The newsgroup line adds up to 12 + 5 + 200 + 6 + 20 + 12
  // = 255, so the last letter of listed.group is its last character, and losing it means missing
  // the name in the conference list.
  mbox += Article("From: " + Repeat('n', 249) + "@nowhere\nFrom: ok@x\nDate: 13 Jan 93\nNewsgroups: a.b, " +
                      Repeat('p', 200) + ", c.d," + Repeat(' ', 20) + "listed.group\n",
                  "body\n");
  mbox += Article(
      "From: t@x\nDate: 14 Jan 93\nSubject: \t  \t\nTo:\t\nReply-To:  \nMessage-ID:\t \n"
      "Newsgroups:  \t\nReferences:\n",
      "only blanks\n");
  mbox += Article("From:  \t inner  blanks  @x \t \nDate:\t14 Jan 93\t\nSubject:  two  words  \n", "body\n");
  return {"HeaderWidths", {{"widths", mbox}}, "listed.group\n"};
}

// The personal index: To names that sound like the user's name or not,
// cancel subjects at the edge of the 25-character field.
SpoolFixture PersonalIndex() {
  // Several entries differ from "John Smith" by vowels, doubled sounds, an initial or a missing
  // blank, others by the order of the words or by where the name starts. The last one has 24
  // digits before the name, so a cut at 25 characters leaves only the J of it.
  const std::vector<std::string> tos = {"JON SMITH",
                                        "jon smith <j@x>",
                                        "j@x (Jon Smyth)",
                                        "John Smith and more",
                                        "Jane Smith",
                                        "ALL",
                                        "",
                                        " John Smith",
                                        "x@y ()",
                                        "x@y ( John Smith)",
                                        "Smith John",
                                        "J. Smith",
                                        "Johnson Smithers",
                                        "JohnSmith",
                                        "John Q Smith",
                                        "Jahn Smeth",
                                        "123456789012345678901234John Smith"};
  // The cancel text "cmsg cancel <" is 13 characters long. After 12 digits it ends exactly at
  // character 25; after 13 digits its "<" is character 26 and falls outside the field. The other
  // entries vary the capital and the number of blanks.
  const std::vector<std::string> subjects = {
      "Re: hello",         "123456789012cmsg cancel <", "1234567890123cmsg cancel <",
      "cmsg cancel <a@b>", "Cmsg cancel <a@b>",         "cmsg  cancel <a@b>"};
  std::string mbox;
  // Seventeen To: values run against six subjects and three groups, of which only group.2 is in
  // the conference list. The empty To: value, article 6, becomes an article with no To: line.
  for (std::size_t i = 0; i < tos.size(); ++i) {
    std::string headers = "From: p" + std::to_string(i) + "@x\nDate: 15 Jan 93\nNewsgroups: group." +
                          std::to_string(i % 3) + "\nSubject: " + subjects[i % subjects.size()] + "\n";
    if (!tos[i].empty()) headers += "To: " + tos[i] + "\n";
    mbox += Article(headers, "personal " + std::to_string(i) + "\n");
  }
  SpoolFixture fixture{"PersonalIndex", {{"personal", mbox}}, "group.2\n"};
  fixture.User = "John Smith";
  return fixture;
}

// More articles than the 16-bit message counter holds, in a MESSAGES.DAT of
// more than 65,535 blocks: the numbers wrap, the index walks to the end.
SpoolFixture CounterWrap() {
  // There are 65,540 articles, four more than 65,536, so several numbers come round again after
  // the wrap. No separator lines are needed: "Lines:1" ends each body after its "b" line, and the
  // X is the line dropped after the count. Articles 20000 to 39999 and those from 60000 on name a
  // newsgroup, so numbers on both sides of the wrap go to that conference.
  std::string mbox;
  mbox.reserve(2500000);
  for (int i = 0; i < 65540; ++i)
    mbox += "From:@\nDate:" + std::to_string(i % 28 + 1) + " Feb 93\nLines:1\n" +
            (i / 20000 % 2 ? "Newsgroups: odd\n" : "") + "\nb" + std::to_string(i) + "\nX\n";
  return {"CounterWrap", {{"wrap", mbox}}, ""};
}

// Spool files of lines drawn from a table of header lines, separator lines
// and near misses, odd bytes and long lines, with every kind of line end
// (byte 26 only in the first file: where a line starts it ends the data). A
// fixed seed gives the same bytes on every run.
SpoolFixture Jumble() {
  // Entries are drawn with equal chance, so repeating one makes it more frequent: the empty line
  // stands here three times, which lets headers end often enough for bodies to occur. Adding or
  // moving an entry changes all the files that are generated.
  const std::vector<std::string> lines = {"From: a@b",
                                          "From: Name Only",
                                          "From: x@y (Full Name)",
                                          "From:@",
                                          "Date: 1 Jan 93 10:00",
                                          "Date: Tue, 06-05-95 1:2",
                                          "Date:",
                                          "Date: \t",
                                          "Subject: s",
                                          "Subject:",
                                          "Newsgroups: g.a, g.b",
                                          "Newsgroups: g.c",
                                          "Newsgroups: ,g.b",
                                          "Newsgroups:",
                                          "To: Jane Reader",
                                          "To: Jean Rider <j@r>",
                                          "Lines: 2",
                                          "Lines: 1",
                                          "Lines: x",
                                          "References: <r>",
                                          "Message-ID: <m>",
                                          "Reply-To: r@s",
                                          "",
                                          "",
                                          "",
                                          "From x 1993 a.b",
                                          "From nobody",
                                          " folded",
                                          "X-Other: 9.",
                                          "a\x1a"
                                          "b",
                                          "a\rb",
                                          "Subject: cmsg cancel <x>",
                                          "From 9",
                                          "From :9",
                                          "\xe3\xff\x01",
                                          Repeat('y', 254),
                                          Repeat('z', 256),
                                          Repeat('w', 510),
                                          "From a@b Sat Jan  2 10:00:00 1993",
                                          "From x 9!"};
  // Byte 26 must stay the last entry, because the files after the first leave it out by drawing
  // from one entry fewer. The plain LF is listed three times so that it makes up half of the line
  // ends in those files.
  const std::vector<std::string> ends = {"\n", "\n", "\n", "\r\n", "\r", "\n\r", "\x1a"};
  // The C++ standard fixes the number sequence of this generator but not the results of its
  // distributions. Taking the remainder by hand therefore gives the same bytes with any standard
  // library. The argument of pick must not be zero.
  std::minstd_rand random(1993);
  auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  std::vector<std::pair<std::string, std::string>> files;
  for (int f = 0; f < 6; ++f) {
    std::string data;
    // The number of lines is drawn first, from 0 to 399, so a file can be empty. The line and its
    // end are drawn in separate statements, which fixes the order of the two draws.
    for (std::size_t n = pick(400); n > 0; --n) {
      data += lines[pick(lines.size())];
      data += ends[pick(f == 0 ? ends.size() : ends.size() - 1)];
    }
    files.emplace_back("jumble" + std::to_string(f), data);
  }
  return {"Jumble", files, "g.b\r\ng.c\r\n"};
}

// One message record as an unfinished run left it: header and body blocks.
std::string EarlierMessage(const std::string& to, int conference, int blocks, const std::string& count_field) {
  // Each replace puts in as many characters as it takes out, so the block remains 128 bytes and
  // the later offsets hold. The count field is passed as text, apart from the real number of
  // blocks, so that a fixture can make the two disagree. The conference goes in as low byte then
  // high byte: 300 becomes 44 and 1.
  std::string header(128, ' ');
  header.replace(0, 8, "-1      ");
  header.replace(8, 13, "01-02-9310:00");
  header.replace(21, to.size(), to);
  header.replace(116, count_field.size(), count_field);
  header[122] = static_cast<char>(0xE1);
  header[123] = static_cast<char>(conference & 0xFF);
  header[124] = static_cast<char>(conference >> 8);
  header[125] = 1;
  header[126] = 0;
  header[127] = 0;
  std::string body = "earlier body";
  body += static_cast<char>(0xE3);
  // Pads with blanks, or cuts, to the blocks left after the header: 3 blocks give 256 bytes of
  // body, 1 block gives none and the text vanishes. The argument must be at least 1, since 0 would
  // turn into a huge unsigned size.
  body.resize(static_cast<std::size_t>(blocks - 1) * 128, ' ');
  return header + body;
}

std::string EarlierHeaderBlock() {
  // The parts come to 64 + 2 + 60 + 2 = 128 bytes, one block. The text put over the first 14
  // blanks has the same length and marks the block as left over, so it would show up in a
  // comparison if it survived.
  std::string block = Repeat(' ', 64) + "\r\n" + Repeat(' ', 60) + "\r\n";
  block.replace(0, 14, "Earlier packet");
  return block;
}

// Takes int values so that bytes such as 0x82 can be listed without a narrowing error where char
// is signed. Appending one byte at a time keeps the zeros, at which a string literal read as a
// char pointer would end.
std::string NdxBytes(std::initializer_list<int> bytes) {
  std::string text;
  for (int b : bytes) text += static_cast<char>(b);
  return text;
}

// An empty group name gives an article with no Newsgroups: line. Articles with an odd index are
// addressed to Jane Reader, the default user of a fixture, so a call with two or more groups also
// feeds the personal index.
std::string GroupArticles(const std::vector<std::string>& groups) {
  std::string mbox;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    std::string headers = "From: g" + std::to_string(i) + "@x\nDate: 16 Jan 93\n";
    if (!groups[i].empty()) headers += "Newsgroups: " + groups[i] + "\n";
    if (i % 2) headers += "To: Jane Reader\n";
    mbox += Article(headers, "group " + std::to_string(i) + "\n");
  }
  return mbox;
}

// The order of the names counts. ContinuedPacket posts to the second and the seventh of them and
// leaves old index files named 002 and 007 behind, so that old and new records would meet in the
// same files.
const char* NumberedList = "comp.one\ncomp.two\ncomp.three\ncomp.four\ncomp.five\ncomp.six\ncomp.seven\n";

// The work files an unfinished run left, some in other letter cases, are
// removed before the run: the packet holds this run's messages and indexes
// alone. Files of other names (two digits, letters, another extension) stay.
SpoolFixture ContinuedPacket() {
  SpoolFixture fixture{"ContinuedPacket",
                       {{"groups", GroupArticles({"comp.two", "comp.seven", "", "comp.two", "comp.new"})}},
                       NumberedList};
  // Adjust is a plain function pointer, and a lambda converts to one only without captures.
  // Whatever it needs must come from the harness argument or from functions and constants at
  // namespace scope.
  fixture.Adjust = [](OracleHarness& h) {
    // The first seven names are meant to go: MESSAGES.DAT in two spellings, index files with three
    // and four digits, a personal index in mixed case, and CONTROL.DAT. The last three are the
    // ones that stay. The twelve bytes in 007.ndx are no whole number of five-byte records, so
    // appending to them would shift every record after.
    h.WorkFiles = {{"MESSAGES.DAT", EarlierHeaderBlock() + EarlierMessage("JANE READER", 2, 3, "3")},
                   {"messages.dat", EarlierHeaderBlock() + EarlierMessage("ALL", 2, 2, "2")},
                   {"002.NDX", NdxBytes({0, 0, 0, 0x82, 2})},
                   {"007.ndx", NdxBytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})},
                   {"0009.NDX", NdxBytes({0, 0, 0, 0x82, 9})},
                   {"Personal.Ndx", ""},
                   {"CONTROL.DAT", "an earlier CONTROL.DAT\r\n"},
                   {"12.NDX", NdxBytes({0, 0, 0, 0x82, 1})},
                   {"AB1.NDX", NdxBytes({0, 0, 0, 0x82, 1})},
                   {"README.TXT", "kept\r\n"}};
  };
  return fixture;
}

// A leftover MESSAGES.DAT whose size is no multiple of 128 is removed: the
// new messages stand on the block grid.
SpoolFixture OddSizedPacket() {
  SpoolFixture fixture{
      "OddSizedPacket", {{"groups", GroupArticles({"comp.one", "comp.two", "comp.one"})}}, NumberedList};
  fixture.Adjust = [](OracleHarness& h) {
    // The substr applies to the message alone, not to the header block: 128 + 172 = 300 bytes, two
    // blocks and 44 bytes. New messages appended to this file would all start 44 bytes off the
    // block grid.
    h.WorkFiles = {{"MESSAGES.DAT", EarlierHeaderBlock() + EarlierMessage("ALL", 1, 2, "1").substr(0, 172)}};
  };
  return fixture;
}

// Leftover messages whose block counts would end the walk ("1a", and one
// that reaches past the end of the file) are removed with their file.
SpoolFixture BadBlockCounts() {
  SpoolFixture fixture{"BadBlockCounts", {{"groups", GroupArticles({"comp.three", "comp.four"})}}, NumberedList};
  fixture.Adjust = [](OracleHarness& h) {
    // The file really holds four blocks: the header block, one for the first message and two for
    // the second. "1a" is a number with a letter behind it, and 99999 points far beyond those four
    // blocks.
    h.WorkFiles = {{"MESSAGES.DAT", EarlierHeaderBlock() + EarlierMessage("JANE READER", 3, 1, "1a") +
                                        EarlierMessage("ALL", 5, 2, "99999")}};
  };
  return fixture;
}

// A leftover MESSAGES.DAT ending in a partial block, and no article: the
// packet is the header block alone.
SpoolFixture PartialLastBlock() {
  SpoolFixture fixture{"PartialLastBlock", {{"empty", ""}}, ""};
  fixture.Adjust = [](OracleHarness& h) {
    // Three full blocks and 44 bytes, 428 in all. The two earlier messages are header blocks
    // without a body, and their count of 1 agrees with that.
    h.WorkFiles = {{"MESSAGES.DAT", EarlierHeaderBlock() + EarlierMessage("ALL", 4, 1, "1") +
                                        EarlierMessage("ALL", 6, 1, "1") + Repeat('p', 44)}};
  };
  return fixture;
}

// An empty leftover MESSAGES.DAT and a 000.NDX of seven bytes are removed:
// the new 000.NDX holds this run's records alone.
SpoolFixture EmptyEarlierPacket() {
  SpoolFixture fixture{"EmptyEarlierPacket", {{"groups", GroupArticles({"", "comp.x", ""})}}, ""};
  fixture.Adjust = [](OracleHarness& h) {
    // The seven bytes are one whole five-byte record and two stray bytes. If the file were kept
    // and appended to, the new records would start at offset 7 and no longer at a multiple of
    // five.
    h.WorkFiles = {{"MESSAGES.DAT", ""}, {"000.NDX", NdxBytes({0, 0, 0, 0x81, 0, 0xAA, 0xBB})}};
  };
  return fixture;
}

// A leftover MESSAGES.DAT of 50 bytes and no article: removed, so the index
// builder finds the header block and the run ends normally.
SpoolFixture TooShortPacket() {
  SpoolFixture fixture{"TooShortPacket", {{"empty", ""}}, ""};
  fixture.Adjust = [](OracleHarness& h) { h.WorkFiles = {{"MESSAGES.DAT", Repeat('z', 50)}}; };
  return fixture;
}

// Configuration values at and past their widths, an empty city, blanks kept.
SpoolFixture IdentityLines() {
  SpoolFixture fixture{"IdentityLines", {{"groups", GroupArticles({"comp.one"})}}, ""};
  // Sets the harness fields directly, after the test has copied the user name from the fixture, so
  // the trailing blank in UserName takes effect here. The system name comes to 308 characters, 18
  // of them before the run of N.
  fixture.Adjust = [](OracleHarness& h) {
    h.BbsName = " Name with blanks " + Repeat('N', 290);
    h.BbsCity = "";
    h.BbsPhone = "+1 555 0100 extension 12345678";
    h.BbsId = "HOMEBBS12345";
    h.UserName = "Jane Reader ";
  };
  return fixture;
}

// A body of more than 65,535 blocks (a large binary post): its block count
// is written in full, and the index walk steps over it to the message after.
SpoolFixture HugeBody() {
  std::string body;
  std::string line = Repeat('M', 254) + "\n";  // 255 bytes of the body each
  // 33,200 lines of 255 bytes are 8,466,000 bytes, or 66,141 blocks when rounded up, about 600
  // more than 16 bits can count. With fewer than about 32,900 lines the case would no longer pass
  // that limit.
  body.reserve(33200 * line.size());
  for (int i = 0; i < 33200; ++i) body += line;
  // The second article goes to the same newsgroup and the same reader as the huge one. Its index
  // entries come out right only if the walk over the first message landed on the correct block.
  std::string mbox = Article("From: big@x\nDate: 17 Jan 93\nNewsgroups: alt.binaries\nTo: Jane Reader\n", body) +
                     Article("From: after@x\nDate: 18 Jan 93\nNewsgroups: alt.binaries\nTo: Jane Reader\n", "small\n");
  return {"HugeBody", {{"huge", mbox}}, ""};
}

// Long bodies where most lines are plain, mixed with every kind of line that
// ends a run of them: lengths around 255, carriage returns and byte 26 next
// to line feeds, lines beginning with "F", separators, "Lines:" counts, and
// articles that cross the spool buffer's 65,408-byte edge at many places.
SpoolFixture BodyRuns() {
  // A fixed seed and a generator whose sequence the standard defines. The lambda below holds it by
  // reference, so each body continues the sequence, and changing one article changes all those
  // after it.
  std::mt19937 random(11);
  auto body = [&random](std::size_t lines) {
    const std::string tails[] = {"", "\r", "\r\r", "x\ry", "\x1a", "a\x1az"};
    std::string text;
    for (std::size_t i = 0; i < lines; ++i) {
      // One line in seven gets 240 to 269 characters, on both sides of 255; the others have 0 to
      // 89. The filler is lower-case letters only, so a line begins with a capital F only where
      // the switch below puts it there.
      std::size_t length = random() % 7 == 0 ? 240 + random() % 30 : random() % 90;
      std::string line;
      for (std::size_t k = 0; k < length; ++k) line += static_cast<char>('a' + (i + k) % 26);
      // Of 300 outcomes one is a separator, five are lines that start like one but hold no digit,
      // and five put an F in front of the filler. In the rest, one line in twenty gets a tail with
      // a carriage return or byte 26, or the empty tail. Rare special lines leave long runs of
      // plain ones between them.
      switch (random() % 300) {
        case 0: line = "From the start, 9 lines: and more"; break;  // a separator: the article ends
        case 1: case 2: case 3: case 4: case 5: line = "From the start of a line"; break;
        case 6: case 7: case 8: case 9: case 10: line = "F" + line; break;
        default:
          if (random() % 20 == 0) line += tails[random() % 6];
          break;
      }
      text += line + "\n";
    }
    return text;
  };
  std::string mbox;
  for (int n = 0; n < 40; ++n) {
    // Every fourth article announces 0 to 399 lines while its body gets 50 to 949, so the count
    // may end the body early or reach beyond it. The number is drawn in a statement of its own,
    // ahead of the body, which fixes the order of the draws.
    std::string lines_header = n % 4 == 1 ? "Lines: " + std::to_string(random() % 400) + "\n" : "";
    mbox += Article("From: runs" + std::to_string(n) + "@example.org\nDate: 19 Jan 93\n" + lines_header,
                    body(50 + random() % 900));
  }
  // Byte 26 stands at the start of a line after "last", with five more lines behind it that must
  // not reach the packet. It has a file to itself because such a mark ends the data of the file,
  // and in the other one it would hide the articles after it.
  std::string with_marks = Article("From: marks@example.org\nDate: 20 Jan 93\n", body(300) + "last\n\x1a" + body(5));
  return {"BodyRuns", {{"runs", mbox}, {"runs2", with_marks}}, ""};
}

// The real articles of the shared corpus, wrapped by its make_spool.py.
SpoolFixture Corpus(const char* name, std::vector<std::string> arguments, std::string list) {
  // Files is left empty, since the script writes the spool. The arguments are assigned even when
  // the vector is empty, and the optional then still counts as set: CorpusWithList runs the script
  // with its defaults, which is not the same as having no corpus.
  SpoolFixture fixture{name, {}, std::move(list)};
  fixture.CorpusArguments = std::move(arguments);
  return fixture;
}

// A fixture function runs only if it is listed here. Variants are made by copying a fixture and
// changing its name together with the one value under test; without a new name googletest would
// refuse the duplicate.
std::vector<SpoolFixture> Fixtures() {
  std::vector<SpoolFixture> all = {LineReader(),       HeaderAndBody(),      NamesAndDates(),  KeptWhole(),
                                   Newsgroups(),
                                   ManyConferences(),  NoMessage(),          BlockSizes(),     BodyRules(),
                                   LineEnds(),         HeaderWidths(),       PersonalIndex(),  CounterWrap(),
                                   Jumble(),           ContinuedPacket(),    OddSizedPacket(), BadBlockCounts(),
                                   PartialLastBlock(), EmptyEarlierPacket(), TooShortPacket(), IdentityLines(),   HugeBody(),
                                   BodyRuns()};
  SpoolFixture sounds = NamesAndDates();
  sounds.Name = "NamesAndDatesUserAll";
  // A short name that is the start of "ALL", which is one of the To: values in this spool, so a
  // loose match between the two would show in the personal index.
  sounds.User = "Al";
  all.push_back(sounds);
  SpoolFixture blank_lead = PersonalIndex();
  blank_lead.Name = "PersonalIndexUserWithLeadingBlank";
  // The leading blank matches the To: value " John Smith" byte for byte, while the other entries
  // have none, so it shows whether blanks at the front count in the comparison.
  blank_lead.User = " John Smith";
  all.push_back(blank_lead);
  // These three cases depend on the shared corpus and are skipped where it is absent. The list
  // names one group that the corpus does not hold, and its order need not follow that of the
  // articles.
  all.push_back(Corpus("CorpusWithList", {},
                       "sci.space\r\ncomp.graphics\r\nalt.atheism\r\nnot.in.corpus\r\nrec.autos\r\n"
                       "talk.politics.misc\r\nsci.crypt\r\n"));
  all.push_back(Corpus("CorpusOneShuffledFile", {"--per-file", "0", "--seed", "7"}, ""));
  all.push_back(Corpus("CorpusSmallFilesEscaped", {"--per-file", "3", "--escape-from"}, "misc.forsale\n"));
  return all;
}

// Googletest finds this function through the namespace of the type and uses it when it prints a
// parameter. Without it a failure message would show the raw bytes of the structure instead of a
// readable name.
void PrintTo(const SpoolFixture& fixture, std::ostream* out) { *out << fixture.Name; }

class OracleAgrees : public testing::TestWithParam<SpoolFixture> {};

// Builds the spool and the settings, runs the model and both forms of zt over them, and then
// compares. The checks on the model use ASSERT, because without a sound expectation nothing after
// them means anything. The checks on zt use EXPECT, so a difference in the built program does not
// hide the result of the run in process.
TEST_P(OracleAgrees, PacketFilesByteForByte) {
  if (!PythonAvailable()) GTEST_SKIP() << "python3 is not available to run tests/oracle/qwk_oracle.py";
  const SpoolFixture& fixture = GetParam();
  OracleHarness run;
  run.UserName = fixture.User;
  if (!fixture.List.empty()) run.SetList(fixture.List);
  for (const auto& [name, bytes] : fixture.Files) run.AddSpoolFile(name, bytes);
  // Comes after the user, the list and the files so that it can override them, and before Run,
  // which needs the complete setup.
  if (fixture.Adjust) fixture.Adjust(run);
  // Tests whether the optional is set, not whether it holds arguments. The directory is looked up
  // first, so that a machine without the corpus reports a skipped test and not a failed script.
  if (fixture.CorpusArguments) {
    if (CorpusDirectory().empty())
      GTEST_SKIP() << "no corpus under " << ZT_SHARED_DIR << "/corpus: real-article comparison skipped";
    // The call returns an empty string on success, so comparing with "" puts its text straight
    // into the failure message.
    ASSERT_EQ(MakeCorpusSpool(run.SpoolDir(), *fixture.CorpusArguments), "");
  }
  run.Run();
  // Stands before the first assertion, because a failed ASSERT leaves the function at once and the
  // files would then not be copied.
  run.KeepCopy(fixture.Name);
  ASSERT_FALSE(run.OracleRun.TimedOut);
  // Both 0 and 1 are accepted as endings of the model, and zt is held to the same code further
  // down. Any other code means that the model itself broke, and its error output is shown.
  ASSERT_TRUE(run.OracleRun.ExitCode == 0 || run.OracleRun.ExitCode == 1) << run.OracleRun.Stderr;
  // Without this file from the model there is no packet to compare with, and an empty set of
  // expected files could agree with an empty result.
  ASSERT_TRUE(run.Expected.count("MESSAGES.DAT")) << run.OracleRun.Stderr;

  EXPECT_FALSE(run.Program.TimedOut);
  EXPECT_EQ(run.Program.ExitCode, run.OracleRun.ExitCode) << run.Program.Output;
  EXPECT_EQ(run.ProgramDifferences(), "") << "the built zt";

  EXPECT_EQ(run.InProcess.ExitCode, run.OracleRun.ExitCode) << run.InProcess.Output;
  EXPECT_EQ(run.InProcessDifferences(), "") << "zt in process, with the fixed clock";
}

// The fixture name becomes the last part of the test name, so a single spool can be chosen with a
// filter such as Spools/OracleAgrees.PacketFilesByteForByte/BlockSizes.
INSTANTIATE_TEST_SUITE_P(Spools, OracleAgrees, testing::ValuesIn(Fixtures()),
                         [](const testing::TestParamInfo<SpoolFixture>& info) { return info.param.Name; });

// Checks the model against its own worked examples. The comparisons above show only that zt and
// the model agree, so a mistake made in both would pass them; this test gives the model a footing
// of its own.
TEST(OracleModel, WorkedExamplesOfTheConversions) {
  if (!PythonAvailable()) GTEST_SKIP() << "python3 is not available to run tests/oracle/qwk_oracle.py";
  ScratchDir here;
  // The shell looks python3 up on the PATH. The word after the command text becomes $0, so "$@"
  // holds only the script and its option, and no path needs quoting. Because of exec the exit code
  // is that of Python itself.
  ProgramResult r = RunProgram("/bin/sh",
                               {"-c", "exec python3 \"$@\"", "python3",
                                std::string(ZT_SOURCE_DIR) + "/tests/oracle/qwk_oracle.py", "--self-check"},
                               here.Path);
  EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
}

}  // namespace
