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
#include "dos/clock.h"
#include "dos/keyboard.h"
#include "support/stepping_clock.h"
#include "dos/dos_file.h"
#include "support/reply_fixture.h"
#include "support/run_fixture.h"

namespace {

// Dates of the articles come out in UTC whatever the machine's zone.
struct UtcZone {
  std::string Saved;
  bool Had = false;
  UtcZone() {
    if (const char* tz = std::getenv("TZ")) Saved = tz, Had = true;
    setenv("TZ", "UTC0", 1);
    tzset();
  }
  ~UtcZone() {
    if (Had) setenv("TZ", Saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
};

// The conference list holds comp.misc (1) and sci.space (2); the packet
// added alt.new (3) after them.
const std::vector<std::string> PacketConferences = {"comp.misc", "sci.space", "alt.new"};

const std::vector<QwkOriginal> Originals = {
    {5, 2, "Space FAQ 12/15 - Controv",
     {"Date: Mon, 5 Apr 1993 13:45:00 GMT", "Newsgroups: sci.space,sci.answers",
      "From: faq@space.example (FAQ Keeper)", "Subject: Space FAQ 12/15 - Controversial Questions",
      "Message-ID: <faq12@space.example>", "References: <a@x.example> <b@y.example>"},
     {"The FAQ text."}},
    {6, 2, "Re: Orbits and more",
     {"From: pat@orbit.example", "Subject: Re: Orbits and more", "Message-ID: <orbits@orbit.example>"},
     {"Text."}},
    {7, 1, "Hello",
     {"From: bob@example.com (Bob)", "Newsgroups: comp.misc", "Subject: Hello",
      "Reply-To: bob-replies@example.com", "Message-ID: <hello@example.com>"},
     {"Hello all."}},
    {9, 3, "Brand new group topic",
     {"From: new@new.example", "Newsgroups: alt.new", "Subject: Brand new group topic",
      "Message-ID: <new@new.example>"},
     {"First."}},
    {2, 0, "Lunch?", {"From: carol@example.net", "Subject: Lunch?", "Message-ID: <lunch@example.net>"}, {"Noon?"}},
    {11, 1, "Spaced", {"Newsgroups: comp.misc , ,sci.space ", "Subject: Spaced"}, {"x"}},
};

ReplyMessage Reply(char status, int conference, const std::string& to, const std::string& subject, long reference,
                   const std::vector<std::string>& lines) {
  ReplyMessage r;
  r.Status = status;
  r.Conference = conference;
  r.To = to;
  r.Subject = subject;
  r.Reference = reference;
  r.Lines = lines;
  return r;
}

// The header lines of a converted file (continuation lines joined) and its body.
struct Parsed {
  std::map<std::string, std::string> Headers;
  std::string Body;
};

Parsed Parse(const std::string& text) {
  Parsed p;
  std::size_t end = text.find("\n\n");
  std::string head = text.substr(0, end == std::string::npos ? text.size() : end + 1);
  p.Body = end == std::string::npos ? "" : text.substr(end + 2);
  std::string last;
  std::size_t at = 0;
  while (at < head.size()) {
    std::size_t nl = head.find('\n', at);
    std::string line = head.substr(at, nl - at);
    at = nl + 1;
    if (!line.empty() && line[0] == ' ') {
      p.Headers[last] += line;
      continue;
    }
    std::size_t colon = line.find(": ");
    last = line.substr(0, colon);
    p.Headers[last] = line.substr(colon + 2);
  }
  return p;
}

struct ConvertCase {
  const char* Name;
  ReplyMessage Reply;
  bool Mail;
  // Expected header values; "" means the header must be absent.
  std::map<std::string, std::string> Headers;
  std::string Body;
};

TEST(ConvertReplies, EachKindOfReplyBecomesItsArticleOrMail) {
  UtcZone utc;
  ReplyMessage lf_body = Reply(' ', 1, "ALL", "Line ends", 0, {});
  lf_body.RawBody = std::string("one\ntwo\r\nthree\xE3\xE3\xE3", 18);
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
       {{"Newsgroups", "comp.misc"}, {"Subject", "New thread"}, {"References", ""}}, "Hi.\n"},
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
       "Private.\n"},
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
       {{"MIME-Version", "1.0"}, {"Content-Type", "text/plain; charset=UTF-8"}}, "caf\xC3\xA9 au lait\n"},
      {"code page 437 subject becomes an encoded word", Reply(' ', 1, "ALL", "Caf\x82", 0, {"x"}), false,
       {{"Subject", "=?UTF-8?B?Q2Fmw6k=?="}, {"MIME-Version", ""}}, "x\n"},
      {"a UTF-8 subject split by the field's width loses the split character",
       Reply(' ', 1, "ALL", "Gr\xC3\xBC\xC3\x9F" "e aus M\xC3\xBCnchen, li\xC3\xA9", 0, {"x"}), false,
       {{"Subject", "=?UTF-8?B?R3LDvMOfZSBhdXMgTcO8bmNoZW4sIGxp?="}}, "x\n"},
      {"LF and CR LF end lines too; trailing empty lines go", lf_body, false, {{"Subject", "Line ends"}},
       "one\ntwo\nthree\n"},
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

}  // namespace

