#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/corpus.h"
#include "support/corpus_packet.h"
#include "support/multimail_replies.h"
#include "support/multimail_session.h"
#include "support/qwk_packet_reader.h"
#include "support/rep_builder.h"
#include "support/scratch.h"
#include "support/shell_run.h"
#include "support/strict_message.h"

namespace fs = std::filesystem;

namespace {

// The packet's identifier, as MultiMail names its reply packet after it.
const char* const PacketId = "CORPUS";
const char* const Area = "sci.space";  // listed first: conference 1
const char* const Tearline = "--- MultiMail/Linux v0.52";

bool PlainAscii(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= 32 && c < 127; });
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// Latin-1 text as code page 437, for the few letters the replies use.
std::string Cp437(std::string text) {
  for (char& c : text) {
    if (c == '\xe9') c = '\x82';  // é
    if (c == '\xef') c = '\x8b';  // ï
  }
  return text;
}

struct Chosen {
  const UnpackedMessage* Message = nullptr;
  int Position = 0;  // in the area's letter list
};

// The first letter of the conference (1: sci.space) that the predicate
// accepts, after the position given.
Chosen ChooseLetter(const CorpusPacket& p, int after, const std::function<bool(const UnpackedMessage&)>& wanted,
                    int conference = 1) {
  int position = 0;
  for (const UnpackedMessage& m : p.Messages) {
    if (m.Conference != conference) continue;
    if (position > after && PlainAscii(m.From + m.Subject) && wanted(m)) return {&m, position};
    ++position;
  }
  return {};
}

const std::string PublicText = "Caf\xe9 au lait, na\xefve r\xe9sum\xe9.\n\n.a line with a leading dot\nLast line.\n";
const std::string PrivateText = "Private words for you.\nSecond line.\n";

// Two letters of sci.space answered in MultiMail: the first whose subject is
// longer than the 25 characters of the header and that has References,
// publicly; a later one whose From holds an address, privately (MultiMail's
// only kind of personal reply).
struct TwoReplies {
  Chosen Open, Private;
  std::vector<MultiMailReply> Replies;
  MultiMailReplyRun Run;
};

void WriteTwoReplies(CorpusPacket& p, TwoReplies& t) {
  ASSERT_EQ(MakeCorpusPacket(p, PacketId), "");
  t.Open = ChooseLetter(p, -1, [](const UnpackedMessage& m) {
    std::string subject = HeaderCopy(m, "Subject");
    return subject.size() > 25 && PlainAscii(subject) && !HeaderCopy(m, "References").empty();
  });
  ASSERT_NE(t.Open.Message, nullptr) << "no letter with a long subject in " << Area;
  t.Private = ChooseLetter(p, t.Open.Position, [](const UnpackedMessage& m) {
    return HeaderCopy(m, "From").find('@') != std::string::npos && PlainAscii(HeaderCopy(m, "Subject"));
  });
  ASSERT_NE(t.Private.Message, nullptr) << "no second letter in " << Area;
  t.Replies = {
      {t.Open.Position, t.Open.Message->Number, false, PublicText},
      {t.Private.Position, t.Private.Message->Number, true, PrivateText},
  };
  t.Run = WriteMultiMailReplies(p.Out + "/" + PacketId + ".QWK", p.Out, Area, t.Replies, 60000);
  ASSERT_EQ(t.Run.Error, "");
  ASSERT_EQ(t.Run.Quoted.size(), 2u);
}

}  // namespace

