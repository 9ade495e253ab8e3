#include "sync/packet_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scratch.h"

namespace {

PacketRecord At(PacketStage stage, const std::string& target, std::vector<SpoolFile> files) {
  return {stage, target, std::move(files)};
}

FileStamp Id(std::uint64_t inode, std::int64_t mtime) { return {true, 64, inode, 1000, mtime}; }

}  // namespace

// Every state the round writes reads back the same, names with blanks and
// "%" included; anything else is refused, so that a damaged record never
// removes a spool file.
TEST(PacketRecord, ReadsBackWhatItWroteAndRefusesAnythingElse) {
  for (const PacketRecord& r : {PacketRecord{}, At(PacketStage::Packing, "", {{"a b", 1}, {"100%\n", 2}}),
                                At(PacketStage::Placing, "HOMEBBS_0002.QWK", {{"f", 9}}),
                                At(PacketStage::Delivered, "HOME BBS.QWK", {})}) {
    PacketRecord back;
    ASSERT_TRUE(ParsePacketRecord(PacketRecordText(r), back)) << PacketRecordText(r);
    EXPECT_EQ(back, r) << PacketRecordText(r);
  }
  const std::string head = "qwksync packet record 2\n";
  for (const std::string& bad :
       {std::string(), head, head + "file 1 f\nend\n", head + "placing\nend\n", head + "delivered ../X.QWK\nend\n",
        head + "packing\npacking\nend\n", head + "packing\nfile -1 f\nend\n", head + "packing\nfile 1 f g\nend\n",
        head + "placing A.QWK B\nend\n", head + "taken yes\nend\n", head + "end\nend\n"}) {
    PacketRecord back;
    EXPECT_FALSE(ParsePacketRecord(bad, back)) << bad;
  }
  ScratchDir dir;
  std::string error;
  EXPECT_EQ(ReadPacketRecord(dir.Path, dir / "HOMEBBS.QWK", error), PacketRecord{});
  EXPECT_EQ(error, "");
  PacketRecord placing = At(PacketStage::Placing, "HOMEBBS.QWK", {{"1", 4}});
  ASSERT_EQ(WritePacketRecord(dir.Path, placing), "");
  EXPECT_EQ(ReadPacketRecord(dir.Path, dir / "HOMEBBS.QWK", error), placing);
  WriteFileBytes(dir / ".qwksync", "broken");
  ReadPacketRecord(dir.Path, dir / "HOMEBBS.QWK", error);
  EXPECT_NE(error.find("is not a record of this round"), std::string::npos) << error;
}

// The first release's record turns into a delivered packet at BBSID.QWK
// whenever a packet was made, taken or not (its articles are the reader's),
// and into nothing when none was: no file of it is packed again, none lost.
TEST(PacketRecord, FirstReleaseRecordCarriesOver) {
  const std::vector<SpoolFile> old_files = {{"1", 5}}, all_files = {{"1", 5}, {"2", 6}};
  FirstPacketRecord made;
  made.Made = true;
  made.Packet = Id(1, 10);
  made.Files = old_files;
  FirstPacketRecord taken = made;
  taken.Taken = true;
  FirstPacketRecord repacking = made;  // killed while zt packed the old and the new
  repacking.Pending = true;
  repacking.Before = made.Packet;
  repacking.PendingFiles = all_files;
  FirstPacketRecord full = made;  // a full packet: no file was recorded for it
  full.Files.clear();
  struct Case {
    const char* What;
    FirstPacketRecord Old;
    FileStamp Now;
    PacketRecord Want;
  } cases[] = {
      {"a packet left untaken", made, made.Packet, At(PacketStage::Delivered, "HOMEBBS.QWK", old_files)},
      {"a packet taken by a reply", taken, made.Packet, At(PacketStage::Delivered, "HOMEBBS.QWK", old_files)},
      {"a packet gone", made, FileStamp{}, At(PacketStage::Delivered, "HOMEBBS.QWK", old_files)},
      {"the new packet came to be", repacking, Id(2, 20), At(PacketStage::Delivered, "HOMEBBS.QWK", all_files)},
      {"the new packet did not", repacking, made.Packet, At(PacketStage::Delivered, "HOMEBBS.QWK", old_files)},
      {"a full packet", full, made.Packet, PacketRecord{}},
      {"nothing", FirstPacketRecord{}, FileStamp{}, PacketRecord{}},
  };
  for (const Case& c : cases) EXPECT_EQ(CarriedOver(c.Old, c.Now, "HOMEBBS.QWK"), c.Want) << c.What;

  ScratchDir dir;
  WriteFileBytes(dir / ".qwksync", FirstPacketRecordText(made));
  std::string error;
  EXPECT_EQ(ReadPacketRecord(dir.Path, dir / "out/HOMEBBS.QWK", error),
            At(PacketStage::Delivered, "HOMEBBS.QWK", old_files));
  EXPECT_EQ(error, "");
}