namespace {

struct RefusalCase {
  const char* Name;
  std::vector<ReplyMessage> Replies;
  std::string PacketId;
  std::string Expected;  // the first line on standard error
};

TEST(ConvertReplies, RefusedRepliesWriteNothingAndKeepThePacket) {
  UtcZone utc;
  ReplyMessage good = Reply(' ', 1, "ALL", "Fine", 0, {"ok"});
  ReplyMessage long_count = Reply(' ', 1, "ALL", "Too long", 0, {"x"});
  long_count.BlockCount = 9;
  ReplyMessage zero_count = Reply(' ', 1, "ALL", "No blocks", 0, {"x"});
  zero_count.BlockCount = 0;
  ReplyMessage word_count = Reply(' ', 1, "ALL", "Word count", 0, {"x"});
  word_count.NumberField = "1";
  const RefusalCase cases[] = {
      {"another system's packet", {good}, "OTHERBBS", "Reply packet is for another system: OTHERBBS"},
      {"a block count past the end", {good, long_count}, "HOMEBBS",
       "Reply 2: Reply runs past the end of the packet: Too long"},
      {"a block count of 0", {zero_count}, "HOMEBBS", "Reply 1: Block count is not a number of blocks: No blocks"},
      {"a conference the packet does not hold", {Reply(' ', 7, "ALL", "Where", 0, {"x"}), good}, "HOMEBBS",
       "Reply 1: Conference 7 is not in the packet: Where"},
      {"a higher number whose original has another subject", {Reply(' ', 3, "ALL", "Something else", 9, {"x"})},
       "HOMEBBS", "Reply 1: Packet has changed since this reply was written: Something else"},
      {"a higher number answering no original", {Reply(' ', 3, "ALL", "Brand new group topic", 0, {"x"})},
       "HOMEBBS", "Reply 1: Packet has changed since this reply was written: Brand new group topic"},
      {"a higher number naming an original of another conference",
       {Reply(' ', 3, "ALL", "Space FAQ 12/15 - Controv", 5, {"x"})}, "HOMEBBS",
       "Reply 1: Packet has changed since this reply was written: Space FAQ 12/15 - Controv"},
      {"mail without any address", {good, Reply(' ', 0, "SYSOP", "Help", 0, {"x"})}, "HOMEBBS",
       "Reply 2: No address to send this reply to: Help"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ReplySetup setup;
    setup.WritePacket(PacketConferences, Originals);
    // The member has this system's name whatever identifier it holds.
    ASSERT_EQ(ZipReplyPacket(setup.RepPath(), {{"HOMEBBS.MSG", BuildReplyMessages(c.PacketId, c.Replies)}}), "");
    std::string rep = ReadFileBytes(setup.RepPath());
    InProcessResult r = setup.Run();
    EXPECT_TRUE(r.Ended);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Stderr.substr(0, r.Stderr.find('\n')), c.Expected) << r.Stderr;
    EXPECT_TRUE(setup.Files("news").empty());
    EXPECT_TRUE(setup.Files("mail").empty());
    EXPECT_EQ(ReadFileBytes(setup.RepPath()), rep) << "the reply packet stays as it was";
  }
}

TEST(ConvertReplies, EveryBadReplyIsNamed) {
  ReplySetup setup;
  setup.WritePacket(PacketConferences, Originals);
  std::vector<ReplyMessage> replies;
  for (int i = 1; i <= 8; ++i) replies.push_back(Reply(' ', 40 + i, "ALL", "Bad " + std::to_string(i), 0, {"x"}));
  replies.insert(replies.begin() + 2, Reply(' ', 1, "ALL", "Good", 0, {"x"}));
  setup.WriteReplies(replies);
  InProcessResult r = setup.Run();
  EXPECT_EQ(r.ExitCode, 1);
  // Every one named in its place, then their count.
  EXPECT_EQ(r.Stderr,
            "Reply 1: Conference 41 is not in the packet: Bad 1\n"
            "Reply 2: Conference 42 is not in the packet: Bad 2\n"
            "Reply 4: Conference 43 is not in the packet: Bad 3\n"
            "Reply 5: Conference 44 is not in the packet: Bad 4\n"
            "Reply 6: Conference 45 is not in the packet: Bad 5\n"
            "Reply 7: Conference 46 is not in the packet: Bad 6\n"
            "Reply 8: Conference 47 is not in the packet: Bad 7\n"
            "Reply 9: Conference 48 is not in the packet: Bad 8\n"
            "8 replies refused; nothing written\n");
  EXPECT_TRUE(setup.Files("news").empty());
}

TEST(ConvertReplies, MailWithoutMailDirectoryIsRefused) {
  ReplySetup setup;
  setup.WriteSettings("jane@example.org", setup.Dir / "news/", "", "");
  setup.WritePacket(PacketConferences, Originals);
  setup.WriteReplies({Reply(' ', 1, "ALL", "Public", 0, {"x"}), Reply('*', 1, "BOB", "Hello", 7, {"x"})});
  InProcessResult r = setup.Run();
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Stderr, "Reply 2: Mail replies need a mail directory (line 3 of the OUT file): Hello\n");
  EXPECT_TRUE(setup.Files("news").empty());
  EXPECT_TRUE(PathExists(setup.RepPath()));
}

