#include "sync/packet_taken.h"

#include <algorithm>

std::vector<SpoolFile> ListSpool(const std::string& spool_dir, std::string& error) {
  std::vector<SpoolFile> files;
  for (const DirEntry& e : ListEntries(spool_dir, error))
    // A link is no spool file: zt does not read it, so no packet holds it
    // and the round never removes it.
    if (e.Name[0] != '.' && e.Kind == EntryKind::Ordinary)
      files.push_back({e.Name, e.Size});
  return files;
}

bool SettlePending(PacketRecord& r, const FileStamp& at_path) {
  if (!r.Pending) return false;
  if (at_path.Exists && !(at_path == r.Before)) {
    r.Made = true;
    r.Packet = at_path;
    r.Taken = false;
    r.Files = r.PendingFiles;
  }
  r.Pending = false;
  r.Before = FileStamp{};
  r.PendingFiles.clear();
  return true;
}

bool NoteReplyPacket(PacketRecord& r, const FileStamp& reply) {
  if (!r.Made || r.Taken || !reply.Exists || reply.ModifiedNs <= r.Packet.ModifiedNs) return false;
  r.Taken = true;
  return true;
}

bool PacketTaken(const PacketRecord& r, const FileStamp& at_path) { return r.Made && (r.Taken || !at_path.Exists); }

Retired RetireSpool(const std::string& spool_dir, const PacketRecord& r) {
  Retired retired;
  std::vector<SpoolFile> now = ListSpool(spool_dir, retired.Error);
  if (!retired.Error.empty()) return retired;
  std::string dir = spool_dir.empty() || spool_dir.back() == '/' ? spool_dir : spool_dir + "/";
  for (const SpoolFile& f : r.Files) {
    auto found = std::find_if(now.begin(), now.end(), [&](const SpoolFile& n) { return n.Name == f.Name; });
    if (found == now.end()) continue;  // gone already (a round killed while retiring)
    if (found->Size != f.Size) {
      retired.Kept.push_back(f.Name);
      continue;
    }
    if (std::string e = RemoveFile(dir + f.Name); !e.empty()) {
      retired.Error = "cannot remove " + dir + f.Name + ": " + e;
      return retired;
    }
    ++retired.Removed;
  }
  return retired;
}

std::vector<SpoolFile> NewSince(const PacketRecord& r, const std::vector<SpoolFile>& spool) {
  std::vector<SpoolFile> fresh;
  for (const SpoolFile& f : spool)
    if (!r.Made || std::find(r.Files.begin(), r.Files.end(), f) == r.Files.end()) fresh.push_back(f);
  return fresh;
}
