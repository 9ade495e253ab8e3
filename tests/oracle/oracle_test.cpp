// zt against the independent model of its packet files, on small spools
// that go for the corners of the line reader, the header phase, the body
// rules, names, dates, newsgroups, the conference table and the index.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/oracle_harness.h"

namespace {

struct SpoolFixture {
  const char* Name;
  std::vector<std::pair<std::string, std::string>> Files;  // spool file name, bytes
  std::string List;                                      // conference list; none when empty
  std::string User = "Jane Reader";
};

std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

std::string Article(const std::string& headers, const std::string& body) {
  return "From poster@example.org Sat Jan  2 10:00:00 1993\n" + headers + "\n" + body;
}

// Byte 26, carriage returns, long physical lines, lines without LF, file
// order, hidden files.
SpoolFixture LineReader() {
  return {"LineReader",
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
           {"B1", Article("From: upper@example.org\nDate: 1 Jan 93 09:00\nSubject: upper case name first\n",
                          "b1 body\n")},
           {".hidden", Article("From: hidden@example.org\nDate: 1 Jan 93\n", "hidden body\n")},
           {"sub/inner", Article("From: inner@example.org\nDate: 1 Jan 93\n", "inner body\n")}},
          ""};
}

// The header phase and the body rules: From: without "@", Lines:, separator
// lines, keyword case, folded headers, repeated headers.
SpoolFixture HeaderAndBody() {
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
      "From: long@example.org (" + Repeat('L', 260) + ")\nSubject: " + Repeat('S', 250) + "\nMessage-ID: <" +
      Repeat('M', 250) + ">\nReferences: " + Repeat('R', 300) + "\nDate: 13 Jan 93 " + Repeat('9', 240) +
      "\nReply-To: " + Repeat('P', 250) + "\nTo: " + Repeat('T', 260) + "\n\nbody of long\nFrom x 9!\n"
      "From: last@example.org\nDate: 14 Jan 93\n\n";
  return {"HeaderAndBody", {{"mbox", mbox}}, ""};
}

// DisplayName and ConvertDate on many shapes of From:, To: and Date:.
SpoolFixture NamesAndDates() {
  const std::vector<std::string> froms = {
      "jane@example.org (Jane Poster)", "\"Jane Poster\" <jane@example.org>", "jane@example.org",
      "Jane (JP) Poster <jane@example.org>", "jane@example.org (Jane) x", "a@b ()", "a@b (", "  jane@example.org  ",
      "Someone With A Very Long Display Name Indeed <x@y>", "<jane@example.org>", "x@y\t(Tab Name)",
      "\xe9l\xe8ve@example.org (\xc9l\xe8ve \x80)"};
  const std::vector<std::string> tos = {"",          "Jane Reader",     "jane reader <j@x>", "x@y (Jane Reeder)",
                                        "x@y ()",    "ALL",             "Jean Rider",        "  \t ",
                                        " Jane Reader", "J. Reader <x@y>", "jane@reader"};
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
                                          "Fri, 4 Apr 93 10:11" + Repeat(' ', 200) + "x",
                                          "4 SEPOCT 93 10:00",
                                          "4 NF 93 10:00",
                                          "12345678901 Apr 93 1234567890123456789012345678901234"};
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