TEST(ConvertReplies, SettingsFileIsNeededOnlyWithARepyPacket) {
  struct Case {
    const char* Name;
    bool Packet;
    std::string Settings;  // "-" for no file
    int ExitCode;
    std::string Stderr;
  } cases[] = {
      {"no reply packet, no settings: nothing to do", false, "-", 0, ""},
      {"a reply packet without settings", true, "-", 1, "Unable to open OUT file: @/HOMEBBS.OUT\n"},
      {"settings without an address", true, "\nnews/\nmail/\n", 1, "Unable to open OUT file: @/HOMEBBS.OUT\n"},
      {"an address without @", true, "jane\nnews/\nmail/\n", 1, "Unable to open OUT file: @/HOMEBBS.OUT\n"},
      {"a name with the address", true, "Jane <jane@example.org>\nnews/\nmail/\n", 1,
       "Unable to open OUT file: @/HOMEBBS.OUT\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ReplySetup setup;
    std::remove((setup.Dir / "HOMEBBS.OUT").c_str());
    if (c.Settings != "-") WriteFileBytes(setup.Dir / "HOMEBBS.OUT", c.Settings);
    if (c.Packet) setup.WriteReplies({Reply(' ', 1, "ALL", "x", 0, {"x"})});
    InProcessResult r = setup.Run();
    EXPECT_EQ(r.ExitCode, c.ExitCode);
    std::string expected = c.Stderr;
    if (std::size_t at = expected.find("@/"); at != std::string::npos) expected.replace(at, 1, setup.Dir.Path);
    EXPECT_EQ(r.Stderr, expected);
    if (!c.Packet) {
      EXPECT_EQ(r.Stdout, "No reply packet: " + setup.RepPath() + "\n");
    }
    EXPECT_EQ(PathExists(setup.RepPath()), c.Packet);
  }
}

TEST(ConvertReplies, SettingsLinesMayEndWithLfCrLfOrCrAndDirectoriesGetTheirSlash) {
  for (const char* end : {"\n", "\r\n", "\r"}) {
    SCOPED_TRACE(testing::PrintToString(end));
    ReplySetup setup;
    std::string e = end;
    WriteFileBytes(setup.Dir / "HOMEBBS.OUT",
                   " jane@example.org " + e + setup.Dir / "news" + e + setup.Dir / "mail" + e + "Org" + e);
    setup.WriteReplies({Reply(' ', 1, "ALL", "x", 0, {"x"}), Reply(' ', 0, "bob@example.com", "y", 0, {"y"})});
    InProcessResult r = setup.Run();
    ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_EQ(setup.Files("news").size(), 1u);
    EXPECT_EQ(setup.Files("mail").size(), 1u);
    EXPECT_NE(setup.OnlyFile("news").find("From: Jane Reader <jane@example.org>\n"), std::string::npos);
    EXPECT_NE(setup.OnlyFile("news").find("Organization: Org\n"), std::string::npos);
  }
}

TEST(ConvertReplies, TheSameReplyPacketTwiceGivesTheSameFiles) {
  ReplySetup setup;
  setup.WritePacket(PacketConferences, Originals);
  std::vector<ReplyMessage> replies = {Reply(' ', 2, "ALL", "Space FAQ 12/15 - Controv", 5, {"One."}),
                                       Reply(' ', 1, "ALL", "Two", 0, {"Two."}),
                                       Reply('*', 1, "BOB", "Hello", 7, {"Three."})};
  setup.WriteReplies(replies);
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
  EXPECT_EQ(again.Stdout, "Replies Processed: 3; 2 articles to " + setup.Dir / "news/, 1 mail to " +
                              setup.Dir / "mail/\n");
}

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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ReplySetup setup;
    std::string msg = BuildReplyMessages("HOMEBBS", {Reply(' ', 1, "ALL", "x", 0, {"x"})});
    std::string path = setup.Dir / ("qwk/" + c.File);
    if (c.Member.empty()) {
      WriteFileBytes(path, msg);
    } else {
      ASSERT_EQ(ZipReplyPacket(path, {{"OTHER.TXT", "not this"}, {c.Member, msg}}), "");
    }
    InProcessResult r = setup.Run();
    ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_EQ(setup.Files("news").size(), 1u);
    EXPECT_FALSE(PathExists(path)) << "the reply packet is removed";
  }
}

