#pragma once
// A packet delivered: zt packs into a staging directory of the round's own
// in the output directory (the same file system, so the packet is moved
// into place, never copied), the whole packet is put on the disk, then
// given a free name beside the packets the reader holds by a rename that
// never replaces a file, and only then do its spool files go. Each step is
// in the record (packet_record.h) before it is taken.
#include <string>
#include <vector>

#include "sync/packet_record.h"

struct DeliveryPlaces {
  std::string Spool;   // ends with "/"
  std::string Output;  // ends with "/"
  std::string BbsId;
};

// OUTPUT/.qwksync-new/, and the packet zt writes there.
std::string StagingDir(const DeliveryPlaces& at);
std::string StagedPacket(const DeliveryPlaces& at);
// Removes every file of the staging directory (the directory stays).
std::string EmptyStaging(const DeliveryPlaces& at);
// The files zt packs from the spool: every name not beginning with "."
// that is an ordinary file (never a link: zt follows none) that can be read
// and does not begin as an archive, in byte order.
std::vector<SpoolFile> ListSpool(const std::string& spool_dir, std::string& error);

// Each step below saves the record as it moves on; "" when it went through,
// else why not (the record then says where the next round goes on).
// The staged packet, whole, to the disk and under a free name.
std::string PlacePacket(const DeliveryPlaces& at, PacketRecord& record);

struct Removed {
  int Count = 0;
  std::vector<std::string> Kept;  // changed since they were packed
  std::string Error;
};
// The delivered packet's files leave the spool, then the record is empty.
// A file whose size changed since it was packed (something appended to it)
// stays, to be packed again: better twice than lost. One already gone (a
// round killed while removing) is no error.
Removed RemoveDelivered(const DeliveryPlaces& at, PacketRecord& record);
// What a killed round left, finished: a packet being packed is thrown away
// (its files stay in the spool), one being placed is placed, a delivered
// one's files are removed.
std::string FinishLeftOver(const DeliveryPlaces& at, PacketRecord& record, Removed& removed);
