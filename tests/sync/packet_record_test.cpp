#include "sync/packet_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/scratch.h"
#include "sync/packet_taken.h"

namespace {

FileStamp Id(std::uint64_t inode, std::int64_t mtime) { return {true, 64, inode, 1000, mtime}; }

PacketRecord Made(const FileStamp& packet, std::vector<SpoolFile> files, bool taken = false) {
  PacketRecord r;
  r.Made = true;
  r.Packet = packet;
  r.Taken = taken;
  r.Files = std::move(files);
  return r;
}

}  // namespace

// Every state the round writes reads back the same, names with blanks,
// "%" and line breaks included; anything else is refused, so that a damaged
// record never retires a spool file.
TEST(PacketRecord, ReadsBackWhatItWroteAndRefusesAnythingElse) {
  PacketRecord pending = Made(Id(7, 5), {{"a b", 1}, {"100%\n", 2}}, true);
  pending.Pending = true;
  pending.Before = Id(7, 5);
  pending.PendingFiles = {{"a b", 1}, {"new", 0}};
  PacketRecord pending_alone;
  pending_alone.Pending = true;
  pending_alone.PendingFiles = {{"x", 3}};
  for (const PacketRecord& r : {PacketRecord{}, Made(Id(1, 2), {}), Made(Id(1, 2), {{"f", 9}}, true), pending,
                                pending_alone}) {
    PacketRecord back;
    ASSERT_TRUE(ParsePacketRecord(PacketRecordText(r), back)) << PacketRecordText(r);
    EXPECT_EQ(back, r) << PacketRecordText(r);
  }
  std::string good = PacketRecordText(Made(Id(1, 2), {{"f", 9}}));
  const std::string head = "qwksync packet record 1\n";
  for (const std::string& bad : {std::string(), std::string("qwksync packet record 2\nend\n"),
                                 good.substr(0, good.size() - 4),  // cut before "end"
                                 good + "file 1 g\n", head + "file 1 f\nend\n", head + "packet 1 2 3\nend\n",
                                 head + "packet none\ntaken maybe\nend\n", head + "packet none\nfile -1 f\nend\n",
                                 head + "packet none\nfile 1 %4\nend\n",
                                 head + "packet none\nfile 1 ../x\nend\n", head + "packet none\nfile 1 ..\nend\n", head + "packet none\nfile 1 f g\nend\n",
                                 head + "pending none\nfile 1 f\nend\n", head + "other\nend\n"}) {
    PacketRecord back;
    EXPECT_FALSE(ParsePacketRecord(bad, back)) << bad;
  }
  ScratchDir dir;
  std::string error;
  EXPECT_EQ(ReadPacketRecord(dir.Path, error), PacketRecord{});
  EXPECT_EQ(error, "");
  ASSERT_EQ(WritePacketRecord(dir.Path, pending), "");
  EXPECT_EQ(ReadPacketRecord(dir.Path, error), pending);
  WriteFileBytes(dir / ".qwksync", "broken");
  ReadPacketRecord(dir.Path, error);
  EXPECT_NE(error.find("is not a record of this round"), std::string::npos) << error;
}

// What a killed round's pending packet turns into, by what stands at the
// packet's path now.
TEST(PacketRecord, PendingPacketIsSettledByWhatStandsAtItsPath) {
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
    PacketRecord r = c.OldMade ? Made(old_packet, old_files) : PacketRecord{};
    r.Pending = true;
    r.Before = c.Before;
    r.PendingFiles = all_files;
    EXPECT_TRUE(SettlePending(r, c.Now)) << c.What;
    EXPECT_FALSE(r.Pending) << c.What;
    EXPECT_TRUE(r.PendingFiles.empty()) << c.What;
    EXPECT_EQ(r.Made, c.WantMade) << c.What;
    EXPECT_EQ(r.Packet, c.WantPacket) << c.What;
    EXPECT_EQ(r.Files, c.WantFiles) << c.What;
    EXPECT_FALSE(r.Taken) << c.What;
  }
  PacketRecord settled = Made(old_packet, old_files);
  EXPECT_FALSE(SettlePending(settled, none));
  EXPECT_EQ(settled, Made(old_packet, old_files));
}

