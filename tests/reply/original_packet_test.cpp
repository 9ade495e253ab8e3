/*
 * Checks that the originals a reply refers to can be found in a QWK message file, and that
 * conference names can be read from CONTROL.DAT. Scan feeds the built file to ScanMessages in
 * pieces, closes with EndMessageScan and returns the messages whose keys were wanted.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reply/original_packet.h"
#include "support/reply_fixture.h"

namespace {

// The second message has no Subject copy and a body line that looks like a Message-ID copy. The
// third has a body of many blocks that a scan must step over, and the fourth repeats the second
// one's key.
const std::vector<QwkOriginal> Messages = {
    {1, 1, "First", {"Date: Mon, 5 Apr 1993 13:45:00 GMT", "Newsgroups: comp.misc", "From: a@x.example (A)",
                     "Subject: First of all", "Message-ID: <1@x.example>", "References: <0@x.example>"},
     {"Body one."}},
    {2, 2, "Second", {"From: b@y.example", "To: someone@z.example", "Reply-To: b-reply@y.example",
                      "Message-ID: <2@y.example>"},
     {"Message-ID: <not-a-copy@body>"}},
    {1, 2, "Same number, other conference", {"From: c@z.example"}, {std::string(3000, 'x')}},
    {2, 2, "Second again", {"From: dup@y.example"}, {}},
};

std::map<MessageKey, OriginalMessage> Scan(const std::string& bytes, std::size_t piece,
                                           const std::set<MessageKey>& wanted) {
  std::map<MessageKey, OriginalMessage> found;
  MessageScan scan;
  scan.Wanted = wanted;
  scan.Found = &found;
  // The last piece may be shorter than the others. Empty input skips the loop and goes straight to
  // EndMessageScan; piece must not be 0, or the loop would not advance.
  for (std::size_t at = 0; at < bytes.size(); at += piece)
    ScanMessages(scan, reinterpret_cast<const std::uint8_t*>(bytes.data()) + at, std::min(piece, bytes.size() - at));
  EndMessageScan(scan);
  return found;
}

TEST(OriginalPacket, OnlyTheWantedOriginalsAreKeptWhateverThePieces) {
  std::string bytes = BuildQwkMessages(Messages);
  // No message has the key {2, 9}, so it leaves no entry and two results are expected.
  std::set<MessageKey> wanted = {{1, 1}, {2, 2}, {2, 9}};
  // Pieces of 1 and 127 bytes split headers and lines at changing places, 128 matches the blocks,
  // and the full size passes everything in one call.
  for (std::size_t piece : {bytes.size(), std::size_t{1}, std::size_t{127}, std::size_t{128}, std::size_t{1000}}) {
    SCOPED_TRACE(piece);
    std::map<MessageKey, OriginalMessage> found = Scan(bytes, piece, wanted);
    ASSERT_EQ(found.size(), 2u);
    const OriginalMessage& first = found.at({1, 1});
    EXPECT_EQ(first.SubjectField, "First");
    EXPECT_EQ(first.Subject, "First of all");
    EXPECT_EQ(first.Date, "Mon, 5 Apr 1993 13:45:00 GMT");
    EXPECT_EQ(first.Newsgroups, "comp.misc");
    EXPECT_EQ(first.From, "a@x.example (A)");
    EXPECT_EQ(first.MessageId, "<1@x.example>");
    EXPECT_EQ(first.References, "<0@x.example>");
    const OriginalMessage& second = found.at({2, 2});
    EXPECT_EQ(second.From, "b@y.example") << "the first message of a number is kept";
    EXPECT_EQ(second.To, "someone@z.example");
    EXPECT_EQ(second.ReplyTo, "b-reply@y.example");
    EXPECT_EQ(second.MessageId, "<2@y.example>") << "lines after the empty line are body, not copies";
    EXPECT_EQ(second.Subject, "Second") << "without a Subject copy, the header's field";
  }
}

TEST(OriginalPacket, ABrokenOrShortFileKeepsWhatCameBefore) {
  std::string bytes = BuildQwkMessages(Messages);
  std::string broken = bytes;
  // The third message's block count is no number: the walk stops there.
  std::size_t third = 128;
  // The first 128 bytes are the file's own header block. Bytes 116 to 121 of a message header hold
  // its block count, header included, so adding 128 times the count leads to the next message.
  for (int i = 0; i < 2; ++i) third += 128 * std::stoul(bytes.substr(third + 116, 6));
  broken.replace(third + 116, 6, "zz    ");
  std::map<MessageKey, OriginalMessage> found = Scan(broken, 128, {{1, 1}, {1, 2}, {2, 2}});
  // Messages one and two come before the damage and are kept.
  EXPECT_EQ(found.size(), 2u);
  EXPECT_FALSE(found.count({1, 2}));

  // This leaves the file's header block, one message header and 40 bytes of text. The Date line
  // takes 34 of them, so it is still complete.
  std::map<MessageKey, OriginalMessage> cut = Scan(bytes.substr(0, 128 + 128 + 40), 7, {{1, 1}});
  ASSERT_EQ(cut.size(), 1u) << "a last message cut short still tells its copies";
  EXPECT_EQ(cut.at({1, 1}).Date, "Mon, 5 Apr 1993 13:45:00 GMT");
  EXPECT_TRUE(Scan("", 1, {{1, 1}}).empty());
}

TEST(OriginalPacket, ControlDatNamesTheConferences) {
  std::map<std::uint32_t, std::string> names = ParseControlDat(BuildControlDat({"comp.misc", "sci.space"}));
  EXPECT_EQ(names, (std::map<std::uint32_t, std::string>{{0, "electronic.mail"}, {1, "comp.misc"}, {2, "sci.space"}}));

  std::string lf = BuildControlDat({"a.b"});
  for (std::size_t at; (at = lf.find('\r')) != std::string::npos;) lf.erase(at, 1);
  EXPECT_EQ(ParseControlDat(lf).at(1), "a.b") << "LF line ends";
  // The "x" stands where the next conference number is expected, so conferences 0 and 1 remain.
  EXPECT_EQ(ParseControlDat(BuildControlDat({"a.b"}) + "x\r\n").size(), 2u) << "a number that is none ends the list";
  EXPECT_TRUE(ParseControlDat("BBS\r\nCity\r\n").empty());
  std::string eof = BuildControlDat({"a.b", "c.d"});
  // The byte goes in just before the entry of conference 2, which is then no longer read.
  eof.insert(eof.find("2\r\nc.d"), "\x1A");
  EXPECT_EQ(ParseControlDat(eof).size(), 2u) << "byte 26 ends the file";
}

}  // namespace
