#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reply/reply_packet.h"
#include "support/rep_builder.h"

namespace {

// Gives a reply of two blocks, the header and one body block; tests change single fields from
// there.
ReplyMessage Simple(const std::string& subject) {
  ReplyMessage r;
  r.Subject = subject;
  r.Lines = {"text"};
  return r;
}

TEST(ReplyPacket, IdentifierOfTheFirstBlock) {
  struct Case {
    const char* Name;
    std::string Bytes;
    bool ForThisSystem;
    std::string Holds;
  } cases[] = {
      {"blank-padded", BuildReplyMessages("HOMEBBS", {}), true, "HOMEBBS"},
      {"other letter case", BuildReplyMessages("homeBBS", {}), true, "homeBBS"},
      {"another system", BuildReplyMessages("OTHER", {}), false, "OTHER"},
      {"a longer name that starts the same", BuildReplyMessages("HOMEBBS2", {}), false, "HOMEBBS2"},
      {"padded with NULs", std::string("HOMEBBS") + std::string(121, '\0'), true, "HOMEBBS"},
      {"blank block", std::string(128, ' '), false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ReplyPacket p = ParseReplyPacket(c.Bytes, "HOMEBBS");
    EXPECT_EQ(p.ForThisSystem, c.ForThisSystem);
    EXPECT_EQ(p.Holds, c.Holds);
    EXPECT_TRUE(p.Replies.empty());
  }
}

TEST(ReplyPacket, HeaderFieldsOfEachReply) {
  // This reply fills the header fields with distinct values, so a field read from the wrong place
  // shows up. Conference 300 also needs more than one byte.
  ReplyMessage a = Simple("First subject");
  a.Status = '*';
  a.Conference = 300;
  a.Date = "12-21-26";
  a.Time = "21:05";
  a.To = "SOMEONE WITH A LONG NAME TOO";
  a.From = "JANE";
  a.Reference = 1397;
  a.Lines = {"one", "two"};
  ReplyMessage b = Simple("Second");
  b.Conference = 0;
  ReplyPacket p = ParseReplyPacket(BuildReplyMessages("HOMEBBS", {a, b}), "HOMEBBS");
  ASSERT_TRUE(p.ForThisSystem);
  ASSERT_TRUE(p.Refused.empty());
  ASSERT_EQ(p.Replies.size(), 2u);
  const PacketReply& r = p.Replies[0];
  EXPECT_EQ(r.Number, 1);
  EXPECT_EQ(r.Status, '*');
  EXPECT_TRUE(IsPrivateReply(r));
  EXPECT_EQ(r.Conference, 300u);
  EXPECT_EQ(r.Date, "12-21-26");
  EXPECT_EQ(r.Time, "21:05");
  // The first 25 characters end with the blank after NAME, which is then trimmed, leaving 24.
  EXPECT_EQ(r.To, "SOMEONE WITH A LONG NAME") << "cut at 25, trailing blanks gone";
  EXPECT_EQ(r.From, "JANE");
  EXPECT_EQ(r.Subject, "First subject");
  EXPECT_EQ(r.RefNumber, 1397u);
  // Each line ends in the byte E3. The two lines take 4 + 4 bytes, and the body keeps the 120
  // blanks that fill its block.
  EXPECT_EQ(r.Body, "one\xE3two\xE3" + std::string(120, ' '));
  EXPECT_EQ(p.Replies[1].Number, 2);
  EXPECT_EQ(p.Replies[1].Conference, 0u);
  EXPECT_FALSE(IsPrivateReply(p.Replies[1]));
  EXPECT_EQ(p.Replies[1].RefNumber, 0u);
}

// The binary word holds 16 bits, so 70000 is stored there as 70000 - 65536 = 4464; the text field
// can carry the full number.
TEST(ReplyPacket, ConferenceFromTheNumberFieldElseTheWord) {
  struct Case {
    const char* Name;
    std::string NumberField;
    int Word;
    std::uint32_t Expected;
  } cases[] = {
      {"both agree", "5", 5, 5},
      {"the text wins", "7", 5, 7},
      {"blank text: the word", "", 9, 9},
      {"text that is no number: the word", "x1", 4, 4},
      {"text beyond 16 bits", "70000", 4464, 70000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ReplyMessage m = Simple("s");
    m.Conference = c.Word;
    m.NumberField = c.NumberField;
    ReplyPacket p = ParseReplyPacket(BuildReplyMessages("HOMEBBS", {m}), "HOMEBBS");
    ASSERT_EQ(p.Replies.size(), 1u);
    EXPECT_EQ(p.Replies[0].Conference, c.Expected);
  }
}

// The count includes the header, so 2 is true here and 0 is impossible. After a refusal the walk
// stops, since the next header can no longer be located: Third is not returned. With a count of 1,
// Second is accepted without a body, and its body block is then read as header number 3, whose
// count and subject fields are blank.
TEST(ReplyPacket, BlockCountsThatCannotBeTrustedEndTheWalk) {
  struct Case {
    const char* Name;
    long Count;     // written for the second reply
    std::size_t Replies;
    int Refused;         // the number of the refused reply
    std::string Reason;  // "" when none is refused
  } cases[] = {
      {"true count", 2, 3, 0, ""},
      {"past the end", 40, 1, 2, "Reply runs past the end of the packet: Second"},
      {"zero", 0, 1, 2, "Block count is not a number of blocks: Second"},
      {"one: its body is taken for the next header", 1, 2, 3, "Block count is not a number of blocks: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ReplyMessage second = Simple("Second");
    // Changes the written count alone; the body still takes up its block.
    second.BlockCount = c.Count;
    ReplyPacket p = ParseReplyPacket(BuildReplyMessages("HOMEBBS", {Simple("First"), second, Simple("Third")}),
                                     "HOMEBBS");
    EXPECT_EQ(p.Replies.size(), c.Replies);
    if (c.Reason.empty()) {
      EXPECT_TRUE(p.Refused.empty());
    } else {
      ASSERT_EQ(p.Refused.size(), 1u);
      EXPECT_EQ(p.Refused[0].Number, c.Refused);
      EXPECT_EQ(p.Refused[0].Reason, c.Reason);
    }
  }
}

TEST(ReplyPacket, AnEmptyBodyTakesTheHeaderBlockAlone) {
  ReplyMessage empty = Simple("Empty");
  empty.Lines = {};
  ReplyPacket p = ParseReplyPacket(BuildReplyMessages("HOMEBBS", {empty, Simple("Next")}), "HOMEBBS");
  ASSERT_EQ(p.Replies.size(), 2u);
  EXPECT_EQ(p.Replies[0].Body, "");
  EXPECT_EQ(p.Replies[1].Subject, "Next");
}

TEST(ReplyPacket, ACountThatIsNoNumberIsRefused) {
  std::string bytes = BuildReplyMessages("HOMEBBS", {Simple("Bad count")});
  // Skips the identifier block and overwrites the six-byte count at offset 116 of the header. The
  // true count is 2, so a parser that stopped at the first non-digit would wrongly accept this
  // one.
  bytes.replace(128 + 116, 6, "2x    ");
  ReplyPacket p = ParseReplyPacket(bytes, "HOMEBBS");
  EXPECT_TRUE(p.Replies.empty());
  ASSERT_EQ(p.Refused.size(), 1u);
  EXPECT_EQ(p.Refused[0].Reason, "Block count is not a number of blocks: Bad count");
}

TEST(ReplyPacket, BlankBlocksAtTheEndAreNoReplies) {
  std::string one = BuildReplyMessages("HOMEBBS", {Simple("Only")});
  for (const std::string& tail : {std::string(128, ' '), std::string(128, '\0'), std::string(3 * 128, ' ')}) {
    ReplyPacket p = ParseReplyPacket(one + tail, "HOMEBBS");
    EXPECT_EQ(p.Damage, "");
    EXPECT_EQ(p.Replies.size(), 1u);
    EXPECT_TRUE(p.Refused.empty());
  }
}

// A reader still saving the packet, or a file cut short: every byte must be
// accounted for, or the replies after the gap would be lost unseen.
TEST(ReplyPacket, BytesThatAreNoWholePacketAreDamage) {
  std::string two = BuildReplyMessages("HOMEBBS", {Simple("First"), Simple("Second")});
  struct Case {
    const char* Name;
    std::string Bytes;
    std::string Damage;
  } cases[] = {
      {"empty", "", "the message file is empty"},
      {"the first block cut short", "HOMEBBS", "its size, 7 bytes, is no whole number of 128-byte blocks"},
      {"a header cut short", two.substr(0, 3 * 128 + 100), "its size, 484 bytes, is no whole number of 128-byte blocks"},
      {"a part-block after the last reply", two + std::string(100, 'x'),
       "its size, 740 bytes, is no whole number of 128-byte blocks"},
      {"a blank block, then a reply", BuildReplyMessages("HOMEBBS", {Simple("First")}) + std::string(128, ' ') +
                                           two.substr(3 * 128),
       "a blank block at byte 384 is followed by more data"},
      {"a block of NULs, then bytes", two.substr(0, 3 * 128) + std::string(128, '\0') + std::string(127, ' ') + "x",
       "a blank block at byte 384 is followed by more data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ParseReplyPacket(c.Bytes, "HOMEBBS").Damage, c.Damage);
  }
}

}  // namespace
