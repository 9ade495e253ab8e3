#include "sync/packet_delivery.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch.h"

namespace fs = std::filesystem;

namespace {

struct Tree {
  ScratchDir Root;
  DeliveryPlaces At{Root / "spool/", Root / "out/", "HOMEBBS"};
  Tree() {
    MakeDirectory(At.Spool);
    MakeDirectory(At.Output);
    MakeDirectory(StagingDir(At));
    WriteFileBytes(At.Spool + "1", "12345");
    WriteFileBytes(At.Spool + "2", "123456 and more");  // grew since it was packed
    WriteFileBytes(At.Spool + "4", "came since");
  }
  std::vector<std::string> Spool() const {
    std::string error;
    std::vector<std::string> names;
    for (const SpoolFile& f : ListSpool(At.Spool, error)) names.push_back(f.Name);
    return names;
  }
};

const std::vector<SpoolFile> Packed = {{"1", 5}, {"2", 6}, {"3", 2}};

}  // namespace

// What a round killed at each stage left is finished by the next: a packet
// being packed is thrown away and its files stay; one being placed takes a
// free name (never the reader's file) or, moved or linked into place before
// the kill, counts as delivered; a delivered one's unchanged files go, and
// exactly those. The record is empty afterwards.
TEST(PacketDelivery, WhatAKilledRoundLeftIsFinished) {
  // ArchiverToo: the archiver's own temporary file beside the packet as
  // well, as a kill of the whole round leaves it.
  enum class Left { Nothing, Staged, ArchiverToo, Linked };
  struct Case {
    const char* What;
    PacketStage Stage;
    std::string Target;
    Left Staging;
    bool ReadersFileAtTarget;
    std::vector<std::string> WantSpool;
    std::string WantPacket;  // "" when none is delivered
  } cases[] = {
      {"killed while zt packed", PacketStage::Packing, "", Left::Staged, false, {"1", "2", "4"}, ""},
      {"killed while the archiver wrote", PacketStage::Packing, "", Left::ArchiverToo, false, {"1", "2", "4"}, ""},
      {"killed before the rename", PacketStage::Placing, "HOMEBBS.QWK", Left::Staged, false, {"2", "4"}, "HOMEBBS.QWK"},
      {"the name taken since", PacketStage::Placing, "HOMEBBS.QWK", Left::Staged, true, {"2", "4"}, "HOMEBBS_0002.QWK"},
      {"killed after the rename", PacketStage::Placing, "HOMEBBS.QWK", Left::Nothing, false, {"2", "4"}, ""},
      {"killed between link and unlink", PacketStage::Placing, "HOMEBBS.QWK", Left::Linked, false, {"2", "4"},
       "HOMEBBS.QWK"},
      {"killed while removing", PacketStage::Delivered, "HOMEBBS.QWK", Left::Nothing, false, {"2", "4"}, ""},
      {"killed after the record was cleared", PacketStage::None, "", Left::Nothing, false, {"1", "2", "4"}, ""},
      {"an archiver that outlived its round", PacketStage::None, "", Left::ArchiverToo, false, {"1", "2", "4"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Tree t;
    std::string staged = StagedPacket(t.At);
    if (c.Staging != Left::Nothing) WriteFileBytes(staged, "the packet");
    if (c.Staging == Left::ArchiverToo) WriteFileBytes(StagingDir(t.At) + ".qwkzip.4242.tmp", "half an archive");
    if (c.Staging == Left::Linked) { ASSERT_EQ(::link(staged.c_str(), (t.At.Output + c.Target).c_str()), 0); }
    if (c.ReadersFileAtTarget) WriteFileBytes(t.At.Output + c.Target, "the reader's");
    PacketRecord record{c.Stage, c.Target, c.Stage == PacketStage::None ? std::vector<SpoolFile>{} : Packed};
    ASSERT_EQ(WritePacketRecord(t.At.Spool, record), "");
    Removed removed;
    EXPECT_EQ(FinishLeftOver(t.At, record, removed), "");
    EXPECT_EQ(record, PacketRecord{});
    std::string error;
    EXPECT_EQ(ReadPacketRecord(t.At.Spool, t.At.Output + "HOMEBBS.QWK", error), PacketRecord{});
    EXPECT_EQ(t.Spool(), c.WantSpool);
    EXPECT_FALSE(fs::exists(staged));
    EXPECT_FALSE(fs::exists(StagingDir(t.At)));
    if (!c.WantPacket.empty()) { EXPECT_EQ(ReadFileBytes(t.At.Output + c.WantPacket), "the packet"); }
    if (c.ReadersFileAtTarget) { EXPECT_EQ(ReadFileBytes(t.At.Output + c.Target), "the reader's"); }
    if (c.Stage == PacketStage::Delivered) { EXPECT_EQ(removed.Kept, std::vector<std::string>{"2"}); }
  }
}

// Placing: the record names the target before the rename, the packet takes
// the next free name beside the reader's packets, and nothing held changes.
TEST(PacketDelivery, PlacingNeverReplacesAFile) {
  Tree t;
  WriteFileBytes(t.At.Output + "HOMEBBS.QWK", "read");
  WriteFileBytes(t.At.Output + "HOMEBBS_0002.QWK", "read too");
  WriteFileBytes(StagedPacket(t.At), "new");
  PacketRecord record{PacketStage::Packing, "", Packed};
  EXPECT_EQ(PlacePacket(t.At, record), "");
  EXPECT_EQ(record, (PacketRecord{PacketStage::Delivered, "HOMEBBS_0003.QWK", Packed}));
  EXPECT_EQ(ReadFileBytes(t.At.Output + "HOMEBBS_0003.QWK"), "new");
  EXPECT_EQ(ReadFileBytes(t.At.Output + "HOMEBBS.QWK"), "read");
  EXPECT_EQ(ReadFileBytes(t.At.Output + "HOMEBBS_0002.QWK"), "read too");
  // No staged packet (the staging directory unwritable, say): an error, the
  // record says where the next round goes on.
  record = {PacketStage::Packing, "", Packed};
  EXPECT_NE(PlacePacket(t.At, record), "");
  EXPECT_EQ(record.Stage, PacketStage::Packing);
}

// The spool files recorded for a packet are those zt packs: ordinary files,
// not hidden files, directories, links (zt follows none, to a file or not)
// or archives (those stay, and are never removed as delivered).
TEST(PacketDelivery, SpoolListingHoldsWhatZtPacks) {
  ScratchDir spool;
  WriteFileBytes(spool / "0001", "From a\n");
  WriteFileBytes(spool / ".qwksync", "record");
  WriteFileBytes(spool / "HOMEBBS.QWK", std::string("PK\x03\x04", 4) + "packet");
  MakeDirectory(spool / "sub");
  ASSERT_EQ(::symlink("0001", (spool / "linked").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", (spool / "dangling").c_str()), 0);
  std::string error;
  std::vector<std::string> names;
  for (const SpoolFile& f : ListSpool(spool.Path, error)) names.push_back(f.Name);
  EXPECT_EQ(error, "");
  EXPECT_EQ(names, (std::vector<std::string>{"0001"}));
}