// MultiMail, a real QWK reader, answers two letters of the corpus packet:
// one publicly (the original's subject longer than the 25 characters the
// header holds), one privately (MultiMail's only kind of personal reply),
// with Latin-1 text typed. Its reply packet is what the converter is built
// for: the packet's name in lower case holding BBSID.MSG, each reply laid
// out as our builder of reply packets lays it out.
TEST(MultiMailReplies, RealReaderWritesTheReplyPacketThatTheBuilderModels) {
  if (CorpusDirectory().empty()) GTEST_SKIP() << "the article corpus is not under " << ZT_SHARED_DIR;
  if (std::string missing = MultiMailMissing(); !missing.empty()) GTEST_SKIP() << missing;
  CorpusPacket p;
  TwoReplies t;
  WriteTwoReplies(p, t);
  if (HasFatalFailure()) return;
  // MultiMail quoted the original it was replying to.
  EXPECT_NE(t.Run.Quoted[0].find(HeaderCopy(*t.Open.Message, "Message-ID")), std::string::npos) << t.Run.Quoted[0];

  std::string rep = p.Out + "/corpus.rep";
  ASSERT_TRUE(PathExists(rep)) << "no corpus.rep beside the packet";
  EXPECT_EQ(RunShell("unzip -Z1 " + ShellQuote(rep)).Out, std::string(PacketId) + ".MSG\n");
  std::string written = RunShell("unzip -p " + ShellQuote(rep) + " " + PacketId + ".MSG").Out;
  ASSERT_GE(written.size(), 3 * 128u);

  // The same replies from the builder: the conference number in the
  // message-number field and the original's number in the reference field,
  // each after one blank, To the original's From, the
  // original's 25 characters of subject, the text in code page 437 and
  // MultiMail's tear line after a line of one blank. The date and time are
  // MultiMail's clock, taken from what it wrote.
  std::vector<ReplyMessage> expected;
  std::size_t at = 128;
  for (std::size_t i = 0; i < t.Replies.size(); ++i) {
    const UnpackedMessage& original = i == 0 ? *t.Open.Message : *t.Private.Message;
    ReplyMessage r;
    r.Status = t.Replies[i].Private ? '*' : ' ';
    r.Conference = 1;
    r.NumberField = " 1";
    ASSERT_LE(at + 128, written.size());
    r.Date = written.substr(at + 8, 8);
    r.Time = written.substr(at + 16, 5);
    r.To = original.From;
    r.From = "John Doe";
    r.Subject = original.Subject;
    r.Reference = original.Number;
    r.ReferenceField = " " + std::to_string(original.Number);
    r.Lines = SplitLines(Cp437(t.Replies[i].Text));
    r.Lines.push_back(" ");
    r.Lines.push_back(Tearline);
    at += 128 * static_cast<std::size_t>(ReplyBlocks(r));
    expected.push_back(r);
  }
  EXPECT_EQ(written, BuildReplyMessages(PacketId, expected));
}

namespace {

// The ids of a References or In-Reply-To value, however it is folded.
std::vector<std::string> Ids(const std::string& value) {
  std::vector<std::string> ids;
  std::size_t at = 0;
  while ((at = value.find('<', at)) != std::string::npos) {
    std::size_t end = value.find('>', at);
    if (end == std::string::npos) break;
    ids.push_back(value.substr(at, end - at + 1));
    at = end + 1;
  }
  return ids;
}

// The address of a From or Reply-To value: "a@b (Name)" or "Name <a@b>".
std::string AddressOf(const std::string& value) {
  std::size_t open = value.find('<'), close = value.find('>');
  if (open != std::string::npos && close != std::string::npos && close > open)
    return value.substr(open + 1, close - open - 1);
  std::size_t end = value.find_first_of(" \t(");
  return value.substr(0, end);
}

}  // namespace

