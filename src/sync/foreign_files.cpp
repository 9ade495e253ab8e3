#include "sync/foreign_files.h"

#include "base/archive_signature.h"
#include "os/dir_listing.h"
#include "os/file_start.h"
#include "sync/reply_places.h"

std::vector<ForeignFile> ForeignFilesIn(const std::string& dir, const std::string& bbs_id, std::string& error) {
  std::vector<ForeignFile> foreign;
  std::string joined = dir.empty() || dir.back() == '/' ? dir : dir + "/";
  Listing listing = ListDirectory(dir, {.Hidden = false});
  error = OsErrorReason(listing.Error);
  for (const ListedEntry& e : listing.Entries) {
    if ((e.Kind != EntryKind::Ordinary && e.Kind != EntryKind::Link)) continue;
    std::string head;
    ReadFileStart(joined + e.Name, ArchiveSignatureBytes, head);  // unreadable: zt reports it
    if (IsReplyPacketName(e.Name, bbs_id)) foreign.push_back({joined + e.Name, "a reply packet"});
    else if (const char* kind = ArchiveKind(head)) foreign.push_back({joined + e.Name, std::string("a ") + kind + " archive"});
  }
  return foreign;
}