TEST(ConvertReplies, UnreadableReplyPackets) {
  struct Case {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> Members;  // empty: the file holds Raw
    std::string Raw;
    std::string Expected;
  } cases[] = {
      {"no message file in it", {{"README.TXT", "hello"}}, "", "No HOMEBBS.MSG in reply packet: @"},
      {"not an archive", {}, "plain text, not an archive\n", "Unable to read reply packet: @ ("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ReplySetup setup;
    if (c.Members.empty()) {
      WriteFileBytes(setup.RepPath(), c.Raw);
    } else {
      ASSERT_EQ(ZipReplyPacket(setup.RepPath(), c.Members), "");
    }
    InProcessResult r = setup.Run();
    EXPECT_EQ(r.ExitCode, 1);
    std::string expected = c.Expected;
    expected.replace(expected.find('@'), 1, setup.RepPath());
    EXPECT_EQ(r.Stderr.substr(0, expected.size()), expected) << r.Stderr;
    EXPECT_TRUE(PathExists(setup.RepPath()));
  }
}

TEST(ConvertReplies, MessageFileOverTheCapIsRefused) {
  ReplySetup setup;
  std::string msg = BuildReplyMessages("HOMEBBS", {Reply(' ', 1, "ALL", "x", 0, {"x"})});
  msg.resize((64u << 20) + 128, ' ');
  WriteFileBytes(setup.Dir / "qwk/HOMEBBS.MSG", msg);
  InProcessResult r = setup.Run();
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Stderr, "Reply packet is larger than 64 MiB: " + setup.Dir / "qwk/HOMEBBS.MSG\n");
  EXPECT_TRUE(setup.Files("news").empty());
}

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

