// "/OUT" runs that convert: each kind of reply, where the packets are
// found, the conference numbers, the screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "console/screen.h"
#include "console/console_text.h"
#include "os/clock.h"
#include "terminal/keyboard.h"
#include "support/stepping_clock.h"
#include "os/dos_file.h"
#include "support/reply_fixture.h"
#include "support/strict_message.h"
#include "support/run_fixture.h"

namespace {

struct ConvertCase {
  const char* Name;
  ReplyMessage Reply;
  bool Mail;
  // Expected header values; "" means the header must be absent.
  std::map<std::string, std::string> Headers;
  std::string Body;
  // The digest of the Message-ID and the file name as an earlier version
  // made it: a reply must keep both, or a reader's thread and a news
  // server's history lose it ("": not pinned).
  std::string Digest = "";
};

TEST(ConvertReplies, EachKindOfReplyBecomesItsArticleOrMail) {
  UtcZone utc;
  ReplyMessage lf_body = Reply(' ', 1, "ALL", "Line ends", 0, {});
  lf_body.RawBody = std::string("one\ntwo\r\nthree\xE3\xE3\xE3", 18);
  std::vector<std::string> long_lines;
  std::string long_body;
  for (int i = 0; i < 40; ++i) {
    long_lines.push_back("Line " + std::to_string(i) + " of a reply that fills blocks.");
    long_body += long_lines.back() + "\n";
  }
  const ConvertCase cases[] = {
      {"public reply to an original: its groups, one Re:, its thread",
       Reply(' ', 2, "ALL", "Space FAQ 12/15 - Controv", 5, {"I agree.", "", " ", "--- MultiMail/Linux v0.52"}),
       false,
       {{"Newsgroups", "sci.space,sci.answers"},
        {"Subject", "Re: Space FAQ 12/15 - Controversial Questions"},
        {"References", "<a@x.example> <b@y.example> <faq12@space.example>"},
        {"To", ""},
        {"In-Reply-To", ""},
        {"MIME-Version", ""}},
       "I agree.\n\n \n--- MultiMail/Linux v0.52\n"},
      {"public reply without original: the conference's group",
       Reply(' ', 1, "ALL", "New thread", 0, {"Hi."}), false,
       {{"Newsgroups", "comp.misc"}, {"Subject", "New thread"}, {"References", ""}}, "Hi.\n",
       "00bf5d1c5fef9347cc83bb80924d587f85fc90e0b2ceeb884a80203f0e621631"},
      {"blanks and empty names leave the original's Newsgroups line",
       Reply(' ', 1, "ALL", "Spaced", 11, {"x"}), false,
       {{"Newsgroups", "comp.misc,sci.space"}, {"Subject", "Re: Spaced"}, {"References", ""}}, "x\n"},
      {"a subject of the user's own stays as written", Reply(' ', 2, "ALL", "My own view", 5, {"x"}), false,
       {{"Subject", "My own view"}, {"References", "<a@x.example> <b@y.example> <faq12@space.example>"}}, "x\n"},
      {"an original with Re: gives no second one", Reply(' ', 2, "ALL", "Re: Orbits and more", 6, {"x"}), false,
       {{"Subject", "Re: Orbits and more"}, {"Newsgroups", "sci.space"}}, "x\n"},
      {"a higher number confirmed by its original's subject",
       Reply(' ', 3, "ALL", "Re: Brand new group topi", 9, {"x"}), false,
       {{"Newsgroups", "alt.new"}, {"Subject", "Re: Brand new group topic"}}, "x\n"},
      {"private reply in a news conference: mail to the Reply-To", Reply('*', 1, "BOB", "Hello", 7, {"Private."}),
       true,
       {{"To", "bob-replies@example.com"},
        {"Subject", "Re: Hello"},
        {"In-Reply-To", "<hello@example.com>"},
        {"References", "<hello@example.com>"},
        {"Newsgroups", ""}},
       "Private.\n",
       "8d985ab9a92d36148a6efeb22dbd13cc66fdcab27ee10856fd4d4be772bb7da1"},
      {"a private reply of many blocks", Reply('*', 1, "BOB", "Hello", 7, long_lines), true,
       {{"To", "bob-replies@example.com"}}, long_body,
       "2acbeb5f7c6b0e2e41487be2b6195d503cadaa37df75b96217a3bc158612fdab"},
      {"private and read status is private too", Reply('+', 1, "BOB", "Hello", 7, {"x"}), true,
       {{"To", "bob-replies@example.com"}}, "x\n"},
      {"mail conference, address in the To field", Reply(' ', 0, "dave@example.com", "Hi", 0, {"x"}), true,
       {{"To", "dave@example.com"}, {"Subject", "Hi"}, {"In-Reply-To", ""}, {"References", ""}}, "x\n"},
      {"mail answering personal mail: its From", Reply(' ', 0, "CAROL", "Lunch?", 2, {"Yes."}), true,
       {{"To", "carol@example.net"}, {"Subject", "Re: Lunch?"}, {"In-Reply-To", "<lunch@example.net>"}}, "Yes.\n"},
      {"leading To: and Subject: lines replace the fields",
       Reply(' ', 0, "ALL", "A subject far longer than", 0,
             {"To: Erin Long <erin.long@example.com>", "Subject: A subject far longer than twenty-five characters",
              "", "Text."}),
       true,
       {{"To", "Erin Long <erin.long@example.com>"},
        {"Subject", "A subject far longer than twenty-five characters"}},
       "Text.\n"},
      {"a leading From: line leaves the body and changes no header",
       Reply(' ', 1, "ALL", "Signed", 0, {"From: Someone Else", "Text."}), false,
       {{"From", "Jane Reader <jane@example.org>"}}, "Text.\n"},
      {"UTF-8 body: MIME headers, bytes kept", Reply(' ', 1, "ALL", "Umlauts", 0, {"Gr\xC3\xBC\xC3\x9F" "e"}),
       false,
       {{"MIME-Version", "1.0"},
        {"Content-Type", "text/plain; charset=UTF-8"},
        {"Content-Transfer-Encoding", "8bit"}},
       "Gr\xC3\xBC\xC3\x9F" "e\n"},
      {"code page 437 body becomes UTF-8", Reply(' ', 1, "ALL", "Coffee", 0, {"caf\x82 au lait"}), false,
       {{"MIME-Version", "1.0"}, {"Content-Type", "text/plain; charset=UTF-8"}}, "caf\xC3\xA9 au lait\n",
       "974929e06950a0a34db5fc04f5ed86e2b19f3719e3818249dac8d080beb805d6"},
      {"code page 437 subject becomes an encoded word", Reply(' ', 1, "ALL", "Caf\x82", 0, {"x"}), false,
       {{"Subject", "=?UTF-8?B?Q2Fmw6k=?="}, {"MIME-Version", ""}}, "x\n"},
      {"a UTF-8 subject split by the field's width loses the split character",
       Reply(' ', 1, "ALL", "Gr\xC3\xBC\xC3\x9F" "e aus M\xC3\xBCnchen, li\xC3\xA9", 0, {"x"}), false,
       {{"Subject", "=?UTF-8?B?R3LDvMOfZSBhdXMgTcO8bmNoZW4sIGxp?="}}, "x\n"},
      {"LF and CR LF end lines too; trailing empty lines go", lf_body, false, {{"Subject", "Line ends"}},
       "one\ntwo\nthree\n"},
      {"a new thread past the list, in a packet older than the replies",
       Reply(' ', 3, "ALL", "Brand new group topic", 0, {"x"}), false,
       {{"Newsgroups", "alt.new"}, {"Subject", "Brand new group topic"}}, "x\n"},
  };
  for (const ConvertCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ReplySetup setup;
    setup.WritePacket(PacketConferences, Originals);
    setup.WriteReplies({c.Reply});
    InProcessResult r = setup.Run();
    ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
    std::string dir = c.Mail ? "mail" : "news";
    std::vector<std::string> files = setup.Files(dir);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(setup.Files(c.Mail ? "news" : "mail").empty());
    std::string digest = files[0].substr(0, files[0].find('.'));
    EXPECT_EQ(files[0], digest + (c.Mail ? ".mail" : ".art"));
    EXPECT_EQ(digest.size(), 64u);
    if (!c.Digest.empty()) {
      EXPECT_EQ(digest, c.Digest);
    }
    Parsed p = Parse(setup.OnlyFile(dir));
    EXPECT_EQ(p.Headers["Message-ID"], "<" + digest + "@example.org>");
    EXPECT_EQ(p.Headers["Date"], "Mon, 5 Apr 1993 13:45:00 +0000");
    if (!c.Headers.count("From")) {
      EXPECT_EQ(p.Headers["From"], "Jane Reader <jane@example.org>");
    }
    EXPECT_EQ(p.Headers["Organization"], "Example News Hub");
    EXPECT_EQ(p.Headers["User-Agent"], "ZT/1.01");
    for (const auto& [name, value] : c.Headers) {
      if (value.empty()) EXPECT_EQ(p.Headers.count(name), 0u) << name;
      else EXPECT_EQ(p.Headers[name], value) << name;
    }
    EXPECT_EQ(p.Body, c.Body);
    EXPECT_FALSE(PathExists(setup.RepPath())) << "the reply packet is removed";
    EXPECT_TRUE(PathExists(setup.Dir / "qwk/HOMEBBS.QWK")) << "the packet stays";
  }
}

std::string Repeated(const std::string& part, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += part;
  return all;
}

// Text that mail and news parsers must read back as it was written: long
// lists folded whole, long lines encoded, every byte of a header ASCII or
// UTF-8 and every line within 998 bytes (strict_mail.py checks both).
TEST(ConvertReplies, WhatAStrictParserReadsBack) {
  if (std::string missing = StrictCheckerMissing(); !missing.empty()) GTEST_SKIP() << missing;
  UtcZone utc;
  std::string forty;
  for (int i = 1; i <= 40; ++i) forty += (i > 1 ? ", " : "") + ("reader" + std::to_string(i) + "@lists.example.com");
  std::string long_utf8 = "x" + Repeated("\xC3\xBC", 600);
  std::string long_line = Repeated("Gr\xC3\xBC\xC3\x9F" "e ", 250);
  struct Case {
    const char* Name;
    ReplyMessage Reply;
    std::string Header, Value;  // the header looked at and its decoded value
    std::string Body;
  } cases[] = {
      {"forty addresses on a To: line: all of them, folded", Reply(' ', 0, "ALL", "Hi all", 0, {"To: " + forty, "x"}),
       "To", forty, "x\n"},
      {"a list without blanks folds at its commas",
       Reply(' ', 0, "ALL", "Hi all", 0, {"To: a@x.example.com,b@y.example.com," + Repeated("c", 900) + "@z.example",
                                          "x"}),
       "To", "a@x.example.com, b@y.example.com, " + Repeated("c", 900) + "@z.example", "x\n"},
      {"a long UTF-8 subject is cut between characters",
       Reply(' ', 1, "ALL", "Long", 0, {"Subject: " + long_utf8, "x"}), "Subject",
       long_utf8.substr(0, 899), "x\n"},
      {"an 8-bit To field is no address: the original's Reply-To",
       Reply('*', 1, "J\x81RG@EXAMPLE.COM", "Hello", 7, {"x"}), "To", "bob-replies@example.com", "x\n"},
      {"one code page 437 line among UTF-8 lines", Reply(' ', 1, "ALL", "Mixed", 0, {"Gr\xC3\xBC\xC3\x9F" "e", "caf\x82"}),
       "Content-Transfer-Encoding", "8bit", "Gr\xC3\xBC\xC3\x9F" "e\ncaf\xC3\xA9\n"},
      {"a line past 998 bytes goes quoted-printable", Reply(' ', 1, "ALL", "Long line", 0, {long_line, "end"}),
       "Content-Transfer-Encoding", "quoted-printable", long_line + "\nend\n"},
      {"an ASCII line past 998 bytes too", Reply(' ', 1, "ALL", "Long line", 0, {Repeated("= ", 600) + " "}),
       "Content-Type", "text/plain; charset=\"us-ascii\"", Repeated("= ", 600) + " \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ReplySetup setup;
    setup.WritePacket(PacketConferences, Originals);
    setup.WriteReplies({c.Reply});
    InProcessResult r = setup.Run();
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
    std::string dir = c.Reply.Conference == 0 || c.Reply.Status != ' ' ? "mail" : "news";
    std::vector<std::string> files = setup.Files(dir);
    EXPECT_EQ(files.size(), 1u);
    if (files.size() != 1) continue;
    std::string path = setup.Dir / (dir + "/" + files[0]);
    StrictMessage m = ReadMessageStrictly(path);
    EXPECT_EQ(m.Error, "") << ReadFileBytes(path);
    if (!m.Error.empty()) continue;
    EXPECT_EQ(m.Header(c.Header), c.Value);
    EXPECT_EQ(m.Body, c.Body);
  }
}

// The lines of the OUT file are, in order, the address, the news directory, the mail directory and
// the organization. A lone CR must end a line as well, or the whole file would read as one
// address.
TEST(ConvertReplies, SettingsLinesMayEndWithLfCrLfOrCrAndDirectoriesGetTheirSlash) {
  for (const char* end : {"\n", "\r\n", "\r"}) {
    SCOPED_TRACE(testing::PrintToString(end));
    ReplySetup setup;
    std::string e = end;
    // The blanks around the address must be trimmed, and both directories are given without their
    // final slash. The / operator binds tighter than +, so each path is joined before the line end
    // is added.
    WriteFileBytes(setup.Dir / "HOMEBBS.OUT",
                   " jane@example.org " + e + setup.Dir / "news" + e + setup.Dir / "mail" + e + "Org" + e);
    // One article and one mail, so both directory lines have to be read correctly for the test to
    // pass.
    setup.WriteReplies({Reply(' ', 1, "ALL", "x", 0, {"x"}), Reply(' ', 0, "bob@example.com", "y", 0, {"y"})});
    InProcessResult r = setup.Run();
    ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_EQ(setup.Files("news").size(), 1u);
    EXPECT_EQ(setup.Files("mail").size(), 1u);
    EXPECT_NE(setup.OnlyFile("news").find("From: Jane Reader <jane@example.org>\n"), std::string::npos);
    EXPECT_NE(setup.OnlyFile("news").find("Organization: Org\n"), std::string::npos);
  }
}

// File names must depend on the reply alone and not on the time of the run. Converting again after
// an interruption then replaces files instead of adding second copies under new names.
TEST(ConvertReplies, TheSameReplyPacketTwiceGivesTheSameFiles) {
  ReplySetup setup;
  setup.WritePacket(PacketConferences, Originals);
  std::vector<ReplyMessage> replies = {Reply(' ', 2, "ALL", "Space FAQ 12/15 - Controv", 5, {"One."}),
                                       Reply(' ', 1, "ALL", "Two", 0, {"Two."}),
                                       Reply('*', 1, "BOB", "Hello", 7, {"Three."})};
  setup.WriteReplies(replies);
  // The bytes are kept because the first run removes the packet; they are written back unchanged
  // before the second.
  std::string rep = ReadFileBytes(setup.RepPath());
  ASSERT_EQ(setup.Run().ExitCode, 0);
  std::vector<std::string> news = setup.Files("news"), mail = setup.Files("mail");
  std::vector<std::string> first;
  for (const std::string& f : news) first.push_back(ReadFileBytes(setup.Dir / ("news/" + f)));
  ASSERT_EQ(news.size(), 2u);
  ASSERT_EQ(mail.size(), 1u);
  WriteFileBytes(setup.RepPath(), rep);
  InProcessResult again = setup.Run();
  ASSERT_EQ(again.ExitCode, 0);
  EXPECT_EQ(setup.Files("news"), news);
  EXPECT_EQ(setup.Files("mail"), mail);
  for (std::size_t i = 0; i < news.size(); ++i) EXPECT_EQ(ReadFileBytes(setup.Dir / ("news/" + news[i])), first[i]);
  // The second run counts all three replies although their files were already there.
  EXPECT_EQ(again.Stdout, "Replies Processed: 3; 2 articles to " + setup.Dir / "news/, 1 mail to " +
                              setup.Dir / "mail/\n");
}

// The first two replies differ only in their text, the third from the first only in its time,
// 13:46. Three files show that both go into the name; otherwise one reply would overwrite another.
TEST(ConvertReplies, RepliesThatDifferGetFilesOfTheirOwn) {
  ReplySetup setup;
  ReplyMessage a = Reply(' ', 1, "ALL", "Same", 0, {"Text."});
  ReplyMessage b = a;
  b.Lines = {"Other text."};
  ReplyMessage c = a;
  c.Time = "13:46";
  setup.WriteReplies({a, b, c});
  ASSERT_EQ(setup.Run().ExitCode, 0);
  EXPECT_EQ(setup.Files("news").size(), 3u);
}

TEST(ConvertReplies, WhereTheReplyPacketIsFound) {
  struct Case {
    const char* Name;
    std::string File;    // under qwk/
    std::string Member;  // "" for a plain message file
  } cases[] = {
      {"the usual name", "HOMEBBS.REP", "HOMEBBS.MSG"},
      {"lower case, as MultiMail writes it", "homebbs.rep", "HOMEBBS.MSG"},
      {"a member in lower case", "HOMEBBS.REP", "homebbs.msg"},
      {"a plain message file", "HOMEBBS.MSG", ""},
      {"a plain message file in lower case", "homebbs.msg", ""},
  };
  // The path as written is the one that must be gone afterwards, so the run has to remove the file
  // it found, in the case it found it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ReplySetup setup;
    std::string msg = BuildReplyMessages("HOMEBBS", {Reply(' ', 1, "ALL", "x", 0, {"x"})});
    std::string path = setup.Dir / ("qwk/" + c.File);
    if (c.Member.empty()) {
      WriteFileBytes(path, msg);
    } else {
      // OTHER.TXT comes first in the archive, so taking the first member instead of looking for
      // the message file's name would fail.
      ASSERT_EQ(ZipReplyPacket(path, {{"OTHER.TXT", "not this"}, {c.Member, msg}}), "");
    }
    InProcessResult r = setup.Run();
    ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_EQ(setup.Files("news").size(), 1u);
    EXPECT_FALSE(PathExists(path)) << "the reply packet is removed";
  }
}

// Conference numbers are positions in the list, starting at 1, with 0 for mail: 2 gives sci.space,
// while 3 lies beyond the two names and is refused.
TEST(ConvertReplies, WithoutThePacketTheListNamesTheConferences) {
  ReplySetup setup;
  setup.WriteReplies({Reply(' ', 2, "ALL", "Listed", 0, {"x"}), Reply(' ', 0, "bob@example.com", "Mail", 0, {"y"})});
  InProcessResult r = setup.Run();
  ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
  EXPECT_NE(setup.OnlyFile("news").find("\nNewsgroups: sci.space\n"), std::string::npos);
  EXPECT_EQ(setup.Files("mail").size(), 1u);

  ReplySetup unlisted;
  unlisted.WriteReplies({Reply(' ', 3, "ALL", "Beyond the list", 0, {"x"})});
  InProcessResult refused = unlisted.Run();
  EXPECT_EQ(refused.ExitCode, 1);
  EXPECT_EQ(refused.Stderr, "Reply 1: Conference 3 is not in the packet: Beyond the list\n");
}

// A number is trusted when list and packet agree on it, or when the original the reply names
// confirms it. Here 2 is sci.space in the packet and rec.new in the list, so a reply without an
// original is refused.
TEST(ConvertReplies, AListThatChangedSinceThePacketMakesItsNumbersUnstable) {
  // The packet was made with sci.space as 2; the list now has rec.new there.
  ReplySetup setup({"comp.misc", "rec.new"});
  setup.WritePacket(PacketConferences, Originals);
  setup.WriteReplies({Reply(' ', 2, "ALL", "Not about space", 0, {"x"})});
  InProcessResult r = setup.Run();
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Stderr, "Reply 1: Packet has changed since this reply was written: Not about space\n");

