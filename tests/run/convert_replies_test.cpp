#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "console/screen.h"
#include "dos/dos_file.h"
#include "support/reply_fixture.h"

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