// The newsgroup choice against the list, conference numbers, the cancel
// rule and the personal index.
SpoolFixture Newsgroups() {
  std::string seventy = "comp.seventy." + Repeat('x', 57);
  std::string list = "comp.b\r\n  comp.listed \t\r\n\r\ncomp.b\rComp.Case\n" + seventy + "\n \t \nelectronic.mail\n";
  std::vector<std::string> groups = {
      "Newsgroups: comp.a, comp.b",       "Newsgroups: comp.a,comp.c",     "Newsgroups: ,comp.b",
      "Newsgroups: ,comp.x",              "Newsgroups:",                   "Newsgroups: comp.z, comp.a",
      "Newsgroups:   comp.case  ",        "Newsgroups: comp.b , comp.listed", "Newsgroups: \tcomp.listed\t,junk",
      "Newsgroups: " + seventy + "yyy",   "Newsgroups: " + Repeat('n', 250) + "," + "comp.b",
      "Newsgroups: " + Repeat('w', 250),  "Newsgroups: electronic.mail",   "Newsgroups: a,electronic.mail",
      "Newsgroups: comp.five",            "Newsgroups: comp.seven",        "Newsgroups: comp.five",
      "Newsgroups: comp.q,,, comp.listed", "Newsgroups:comp.nospace",      "Newsgroups: comp.listed ,",
      "Newsgroups: x, y, comp.b\t"};
  std::vector<std::pair<std::string, std::string>> others = {
      {"cmsg cancel <abc@x>", ""},           {"CMSG CANCEL <abc@x>", ""},
      {"cmsg cancel <abc@x>", "Jane Reader"}, {"Re: cmsg cancel <x>", ""},
      {"A long subject, then cmsg cancel <late@x>", ""}, {"cmsg cancel abc", "Jane Reeder"},
      {"Re: hello", "Jane Reader <jane@example.org>"}, {"cmsg cancel <", "x@y (Jon Rieder)"}};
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
    int group = i == 510 ? 5 : i;
    mbox += Article("From: many@example.org\nDate: 3 Mar 93 10:00\nNewsgroups: group." + std::to_string(group) +
                        "\nSubject: number " + std::to_string(i) + "\n",
                    "body\n");
  }
  return {"ManyConferences", {{"many", mbox}}, "group.3\ngroup.2\n"};
}

// No message at all: the index builder stops with "Unexpected end of ".
SpoolFixture NoMessage() {
  return {"NoMessage", {{"empty", ""}, {"headonly", "From: a@b\nDate: 1 Jan 93\n\n"}}, ""};
}

std::vector<SpoolFixture> Fixtures() {
  std::vector<SpoolFixture> all = {LineReader(), HeaderAndBody(), NamesAndDates(), Newsgroups(), ManyConferences(),
                                   NoMessage()};
  SpoolFixture sounds = NamesAndDates();
  sounds.Name = "NamesAndDatesUserAll";
  sounds.User = "Al";
  all.push_back(sounds);
  return all;
}

void PrintTo(const SpoolFixture& fixture, std::ostream* out) { *out << fixture.Name; }

class OracleAgrees : public testing::TestWithParam<SpoolFixture> {};

TEST_P(OracleAgrees, PacketFilesByteForByte) {
  if (!PythonAvailable()) GTEST_SKIP() << "python3 is not available to run tests/oracle/qwk_oracle.py";
  const SpoolFixture& fixture = GetParam();
  OracleHarness run;
  run.UserName = fixture.User;
  if (!fixture.List.empty()) run.SetList(fixture.List);
  for (const auto& [name, bytes] : fixture.Files) run.AddSpoolFile(name, bytes);
  run.Run();
  run.KeepCopy(fixture.Name);
  ASSERT_FALSE(run.OracleRun.TimedOut);
  ASSERT_TRUE(run.OracleRun.ExitCode == 0 || run.OracleRun.ExitCode == 1) << run.OracleRun.Stderr;
  EXPECT_FALSE(run.ZtRun.TimedOut);
  EXPECT_EQ(run.ZtRun.ExitCode, run.OracleRun.ExitCode) << run.ZtRun.Stdout << run.ZtRun.Stderr;
  EXPECT_EQ(run.Differences(), "");
}

INSTANTIATE_TEST_SUITE_P(Spools, OracleAgrees, testing::ValuesIn(Fixtures()),
                         [](const testing::TestParamInfo<SpoolFixture>& info) { return info.param.Name; });

TEST(OracleModel, WorkedExamplesOfTheConversions) {
  if (!PythonAvailable()) GTEST_SKIP() << "python3 is not available to run tests/oracle/qwk_oracle.py";
  ScratchDir here;
  ProgramResult r = RunProgram("/bin/sh",
                               {"-c", "exec python3 \"$@\"", "python3",
                                std::string(ZT_SOURCE_DIR) + "/tests/oracle/qwk_oracle.py", "--self-check"},
                               here.Path);
  EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
}

}  // namespace