TEST(ConvertReplies, AListThatChangedSinceThePacketMakesItsNumbersUnstable) {
  // The packet was made with sci.space as 2; the list now has rec.new there.
  ReplySetup setup({"comp.misc", "rec.new"});
  setup.WritePacket(PacketConferences, Originals);
  setup.WriteReplies({Reply(' ', 2, "ALL", "Not about space", 0, {"x"})});
  InProcessResult r = setup.Run();
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Stderr, "Reply 1: Packet has changed since this reply was written: Not about space\n");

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
  for (int column = 2; column <= 79; ++column) EXPECT_EQ(ScreenBuffer[(column - 1) + 80 * 22].Attr, 0x5F);
}

struct DiskFullCase {
  const char* Name;
  long Nth;  // the write to an output file that comes up short
  std::size_t Whole;  // files whole afterwards
};

TEST(ConvertReplies, AFullDiskLeavesNoPartialFileAndKeepsTheReplyPacket) {
  // Each file is one write and one flush, both writes to the fault seam.
  const DiskFullCase cases[] = {{"the first article", 1, 0},
                                {"the flush of the first", 2, 0},
                                {"the second article", 3, 1},
                                {"the third", 5, 2}};
  for (const DiskFullCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ReplySetup setup;
    setup.WriteReplies({Reply(' ', 1, "ALL", "a", 0, {"a"}), Reply(' ', 1, "ALL", "b", 0, {"b"}),
                        Reply(' ', 2, "ALL", "c", 0, {"c"})});
    std::string rep = ReadFileBytes(setup.RepPath());
    ResetRunState();
    DosAddFault({DosOpKind::Write, false, ".art", c.Nth, true, DosDiskFull});
    InProcessResult r = RunSequenceAs(setup.Program, {"HOMEBBS", "/out"});
    DosClearFaults();
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Stderr, "Unable to write to disk!  Disk may be full!\n");
    std::vector<std::string> files = setup.Files("news");
    EXPECT_EQ(files.size(), c.Whole) << "no temporary or partial file is left";
    for (const std::string& f : files) {
      EXPECT_NE(f[0], '.');
      std::string text = ReadFileBytes(setup.Dir / ("news/" + f));
      EXPECT_EQ(text.substr(text.size() - 3), "\n" + std::string(1, text[text.size() - 2]) + "\n") << f;
    }
    EXPECT_EQ(ReadFileBytes(setup.RepPath()), rep);
    // The next run, with room on the disk, completes the set.
    ASSERT_EQ(setup.Run().ExitCode, 0);
    EXPECT_EQ(setup.Files("news").size(), 3u);
  }
}

TEST(ConvertReplies, AReadErrorOnTheReplyPacketStopsWithItsCode) {
  ReplySetup setup;
  setup.WriteReplies({Reply(' ', 1, "ALL", "x", 0, {"x"})});
  ResetRunState();
  DosAddFault({DosOpKind::Read, false, "HOMEBBS.REP", 1, true, DosReadFault});
  InProcessResult r = RunSequenceAs(setup.Program, {"HOMEBBS", "/out"});
  DosClearFaults();
  EXPECT_EQ(r.ExitCode, DosReadFault);
  EXPECT_NE(r.Stderr.find("Runtime error 30"), std::string::npos) << r.Stderr;
  EXPECT_TRUE(setup.Files("news").empty());
  EXPECT_TRUE(PathExists(setup.RepPath()));
}

}  // namespace