// What MultiMail wrote goes out: `zt CORPUS /out` turns the public reply
// into an article of the original's groups and the private one into mail to
// the original's author, both sound to a strict parser, and removes the
// reply packet.
TEST(MultiMailReplies, OutTurnsThemIntoOneArticleAndOneMail) {
  if (CorpusDirectory().empty()) GTEST_SKIP() << "the article corpus is not under " << ZT_SHARED_DIR;
  if (std::string missing = MultiMailMissing(); !missing.empty()) GTEST_SKIP() << missing;
  if (std::string missing = StrictCheckerMissing(); !missing.empty()) GTEST_SKIP() << missing;
  CorpusPacket p;
  TwoReplies t;
  WriteTwoReplies(p, t);
  if (HasFatalFailure()) return;
  const std::string address = "john@zt.home.arpa";
  WriteReplySettings(p, address, "ZT test site");

  ShellResult out = RunZt(p, "/out");
  ASSERT_EQ(out.ExitCode, 0) << out.Out << out.Err;
  EXPECT_FALSE(PathExists(p.Out + "/corpus.rep")) << "the reply packet was not removed";
  std::vector<std::string> articles = FilesEndingWith(p.News, ".art");
  std::vector<std::string> mails = FilesEndingWith(p.Mail, ".mail");
  ASSERT_EQ(articles.size(), 1u);
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_TRUE(FilesEndingWith(p.News, ".mail").empty());
  EXPECT_TRUE(FilesEndingWith(p.Mail, ".art").empty());

  const std::string tail = " \n" + std::string(Tearline) + "\n";
  struct Expected {
    const char* What;
    std::string Path;
    const UnpackedMessage* Original;
    std::string Body;
  } expected[] = {
      {"the article", articles[0], t.Open.Message, Utf8FromLatin1(PublicText) + tail},
      {"the mail", mails[0], t.Private.Message, PrivateText + tail},
  };
  for (const Expected& e : expected) {
    StrictMessage m = ReadMessageStrictly(e.Path);
    ASSERT_EQ(m.Error, "") << e.What << ":\n" << ReadFileBytes(e.Path);
    const UnpackedMessage& original = *e.Original;
    // MultiMail sent the original's first 25 characters; the whole subject
    // goes out, after one "Re: ".
    EXPECT_EQ(m.Header("Subject"), "Re: " + HeaderCopy(original, "Subject")) << e.What;
    EXPECT_NE(m.Header("From").find(address), std::string::npos) << e.What << ": " << m.Header("From");
    EXPECT_NE(m.Header("From").find("John Doe"), std::string::npos) << e.What << ": " << m.Header("From");
    EXPECT_EQ(m.Header("Organization"), "ZT test site") << e.What;
    std::string id = m.Header("Message-ID");
    EXPECT_EQ(id.substr(id.find('@') + 1), "zt.home.arpa>") << e.What << ": " << id;
    EXPECT_NE(m.Header("Date"), "") << e.What;
    EXPECT_EQ(m.Body, e.Body) << e.What;
    for (const char* single : {"Subject", "From", "Message-ID", "Date"}) EXPECT_EQ(m.Count(single), 1) << single;
  }

  StrictMessage article = ReadMessageStrictly(articles[0]);
  const UnpackedMessage& open = *t.Open.Message;
  EXPECT_EQ(article.Header("Newsgroups"), HeaderCopy(open, "Newsgroups"));
  std::vector<std::string> references = Ids(HeaderCopy(open, "References"));
  references.push_back(HeaderCopy(open, "Message-ID"));
  EXPECT_EQ(Ids(article.Header("References")), references);
  EXPECT_EQ(article.Count("To"), 0);
  // The typed é and ï came as code page 437 and leave as UTF-8.
  EXPECT_EQ(article.Header("MIME-Version"), "1.0");
  std::string content_type = article.Header("Content-Type");
  std::transform(content_type.begin(), content_type.end(), content_type.begin(), ::tolower);
  EXPECT_NE(content_type.find("charset=\"utf-8\""), std::string::npos) << content_type;

  StrictMessage mail = ReadMessageStrictly(mails[0]);
  const UnpackedMessage& letter = *t.Private.Message;
  std::string reply_to = HeaderCopy(letter, "Reply-To");
  EXPECT_EQ(AddressOf(mail.Header("To")), AddressOf(reply_to.empty() ? HeaderCopy(letter, "From") : reply_to));
  EXPECT_EQ(Ids(mail.Header("In-Reply-To")), std::vector<std::string>{HeaderCopy(letter, "Message-ID")});
  EXPECT_EQ(mail.Count("Newsgroups"), 0);
  EXPECT_EQ(mail.Count("MIME-Version"), 0) << "7-bit text needs no MIME header";
}

