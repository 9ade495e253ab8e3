#pragma once
// What the round is doing with a packet, kept in the spool directory as the
// hidden file .qwksync (zt reads no hidden file), so that a round killed at
// any point is finished by the next one and no article is lost or doubled:
//   packing    zt packs Files into the staging file; killed here, the
//              staging file goes and Files stay in the spool
//   placing    the staging file is whole and on the disk and is to take
//              the free name Target in the output directory
//   delivered  the packet stands at Target: Files leave the spool
// Written whole or not at all (temporary file, fsync, rename).
#include <string>
#include <vector>

#include "sync/first_packet_record.h"

enum class PacketStage { None, Packing, Placing, Delivered };

struct PacketRecord {
  PacketStage Stage = PacketStage::None;
  std::string Target;  // placing, delivered: the packet's name in the output directory
  std::vector<SpoolFile> Files;
  bool operator==(const PacketRecord&) const = default;
};

std::string PacketRecordPath(const std::string& spool_dir);
// The record; an empty one when the file is missing. A record of the first
// release is carried over: the files of its packet, and of a pending packet
// that came to be at old_packet (the output directory's BBSID.QWK), were
// delivered in it. A file that does not read as a record is an error (the
// round then leaves the spool alone).
PacketRecord ReadPacketRecord(const std::string& spool_dir, const std::string& old_packet, std::string& error);
std::string WritePacketRecord(const std::string& spool_dir, const PacketRecord& record);
// The text form, and back (for the tests, and the fuzzer).
std::string PacketRecordText(const PacketRecord& record);
bool ParsePacketRecord(const std::string& text, PacketRecord& record);
// The record of the first release, as it carries over.
PacketRecord CarriedOver(FirstPacketRecord old, const FileStamp& at_old_packet, const std::string& old_name);