  // The same conference number now passes, because original 5 has a matching subject. The groups
  // come from that original and not from the changed list.
  setup.WriteReplies({Reply(' ', 2, "ALL", "Space FAQ 12/15 - Controv", 5, {"x"})});
  InProcessResult confirmed = setup.Run();
  EXPECT_EQ(confirmed.ExitCode, 0) << confirmed.Stderr;
  EXPECT_NE(setup.OnlyFile("news").find("\nNewsgroups: sci.space,sci.answers\n"), std::string::npos);
}

TEST(ConvertReplies, RepliesComeFirstWhenBothDirectionsAreGiven) {
  ReplySetup setup;
  setup.WritePacket(PacketConferences, Originals);
  setup.WriteReplies({Reply(' ', 2, "ALL", "Space FAQ 12/15 - Controv", 5, {"x"})});
  InProcessResult r = setup.Run("/in/out");
  ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
  std::size_t replies = r.Stdout.find("Replies Processed: 1;");
  std::size_t packet = r.Stdout.find("Exec: ");
  // Both texts must be found before their positions are compared: npos is the largest size_t, so a
  // missing "Exec: " would otherwise satisfy the comparison.
  ASSERT_NE(replies, std::string::npos) << r.Stdout;
  ASSERT_NE(packet, std::string::npos) << r.Stdout;
  EXPECT_LT(replies, packet);
  EXPECT_NE(setup.OnlyFile("news").find("References: <a@x.example> <b@y.example> <faq12@space.example>\n"),
            std::string::npos)
      << "the original came from the packet the reader had, before it was replaced";
}