namespace {

TEST(ConvertReplies, AnotherRunOnTheWorkDirectoryTurnsItAway) {
  ReplySetup setup;
  setup.WriteReplies({Reply(' ', 1, "ALL", "x", 0, {"x"})});
  int other = ::open((setup.Dir / "work").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  InProcessResult r = setup.Run();
  ::close(other);
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Stderr, "Another run is using the work directory: " + setup.Dir / "work/\n");
  EXPECT_TRUE(setup.Files("news").empty());
  EXPECT_TRUE(PathExists(setup.RepPath()));
}

TEST(ConvertReplies, AMissingDirectoryIsReportedBeforeAnyFileIsWritten) {
  ReplySetup setup;
  setup.WriteSettings("jane@example.org", setup.Dir / "news/", setup.Dir / "no-mail/", "");
  setup.WriteReplies({Reply(' ', 1, "ALL", "x", 0, {"x"}), Reply(' ', 0, "bob@example.com", "y", 0, {"y"})});
  InProcessResult r = setup.Run();
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Stderr, "Cannot find mail directory: " + setup.Dir / "no-mail/\n");
  EXPECT_TRUE(setup.Files("news").empty());
  EXPECT_TRUE(PathExists(setup.RepPath()));
}

}  // namespace

namespace {

std::map<std::string, std::string> Contents(const ReplySetup& setup) {
  std::map<std::string, std::string> all;
  for (const char* dir : {"news", "mail"})
    for (const std::string& f : setup.Files(dir)) all[std::string(dir) + "/" + f] = ReadFileBytes(setup.Dir / (std::string(dir) + "/" + f));
  return all;
}

void ClearOutput(const ReplySetup& setup) {
  for (const char* dir : {"news", "mail"})
    for (const std::string& f : setup.Files(dir)) std::remove((setup.Dir / (std::string(dir) + "/" + f)).c_str());
}

// Every file operation of a run failing in turn: the run ends either done
// (every file whole, the reply packet gone) or refused with a message (the
// reply packet as it was, each file whole or absent, nothing temporary).
TEST(ConvertReplies, EveryFileOperationFailingInTurn) {
  UtcZone utc;
  ReplySetup setup;
  setup.WritePacket(PacketConferences, Originals);
  setup.WriteReplies({Reply(' ', 2, "ALL", "Space FAQ 12/15 - Controv", 5, {"One."}),
                      Reply(' ', 1, "ALL", "Two", 0, {"Two."}), Reply('*', 1, "BOB", "Hello", 7, {"Three."})});
  std::string rep = ReadFileBytes(setup.RepPath());

  std::vector<DosCallRecord> trace;
  ResetRunState();
  DosTraceCalls(&trace);
  InProcessResult clean = RunSequenceAs(setup.Program, {"HOMEBBS", "/out"});
  DosTraceCalls(nullptr);
  ASSERT_EQ(clean.ExitCode, 0) << clean.Stderr;
  std::map<std::string, std::string> done = Contents(setup);
  ASSERT_EQ(done.size(), 3u);
  ASSERT_GT(trace.size(), 10u);

  for (std::size_t i = 1; i <= trace.size(); ++i) {
    SCOPED_TRACE("operation " + std::to_string(i) + " on " + trace[i - 1].Name);
    ClearOutput(setup);
    WriteFileBytes(setup.RepPath(), rep);
    ResetRunState();
    DosFault fault;
    fault.AnyOp = true;
    fault.Nth = static_cast<long>(i);
    fault.Error = trace[i - 1].Op == DosOpKind::Write ? DosDiskFull : DosAccessDenied;
    DosAddFault(fault);
    InProcessResult r = RunSequenceAs(setup.Program, {"HOMEBBS", "/out"});
    DosClearFaults();
    DosUnlockDirectory();
    std::map<std::string, std::string> now = Contents(setup);
    if (r.ExitCode == 0) {
      EXPECT_EQ(now, done);
      EXPECT_FALSE(PathExists(setup.RepPath()));
      continue;
    }
    EXPECT_FALSE(r.Stderr.empty());
    for (const auto& [name, text] : now) {
      ASSERT_TRUE(done.count(name)) << "not a file of the clean run: " << name;
      EXPECT_EQ(text, done[name]) << name;
    }
    // Only the removal of the reply packet itself comes after every file.
    if (trace[i - 1].Op == DosOpKind::Delete && trace[i - 1].Name == setup.RepPath()) {
      EXPECT_EQ(now, done);
    }
    EXPECT_EQ(ReadFileBytes(setup.RepPath()), rep);
  }
}

}  // namespace