// A reply to a letter of a group that is not listed (conference 4, a number
// given as the articles came) goes out while the packet is the one it was
// written against. Once a packet made since from a spool in another order
// has given that number to another group, it is refused, with nothing
// written and the reply packet kept. The cron order, one run with both
// directions, converts it first and then makes the new packet.
TEST(MultiMailReplies, ReplyInAnUnlistedGroupHoldsOnlyWhileItsPacketDoes) {
  if (CorpusDirectory().empty()) GTEST_SKIP() << "the article corpus is not under " << ZT_SHARED_DIR;
  if (std::string missing = MultiMailMissing(); !missing.empty()) GTEST_SKIP() << missing;
  if (std::string missing = StrictCheckerMissing(); !missing.empty()) GTEST_SKIP() << missing;
  enum Flow { SamePacket, PacketMadeSince, BothDirectionsInOneRun };
  struct Case {
    const char* What;
    Flow How;
    bool Converted;
  } cases[] = {
      {"/out on the same packet", SamePacket, true},
      {"/out on a packet made since", PacketMadeSince, false},
      {"/in/out on a new spool", BothDirectionsInOneRun, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    CorpusPacket p;
    ASSERT_EQ(MakeCorpusPacket(p, PacketId), "");
    const int conference = 4;
    std::vector<UnpackedConference> before = ReadPacketConferences(p.Unpacked + "/CONTROL.DAT");
    ASSERT_GT(before.size(), static_cast<std::size_t>(conference));
    ASSERT_EQ(before[conference].Number, conference);
    Chosen letter = ChooseLetter(
        p, -1, [](const UnpackedMessage& m) { return PlainAscii(HeaderCopy(m, "Subject")); }, conference);
    ASSERT_NE(letter.Message, nullptr) << "no letter in " << before[conference].Name;
    MultiMailReplyRun run =
        WriteMultiMailReplies(p.Out + "/" + PacketId + ".QWK", p.Out, before[conference].Name,
                              {{letter.Position, letter.Message->Number, false, "Unlisted but answered.\n"}}, 60000);
    ASSERT_EQ(run.Error, "");
    const UnpackedMessage original = *letter.Message;  // the packet's messages are read anew below
    WriteReplySettings(p, "john@zt.home.arpa", "");

    ShellResult out{0, "", ""};
    if (c.How == BothDirectionsInOneRun) {
      ASSERT_EQ(RemakeCorpusPacket(p, {"--seed", "7"}, "/in/out /index"), "");
    } else {
      if (c.How == PacketMadeSince) {
        ASSERT_EQ(RemakeCorpusPacket(p, {"--seed", "7"}), "");
      }
      out = RunZt(p, "/out");
    }
    if (c.How != SamePacket) {
      std::vector<UnpackedConference> after = ReadPacketConferences(p.Unpacked + "/CONTROL.DAT");
      ASSERT_GT(after.size(), static_cast<std::size_t>(conference));
      ASSERT_NE(after[conference].Name, before[conference].Name) << "the shuffle kept the number's group";
    }
    std::vector<std::string> articles = FilesEndingWith(p.News, ".art");
    if (c.Converted) {
      ASSERT_EQ(out.ExitCode, 0) << out.Out << out.Err;
      ASSERT_EQ(articles.size(), 1u);
      StrictMessage article = ReadMessageStrictly(articles[0]);
      ASSERT_EQ(article.Error, "");
      EXPECT_EQ(article.Header("Newsgroups"), HeaderCopy(original, "Newsgroups"));
      EXPECT_EQ(article.Body, "Unlisted but answered.\n \n" + std::string(Tearline) + "\n");
      EXPECT_FALSE(PathExists(p.Out + "/corpus.rep"));
    } else {
      EXPECT_EQ(out.ExitCode, 1) << out.Out << out.Err;
      EXPECT_NE((out.Out + out.Err).find("Packet has changed since this reply was written: " + original.Subject),
                std::string::npos)
          << out.Out << out.Err;
      EXPECT_TRUE(articles.empty());
      EXPECT_TRUE(FilesEndingWith(p.Mail, ".mail").empty());
      EXPECT_TRUE(PathExists(p.Out + "/corpus.rep")) << "the reply packet was not kept";
    }
  }
}

// A new letter that MultiMail enters in conference 0 ("electronic.mail",
// the To field holding an address) becomes a mail to that address, its
// subject as typed.
TEST(MultiMailReplies, NewLetterInElectronicMailBecomesMail) {
  if (CorpusDirectory().empty()) GTEST_SKIP() << "the article corpus is not under " << ZT_SHARED_DIR;
  if (std::string missing = MultiMailMissing(); !missing.empty()) GTEST_SKIP() << missing;
  if (std::string missing = StrictCheckerMissing(); !missing.empty()) GTEST_SKIP() << missing;
  CorpusPacket p;
  ASSERT_EQ(MakeCorpusPacket(p, PacketId), "");
  const MultiMailLetter letter = {"leech@cs.unc.edu", "A mail from MultiMail", "Mail body.\n"};
  MultiMailReplyRun run =
      WriteMultiMailLetter(p.Out + "/" + PacketId + ".QWK", p.Out, "electronic.mail", letter, 60000);
  ASSERT_EQ(run.Error, "");

  // Written as the builder writes it: status " ", conference 0, no reference.
  std::string written = RunShell("unzip -p " + ShellQuote(p.Out + "/corpus.rep") + " " + PacketId + ".MSG").Out;
  ASSERT_GE(written.size(), 3 * 128u);
  ReplyMessage expected;
  expected.Conference = 0;
  expected.NumberField = " 0";
  expected.Date = written.substr(128 + 8, 8);
  expected.Time = written.substr(128 + 16, 5);
  expected.To = letter.To;
  expected.From = "John Doe";
  expected.Subject = letter.Subject;
  expected.Lines = {"Mail body.", " ", Tearline};
  EXPECT_EQ(written, BuildReplyMessages(PacketId, {expected}));

  WriteReplySettings(p, "john@zt.home.arpa", "");
  ShellResult out = RunZt(p, "/out");
  ASSERT_EQ(out.ExitCode, 0) << out.Out << out.Err;
  EXPECT_TRUE(FilesEndingWith(p.News, ".art").empty());
  std::vector<std::string> mails = FilesEndingWith(p.Mail, ".mail");
  ASSERT_EQ(mails.size(), 1u);
  StrictMessage mail = ReadMessageStrictly(mails[0]);
  ASSERT_EQ(mail.Error, "");
  EXPECT_EQ(AddressOf(mail.Header("To")), letter.To);
  EXPECT_EQ(mail.Header("Subject"), letter.Subject);
  EXPECT_EQ(mail.Count("In-Reply-To"), 0);
  EXPECT_EQ(mail.Count("References"), 0);
  EXPECT_EQ(mail.Count("Newsgroups"), 0);
  EXPECT_EQ(mail.Body, "Mail body.\n \n" + std::string(Tearline) + "\n");
}
