#include "sync/packet_delivery.h"

#include <algorithm>

#include "base/archive_signature.h"
#include "os/dir_listing.h"
#include "os/file_start.h"
#include "os/files.h"
#include "sync/packet_name.h"

namespace {

std::string Saved(const DeliveryPlaces& at, const PacketRecord& record) {
  std::string e = WritePacketRecord(at.Spool, record);
  return e.empty() ? "" : "cannot write " + PacketRecordPath(at.Spool) + ": " + e;
}

std::string SyncFile(const std::string& path) {
  FileOptions ordinary;
  ordinary.LinksAt = Links::Refuse;
  ordinary.OrdinaryOnly = true;
  FileOpened opened = OpenHandle(path, ordinary);
  if (opened.Error) return OsErrorText(opened.Error);
  OsError e = SyncHandle(opened.Handle);
  CloseHandle(opened.Handle);
  return OsErrorText(e);
}

bool SameFile(const FileStamp& a, const FileStamp& b) {
  return a.Exists && b.Exists && a.Device == b.Device && a.Inode == b.Inode;
}

std::string Delivered(const DeliveryPlaces& at, PacketRecord& record) {
  if (OsError e = SyncDirectory(at.Output)) return OsErrorText(e);
  record.Stage = PacketStage::Delivered;
  return Saved(at, record);
}

}  // namespace

std::string StagingDir(const DeliveryPlaces& at) { return at.Output + ".qwksync-new/"; }

std::string EmptyStaging(const DeliveryPlaces& at) {
  std::string dir = StagingDir(at);
  if (!IsDirectory(dir)) return "";
  // The round's own directory: whatever a killed round's zt or archiver
  // left there (a packet begun, the archiver's temporary file) goes, each
  // entry itself, never what a link names.
  Listing listing = ListDirectory(dir);
  for (const ListedEntry& entry : listing.Entries)
    if (entry.Kind != EntryKind::Directory)
      if (OsError e = RemoveIfThere(dir + entry.Name)) return OsErrorText(e);
  return OsErrorText(listing.Error);
}
std::string StagedPacket(const DeliveryPlaces& at) { return StagingDir(at) + at.BbsId + ".QWK"; }

std::vector<SpoolFile> ListSpool(const std::string& spool_dir, std::string& error) {
  std::vector<SpoolFile> files;
  std::string dir = spool_dir.empty() || spool_dir.back() == '/' ? spool_dir : spool_dir + "/";
  Listing listing = ListDirectory(spool_dir, {.Hidden = false});
  error = OsErrorText(listing.Error);
  for (const ListedEntry& e : listing.Entries) {
    // A link is no spool file: zt does not read it, so no packet holds it
    // and the round never removes it.
    if (e.Kind != EntryKind::Ordinary) continue;
    // One that cannot be read (no permission) is not packed: it stays, and
    // zt names it.
    std::string head;
    if (!ReadFileStart(dir + e.Name, ArchiveSignatureBytes, head) && !ArchiveKind(head))
      files.push_back({e.Name, e.Stamp.Size});
  }
  return files;
}

std::string PlacePacket(const DeliveryPlaces& at, PacketRecord& record) {
  std::string staged = StagedPacket(at);
  if (std::string e = SyncFile(staged); !e.empty()) return e;
  // A name taken between the listing and the rename: the next free one.
  for (int attempt = 0; attempt < 8; ++attempt) {
    Listing listing = ListDirectory(at.Output);
    if (listing.Error) return OsErrorText(listing.Error);
    std::vector<std::string> names;
    for (const ListedEntry& e : listing.Entries) names.push_back(e.Name);
    record.Stage = PacketStage::Placing;
    record.Target = NewPacketName(names, at.BbsId);
    if (std::string e = Saved(at, record); !e.empty()) return e;
    OsError e = RenameNoReplace(staged, at.Output + record.Target);
    if (e.Errno == EEXIST) continue;
    if (e) return "cannot move " + staged + " to " + at.Output + record.Target + ": " + OsErrorReason(e);
    return Delivered(at, record);
  }
  return "no free name for the packet in " + at.Output;
}

Removed RemoveDelivered(const DeliveryPlaces& at, PacketRecord& record) {
  Removed removed;
  std::vector<SpoolFile> now = ListSpool(at.Spool, removed.Error);
  if (!removed.Error.empty()) return removed;
  for (const SpoolFile& f : record.Files) {
    auto found = std::find_if(now.begin(), now.end(), [&](const SpoolFile& n) { return n.Name == f.Name; });
    if (found == now.end()) continue;
    if (found->Size != f.Size) {
      removed.Kept.push_back(f.Name);
      continue;
    }
    if (OsError e = RemoveIfThere(at.Spool + f.Name)) {
      removed.Error = OsErrorText(e);
      return removed;
    }
    ++removed.Count;
  }
  record = PacketRecord{};
  removed.Error = Saved(at, record);
  RemoveEmptyDirectory(StagingDir(at));  // left when something else is in it
  return removed;
}

std::string FinishLeftOver(const DeliveryPlaces& at, PacketRecord& record, Removed& removed) {
  std::string staged = StagedPacket(at);
  if (record.Stage == PacketStage::Packing) {
    if (std::string e = EmptyStaging(at); !e.empty()) return e;
    record = PacketRecord{};
    if (std::string e = Saved(at, record); !e.empty()) return e;
    RemoveEmptyDirectory(StagingDir(at));
    return "";
  }
  if (record.Stage == PacketStage::Placing) {
    FileStamp left = WhatIsAt(staged, Links::Follow).Stamp;
    if (!left.Exists) {
      // The rename went through before the kill.
      if (std::string e = Delivered(at, record); !e.empty()) return e;
    } else if (SameFile(left, WhatIsAt(at.Output + record.Target, Links::Follow).Stamp)) {
      // Linked into place, the staging name not yet gone.
      if (OsError e = RemoveIfThere(staged)) return OsErrorText(e);
      if (std::string e = Delivered(at, record); !e.empty()) return e;
    } else if (std::string e = PlacePacket(at, record); !e.empty()) {
      return e;
    }
  }
  if (record.Stage == PacketStage::Delivered) {
    removed = RemoveDelivered(at, record);
    return removed.Error;
  }
  // No packet under way: a staging directory still there was left by a
  // round killed after its record was cleared, or by a killed archiver.
  if (std::string e = EmptyStaging(at); !e.empty()) return e;
  RemoveEmptyDirectory(StagingDir(at));
  return "";
}
