#include "sync/first_packet_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>


namespace {

FileStamp Id(std::uint64_t inode, std::int64_t mtime) { return {true, 64, inode, 1000, mtime}; }

FirstPacketRecord Made(const FileStamp& packet, std::vector<SpoolFile> files, bool taken = false) {
  FirstPacketRecord r;
  r.Made = true;
  r.Packet = packet;
  r.Taken = taken;
  r.Files = std::move(files);
  return r;
}

}  // namespace

// Every state the first release wrote reads back the same, names with
// blanks, "%" and line breaks included; anything else is refused, so that a
// damaged record never removes a spool file.
TEST(FirstPacketRecord, ReadsBackWhatItWroteAndRefusesAnythingElse) {
  FirstPacketRecord pending = Made(Id(7, 5), {{"a b", 1}, {"100%\n", 2}}, true);
  pending.Pending = true;
  pending.Before = Id(7, 5);
  pending.PendingFiles = {{"a b", 1}, {"new", 0}};
  FirstPacketRecord pending_alone;
  pending_alone.Pending = true;
  pending_alone.PendingFiles = {{"x", 3}};
  for (const FirstPacketRecord& r : {FirstPacketRecord{}, Made(Id(1, 2), {}), Made(Id(1, 2), {{"f", 9}}, true), pending,
                                pending_alone}) {
    FirstPacketRecord back;
    ASSERT_TRUE(ParseFirstPacketRecord(FirstPacketRecordText(r), back)) << FirstPacketRecordText(r);
    EXPECT_EQ(back, r) << FirstPacketRecordText(r);
  }
  std::string good = FirstPacketRecordText(Made(Id(1, 2), {{"f", 9}}));
  const std::string head = "qwksync packet record 1\n";
  for (const std::string& bad : {std::string(), std::string("qwksync packet record 2\nend\n"),
                                 good.substr(0, good.size() - 4),  // cut before "end"
                                 good + "file 1 g\n", head + "file 1 f\nend\n", head + "packet 1 2 3\nend\n",
                                 head + "packet none\ntaken maybe\nend\n", head + "packet none\nfile -1 f\nend\n",
                                 head + "packet none\nfile 1 %4\nend\n",
                                 head + "packet none\nfile 1 ../x\nend\n", head + "packet none\nfile 1 ..\nend\n", head + "packet none\nfile 1 f g\nend\n",
                                 head + "pending none\nfile 1 f\nend\n", head + "other\nend\n"}) {
    FirstPacketRecord back;
    EXPECT_FALSE(ParseFirstPacketRecord(bad, back)) << bad;
  }
}
// What a killed round's pending packet turns into, by what stands at the
// packet's path now.
TEST(FirstPacketRecord, PendingPacketIsSettledByWhatStandsAtItsPath) {
  const FileStamp old_packet = Id(1, 10), new_packet = Id(2, 20), none{};
  const std::vector<SpoolFile> old_files = {{"1", 5}}, all_files = {{"1", 5}, {"2", 6}};
  struct Case {
    const char* What;
    bool OldMade;
    FileStamp Before, Now;
    bool WantMade;
    FileStamp WantPacket;
    std::vector<SpoolFile> WantFiles;
  } cases[] = {
      {"zt never replaced the old packet", true, old_packet, old_packet, true, old_packet, old_files},
      {"zt made the new packet", true, old_packet, new_packet, true, new_packet, all_files},
      {"a first packet made", false, none, new_packet, true, new_packet, all_files},
      {"no first packet made", false, none, none, false, none, {}},
      // Gone: the old packet was taken, or the new one was made and taken
      // at once; the new files stay for the next packet either way.
      {"nothing at the path", true, old_packet, none, true, old_packet, old_files},
  };
  for (const Case& c : cases) {
    FirstPacketRecord r = c.OldMade ? Made(old_packet, old_files) : FirstPacketRecord{};
    r.Pending = true;
    r.Before = c.Before;
    r.PendingFiles = all_files;
    SettlePending(r, c.Now);
    EXPECT_FALSE(r.Pending) << c.What;
    EXPECT_TRUE(r.PendingFiles.empty()) << c.What;
    EXPECT_EQ(r.Made, c.WantMade) << c.What;
    EXPECT_EQ(r.Packet, c.WantPacket) << c.What;
    EXPECT_EQ(r.Files, c.WantFiles) << c.What;
    EXPECT_FALSE(r.Taken) << c.What;
  }
  FirstPacketRecord settled = Made(old_packet, old_files);
  SettlePending(settled, none);
  EXPECT_EQ(settled, Made(old_packet, old_files));
}
