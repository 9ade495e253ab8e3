#pragma once
// The rule that retires the spool: the files of the last packet are removed
// only once that packet was taken, that is, when no file stands at its path
// any more (the reader took it, or the user removed it), or when a reply
// packet newer than it was found. A packet still there keeps its spool, so
// the next packet holds its articles and the new ones: no article goes
// before a packet that holds it was taken. A packet replaced by a file the
// round did not make is not taken either (it may hold the same articles).
#include <string>
#include <vector>

#include "sync/packet_record.h"

// The files zt reads from the spool: every name not beginning with "."
// that is an ordinary file or a link, in byte order.
std::vector<SpoolFile> ListSpool(const std::string& spool_dir, std::string& error);
// A pending packet settled by what stands at its path now: the packet
// there is the new one when it is not what stood there before zt ran; with
// none there, the packet is taken as never made (its files stay: a packet
// taken within that moment gives its articles once more, never loses them).
// True when the record changed.
bool SettlePending(PacketRecord& record, const FileStamp& at_path);
// Notes a reply packet newer than the recorded packet; true when it did.
bool NoteReplyPacket(PacketRecord& record, const FileStamp& reply);
bool PacketTaken(const PacketRecord& record, const FileStamp& at_path);

struct Retired {
  int Removed = 0;
  std::vector<std::string> Kept;  // changed since they were packed
  std::string Error;
};
// Removes the record's files that are still as they were packed; a file
// whose size changed since (something appended to it) stays, to be packed
// again: better twice than lost.
Retired RetireSpool(const std::string& spool_dir, const PacketRecord& record);
// The spool files that the recorded packet does not hold (all of them when
// no packet is recorded).
std::vector<SpoolFile> NewSince(const PacketRecord& record, const std::vector<SpoolFile>& spool);
