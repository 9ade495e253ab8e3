#pragma once
// What the round knows of the last packet, kept in the spool directory as
// the hidden file .qwksync (ZT reads no hidden file): the packet's identity
// (device, inode, size, time: a packet put in its place is another), whether
// it was taken, and exactly which spool files (name and size) went into it.
// A packet being made is recorded first as pending, with the identity of
// what stood at its path before, so that a round killed while zt packs
// knows afterwards whether the new packet came to be.
// Written whole or not at all (temporary file, fsync, rename).
#include <cstdint>
#include <string>
#include <vector>

#include "os/exact_files.h"

struct SpoolFile {
  std::string Name;
  std::int64_t Size = 0;
  bool operator==(const SpoolFile&) const = default;
};

struct PacketRecord {
  bool Made = false;  // a packet of the round stands (or stood) at the path
  FileStamp Packet;
  bool Taken = false;  // a newer reply packet was found
  std::vector<SpoolFile> Files;

  bool Pending = false;  // zt was started on PendingFiles
  FileStamp Before;
  std::vector<SpoolFile> PendingFiles;
  bool operator==(const PacketRecord&) const = default;
};

std::string PacketRecordPath(const std::string& spool_dir);
// The record; an empty one when the file is missing. A file that does not
// read as a record is an error (the round then leaves the spool alone).
PacketRecord ReadPacketRecord(const std::string& spool_dir, std::string& error);
std::string WritePacketRecord(const std::string& spool_dir, const PacketRecord& record);
// The text form, and back (for the tests, and the fuzzer).
std::string PacketRecordText(const PacketRecord& record);
bool ParsePacketRecord(const std::string& text, PacketRecord& record);
