#include "sync/reply_places.h"

#include <algorithm>
#include <tuple>

#include "base/archive_signature.h"
#include "base/paths.h"
#include "base/text.h"
#include "os/dir_listing.h"
#include "os/file_start.h"
#include "os/whole_file.h"
#include "sync/packet_name.h"

namespace {

std::string WithSlash(const std::string& dir) {
  if (dir.empty()) return "./";
  return dir.back() == '/' ? dir : dir + "/";
}

struct Found {
  std::int64_t Time;
  std::string Path;
  FileStamp Stamp;
};

}  // namespace

std::string ReplyDirsPathFor(const std::string& config_path) { return WithoutExtension(config_path) + ".REPLIES"; }

std::vector<std::string> ParseReplyDirs(std::string_view text, const std::string& config_dir) {
  std::vector<std::string> dirs;
  // Lines end with LF, CR LF or CR, as in the configuration.
  while (!text.empty()) {
    std::size_t end = text.find_first_of("\r\n");
    std::string_view line = Trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line[0] == '#') continue;
    std::string dir(line);
    if (dir[0] != '/') dir = WithSlash(config_dir) + dir;
    dirs.push_back(WithSlash(dir));
  }
  return dirs;
}

ReplyPlaces ReplyDirectories(const std::string& config_path, const std::string& output_dir, const std::string& home) {
  ReplyPlaces places;
  places.Dirs.push_back(WithSlash(output_dir));
  if (!home.empty()) places.Dirs.push_back(WithSlash(home) + "mmail/up/");
  std::string settings = DosCaseName(ReplyDirsPathFor(config_path)), text;
  if (!WhatIsAt(settings, Links::Follow).Stamp.Exists) return places;
  if (std::string e = OsErrorReason(ReadWholeFile(settings, text, {Links::Refuse}).Error); !e.empty()) {
    places.Error = "cannot read " + settings + ": " + e;
    return places;
  }
  for (std::string& dir : ParseReplyDirs(text, DirectoryOf(config_path))) places.Dirs.push_back(std::move(dir));
  return places;
}

bool IsReplyPacketName(std::string_view name, const std::string& bbs_id) {
  return SameIgnoringCase(name, bbs_id + ".REP") || SameIgnoringCase(name, bbs_id + ".MSG");
}

std::vector<std::string> FindReplyPackets(const std::vector<std::string>& dirs, const std::string& bbs_id) {
  std::vector<Found> found;
  for (std::size_t d = 0; d < dirs.size(); ++d) {
    // A directory that is not there holds none.
    for (const ListedEntry& e : ListDirectory(dirs[d]).Entries) {
      bool wanted = d == 0 ? IsReplyPacketName(e.Name, bbs_id) : SameIgnoringCase(e.Name, bbs_id + ".REP");
      if (!wanted || (e.Kind != EntryKind::Ordinary && e.Kind != EntryKind::Link)) continue;
      std::string path = WithSlash(dirs[d]) + e.Name;
      FileStamp stamp = WhatIsAt(path, Links::Follow).Stamp;
      if (!stamp.Exists) continue;
      bool again = std::any_of(found.begin(), found.end(), [&](const Found& f) {
        return f.Stamp.Device == stamp.Device && f.Stamp.Inode == stamp.Inode;
      });
      if (!again) found.push_back({stamp.ModifiedNs, path, stamp});
    }
  }
  std::sort(found.begin(), found.end(),
            [](const Found& a, const Found& b) { return std::tie(a.Time, a.Path) < std::tie(b.Time, b.Path); });
  std::vector<std::string> paths;
  for (const Found& f : found) paths.push_back(f.Path);
  return paths;
}

std::string PacketAnswered(const std::string& output_dir, const std::string& bbs_id) {
  std::string newest, head;
  std::int64_t time = 0;
  for (const ListedEntry& e : ListDirectory(output_dir).Entries) {
    if (!IsPacketName(e.Name, bbs_id)) continue;
    if (ReadFileStart(output_dir + e.Name, ArchiveSignatureBytes, head) || !ArchiveKind(head)) continue;
    FileStamp stamp = WhatIsAt(output_dir + e.Name, Links::Follow).Stamp;
    if (stamp.Exists && (newest.empty() || stamp.ModifiedNs > time)) {
      newest = output_dir + e.Name;
      time = stamp.ModifiedNs;
    }
  }
  return newest;
}
