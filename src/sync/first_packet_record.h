#pragma once
// The round's record (.qwksync in the spool) as the first release wrote it,
// read once so that its state carries over: the packet's identity (device,
// inode, size, time), whether it was taken, and exactly which spool files
// (name and size) went into it; a packet being made recorded as pending,
// with the identity of what stood at its path before.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "os/file_names.h"

struct SpoolFile {
  std::string Name;
  std::int64_t Size = 0;
  bool operator==(const SpoolFile&) const = default;
};

struct FirstPacketRecord {
  bool Made = false;  // a packet of the round stands (or stood) at the path
  FileStamp Packet;
  bool Taken = false;  // a newer reply packet was found
  std::vector<SpoolFile> Files;

  bool Pending = false;  // zt was started on PendingFiles
  FileStamp Before;
  std::vector<SpoolFile> PendingFiles;
  bool operator==(const FirstPacketRecord&) const = default;
};

// The text form, and back (the tests write records of the first release).
std::string FirstPacketRecordText(const FirstPacketRecord& record);
bool ParseFirstPacketRecord(const std::string& text, FirstPacketRecord& record);
// A pending packet settled by what stands at its path now: the packet there
// is the new one when it is not what stood there before zt ran; with none
// there, the packet is taken as never made (its files stay in the spool).
void SettlePending(FirstPacketRecord& record, const FileStamp& at_path);
// The record's files encoded one a line ("%XX" for blanks, control bytes
// and "%"), and back; a name read back is a spool file's own, never a path.
std::string EncodedName(const std::string& name);
bool DecodedName(std::string_view text, std::string& name);