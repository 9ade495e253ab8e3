#include "post/post_queue.h"

#include "os/dir_listing.h"
#include "post/post_report.h"

std::vector<std::string> FilesToPost(const std::string& dir, const std::string& extension, int& failed) {
  std::vector<std::string> paths;
  Listing listing = ListDirectory(dir);
  if (listing.Error) {
    ReportFailure("cannot read the directory '" + Shown(dir) + "': " + OsErrorReason(listing.Error));
    ++failed;
    return paths;
  }
  std::string suffix = "." + extension;
  for (const ListedEntry& e : listing.Entries) {
    if (e.Name[0] == '.' || e.Name.size() <= suffix.size() ||
        e.Name.compare(e.Name.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    std::string path = JoinPath(dir, e.Name);
    if (e.Kind != EntryKind::Ordinary) {
      ReportPosted("passed over '" + Shown(path) + "': " + EntryKindName(e.Kind) + ", not an ordinary file");
      continue;
    }
    paths.push_back(path);
  }
  return paths;
}