namespace {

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
    for (int row = 16; row <= 21; ++row) {
      EXPECT_EQ(ScreenChars(2, row, 1), " ");
      EXPECT_NE(ScreenChars(3, row, 77), std::string(77, ' ')) << row;
    }
  }
}

}  // namespace

namespace {

LocalTime FixedNow() { return {2026, 12, 22, 8, 18, 30, 0}; }

TEST(ConvertReplies, AReplyWithoutAValidDateGetsTheTimeOfTheRun) {
  UtcZone utc;
  for (const char* date : {"13-45-99", "        ", "02-30-26"}) {
    SCOPED_TRACE(date);
    ReplySetup setup;
    ReplyMessage r = Reply(' ', 1, "ALL", "Undated", 0, {"x"});
    r.Date = date;
    setup.WriteReplies({r});
    Clock.Now = FixedNow;
    InProcessResult run = setup.Run();
    UseSystemClock();
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_EQ(Parse(setup.OnlyFile("news")).Headers["Date"], "Tue, 22 Dec 2026 08:18:30 +0000");
  }
}

}  // namespace

namespace {

TEST(ConvertReplies, TheOutputDirectoryIsCheckedAsForThePacket) {
  ReplySetup setup;
  std::vector<std::string> lines = ExampleConfigLines(setup.Dir.Path);
  lines[7] = setup.Dir / "qwk";
  WriteFileBytes(setup.Dir / "HOMEBBS.CFG", JoinLines(lines, "\r\n"));
  setup.WriteReplies({Reply(' ', 1, "ALL", "x", 0, {"x"})});
  InProcessResult r = setup.Run();
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Stderr, "Directory values must end with \"/\": " + setup.Dir / "qwk\n");
  EXPECT_TRUE(PathExists(setup.RepPath()));
}

}  // namespace

namespace {

TEST(ConvertReplies, TemporaryFilesOfAnInterruptedRunGo) {
  ReplySetup setup;
  std::string leftover = setup.Dir / ("news/." + std::string(64, 'b') + ".art.tmp");
  std::string other = setup.Dir / "news/.mine.tmp";
  WriteFileBytes(leftover, "half an artic");
  WriteFileBytes(other, "not ours");
  setup.WriteReplies({Reply(' ', 1, "ALL", "x", 0, {"x"})});
  ASSERT_EQ(setup.Run().ExitCode, 0);
  EXPECT_FALSE(PathExists(leftover));
  EXPECT_TRUE(PathExists(other));
}

}  // namespace

namespace {

std::vector<std::string> BoxLines;
void NoteBoxLine() {
  std::string line = ScreenChars(5, 20, 72);
  std::size_t first = line.find_first_not_of(' '), last = line.find_last_not_of(' ');
  line = first == std::string::npos ? "" : line.substr(first, last - first + 1);
  if (BoxLines.empty() || BoxLines.back() != line) BoxLines.push_back(line);
}

TEST(ConvertReplies, ATerminalShowsTheFirstRefusedRepliesInBoxesThenTheirCount) {
  ReplySetup setup;
  std::vector<ReplyMessage> replies;
  for (int i = 1; i <= 5; ++i) replies.push_back(Reply(' ', 40 + i, "ALL", "Bad " + std::to_string(i), 0, {"x"}));
  setup.WriteReplies(replies);
  ResetRunState();
  DosResetKeyboardForTests();
  CurrentConsoleMode = ConsoleMode::Terminal;
  UseSteppingClock(12 * 3600000);
  BoxLines.clear();
  TestClock.OnSleep = NoteBoxLine;
  InProcessResult r = RunSequenceAs(setup.Program, {"HOMEBBS", "/out"});
  TestClock.OnSleep = nullptr;
  UseSystemClock();
  CurrentConsoleMode = ConsoleMode::Plain;
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(BoxLines, (std::vector<std::string>{"Reply 1: Conference 41 is not in the packet: Bad 1",
                                                "Reply 2: Conference 42 is not in the packet: Bad 2",
                                                "Reply 3: Conference 43 is not in the packet: Bad 3",
                                                "5 replies refused; nothing written"}));
}

}  // namespace
