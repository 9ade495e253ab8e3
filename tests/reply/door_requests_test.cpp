// What a reader asks of the door: TODOOR.EXT lines and the messages to the
// control name, read from reply-packet bytes as readers write them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reply/door_requests.h"
#include "reply/reply_packet.h"
#include "support/rep_builder.h"

namespace {
std::vector<DoorRequest> FromMessage(const ReplyMessage& m) {
  ReplyPacket packet = ParseReplyPacket(BuildReplyMessages("HOMEBBS", {m}), "HOMEBBS");
  EXPECT_EQ(packet.Replies.size(), 1u);
  return packet.Replies.empty() ? std::vector<DoorRequest>{} : DoorMessageRequests(packet.Replies[0]);
}
}  // namespace

TEST(ToDoorExt, ReadsAddsAndDropsAndPassesOverTheRest) {
  // As MultiMail writes it, CR LF ends, with lines of other kinds between.
  std::vector<DoorRequest> r =
      ParseToDoorExt("AREA 2 D\r\nAREA 4 a\r\nRESET 3\r\narea 5 p\r\nAREA 6 g\nAREA 7 x\r\nAREA -1 D\r\n"
                     "AREA 70000 D\r\nAREA 8\r\nAREA 9 D extra\r\n  AREA   10   D  \r\nAREA 11 d\r\n");
  std::vector<DoorRequest> expected = {
      {DoorAsk::DropArea, 2, ""}, {DoorAsk::AddArea, 4, ""}, {DoorAsk::AddArea, 5, ""},
      {DoorAsk::AddArea, 6, ""},  {DoorAsk::DropArea, 10, ""},
  };
  EXPECT_EQ(r, expected);
  EXPECT_TRUE(ParseToDoorExt("").empty());
  std::string many;
  for (int i = 0; i < 1500; ++i) many += "AREA 1 D\r\n";
  EXPECT_EQ(ParseToDoorExt(many).size(), MaxDoorRequests);
}

TEST(DoorMessages, OnlyMessagesToTheControlNameAskTheDoor) {
  ReplyMessage m;
  m.Conference = 0;
  m.To = "zt";
  m.Subject = "anything";
  m.Lines = {"Please:", "SUBSCRIBE misc.test", "  unsubscribe   rec.autos  ", "LIST comp.*", "LIST two words",
             "SUBSCRIBE", "GIMME alt.x"};
  std::vector<DoorRequest> expected = {
      {DoorAsk::Subscribe, 0, "misc.test"}, {DoorAsk::Unsubscribe, 0, "rec.autos"}, {DoorAsk::List, 0, "comp.*"}};
  EXPECT_EQ(FromMessage(m), expected);

  // The plain-QWK form: ADD or DROP in the conference meant.
  ReplyMessage add;
  add.Conference = 3;
  add.To = "ZT";
  add.Subject = "ADD";
  EXPECT_EQ(FromMessage(add), (std::vector<DoorRequest>{{DoorAsk::AddArea, 3, ""}}));
  add.Subject = "drop";
  EXPECT_EQ(FromMessage(add), (std::vector<DoorRequest>{{DoorAsk::DropArea, 3, ""}}));

  // A reply in a group to someone called ZT, or a mail to another, is a reply.
  ReplyMessage reply;
  reply.Conference = 3;
  reply.To = "ZT";
  reply.Subject = "Re: your post";
  reply.Lines = {"SUBSCRIBE misc.test"};
  EXPECT_TRUE(FromMessage(reply).empty());
  reply.Conference = 0;
  reply.To = "ZTX";
  EXPECT_TRUE(FromMessage(reply).empty());
}