TEST(ConvertReplies, SummaryOnRow23InTheProgressLineAttributes) {
  ReplySetup setup;
  setup.WriteReplies({Reply(' ', 1, "ALL", "x", 0, {"x"})});
  ASSERT_EQ(setup.Run().ExitCode, 0);
  std::string text = " Replies Processed: 1; 1 article to " + setup.Dir / "news/, 0 mails to " + setup.Dir / "mail/";
  text.resize(78, ' ');
  EXPECT_EQ(ScreenChars(2, 23, 78), text.substr(0, 78));
  for (int column = 2; column <= 79; ++column) EXPECT_EQ(Screen.Cells[(column - 1) + 80 * 22].Attr, 0x5F);
}

}  // namespace

namespace {

// No replies are written, so the box must appear even when there is nothing to convert. With both
// directions given, the heading is the one for making the packet, although replies are handled
// first.
TEST(ConvertReplies, TheNoticeBoxTellsWhatTheDirectionDoes) {
  struct Case {
    const char* Direction;
    std::string Heading;
  } cases[] = {{"/out", "How the replies are converted"}, {"/in/out", "How the packet is made"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Direction);
    ReplySetup setup;
    setup.Run(c.Direction);
    std::string heading = ScreenChars(2, 15, 78);
    EXPECT_NE(heading.find(c.Heading), std::string::npos) << heading;
    // Column 2 stays blank as a margin on all six rows, and columns 3 to 79 must hold some text on
    // each.
    for (int row = 16; row <= 21; ++row) {
      EXPECT_EQ(ScreenChars(2, row, 1), " ");
      EXPECT_NE(ScreenChars(3, row, 77), std::string(77, ' ')) << row;
    }
  }
}

}  // namespace

namespace {

// The fields run from year down to second, so this is 22 December 2026, 08:18:30, the time
// expected in the Date header below.
LocalTime FixedNow() { return {2026, 12, 22, 8, 18, 30, 0}; }

TEST(ConvertReplies, AReplyWithoutAValidDateGetsTheTimeOfTheRun) {
  UtcZone utc;
  // Three ways to be invalid: a month 13, a blank field, and a well-formed date that does not
  // exist, 30 February.
  for (const char* date : {"13-45-99", "        ", "02-30-26"}) {
    SCOPED_TRACE(date);
    ReplySetup setup;
    ReplyMessage r = Reply(' ', 1, "ALL", "Undated", 0, {"x"});
    r.Date = date;
    setup.WriteReplies({r});
    Clock.Now = FixedNow;
    InProcessResult run = setup.Run();
    // The system clock returns before the assertions, since a failing ASSERT leaves the test at
    // once and would hand the fixed time to the tests after it.
    UseSystemClock();
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_EQ(Parse(setup.OnlyFile("news")).Headers["Date"], "Tue, 22 Dec 2026 08:18:30 +0000");
  }
}

}  // namespace