// Taken means gone from its path, or answered by a newer reply packet; a
// packet replaced by another file is not taken. New files are those the
// packet does not hold, a file whose size changed among them.
TEST(PacketRecord, TakenAndNewFiles) {
  const FileStamp packet = Id(1, 100);
  PacketRecord r = Made(packet, {{"1", 5}, {"2", 6}});
  EXPECT_FALSE(PacketTaken(r, packet));
  EXPECT_FALSE(PacketTaken(r, Id(9, 200)));
  EXPECT_TRUE(PacketTaken(r, FileStamp{}));
  EXPECT_FALSE(PacketTaken(PacketRecord{}, FileStamp{}));

  EXPECT_FALSE(NoteReplyPacket(r, FileStamp{}));
  EXPECT_FALSE(NoteReplyPacket(r, Id(3, 100)));  // not newer
  EXPECT_FALSE(r.Taken);
  EXPECT_TRUE(NoteReplyPacket(r, Id(3, 101)));
  EXPECT_TRUE(r.Taken);
  EXPECT_TRUE(PacketTaken(r, packet));
  EXPECT_FALSE(NoteReplyPacket(r, Id(3, 102)));  // once

  std::vector<SpoolFile> spool = {{"1", 5}, {"2", 7}, {"3", 1}};
  EXPECT_EQ(NewSince(r, spool), (std::vector<SpoolFile>{{"2", 7}, {"3", 1}}));
  EXPECT_EQ(NewSince(PacketRecord{}, spool), spool);
  EXPECT_TRUE(NewSince(r, {{"1", 5}}).empty());
}

// Retiring removes exactly the packet's files that are as they were packed;
// one that grew since stays (packed again rather than lost), one already
// gone is no error, and files of no packet are not touched.
TEST(PacketRecord, RetiringRemovesExactlyThePacketsUnchangedFiles) {
  ScratchDir spool;
  WriteFileBytes(spool / "1", "12345");
  WriteFileBytes(spool / "2", "123456 and more");
  WriteFileBytes(spool / "4", "not packed");
  WriteFileBytes(spool / "1.lower", "a name alike");
  PacketRecord r = Made(Id(1, 1), {{"1", 5}, {"2", 6}, {"3", 2}});
  Retired retired = RetireSpool(spool.Path, r);
  EXPECT_EQ(retired.Error, "");
  EXPECT_EQ(retired.Removed, 1);
  EXPECT_EQ(retired.Kept, std::vector<std::string>{"2"});
  std::string error;
  std::vector<SpoolFile> left = ListSpool(spool.Path, error);
  EXPECT_EQ(left, (std::vector<SpoolFile>{{"1.lower", 12}, {"2", 15}, {"4", 10}}));
}

// A link in the spool is no spool file: zt does not read it, so it is not
// listed, and retiring a packet whose record names it leaves it be.
TEST(PacketRecord, ALinkInTheSpoolIsNeitherListedNorRemoved) {
  ScratchDir spool, outside;
  WriteFileBytes(spool / "1", "12345");
  WriteFileBytes(outside / "target", "123");
  ASSERT_EQ(::symlink((outside / "target").c_str(), (spool / "2").c_str()), 0);
  std::string error;
  EXPECT_EQ(ListSpool(spool.Path, error), (std::vector<SpoolFile>{{"1", 5}}));
  PacketRecord r = Made(Id(1, 1), {{"1", 5}, {"2", 3}});
  Retired retired = RetireSpool(spool.Path, r);
  EXPECT_EQ(retired.Removed, 1);
  EXPECT_TRUE(std::filesystem::is_symlink(spool / "2"));
  EXPECT_TRUE(std::filesystem::exists(outside / "target"));
}
