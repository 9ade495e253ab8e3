#include "post/post_queue.h"

#include "os/exact_files.h"
#include "post/post_report.h"

std::vector<std::string> FilesToPost(const std::string& dir, const std::string& extension, int& failed) {
  std::vector<std::string> paths;
  std::string error;
  std::vector<DirEntry> entries = ListEntries(dir, error);
  if (!error.empty()) {
    ReportFailure("cannot read the directory '" + Shown(dir) + "': " + error);
    ++failed;
    return paths;
  }
  std::string suffix = "." + extension;
  for (const DirEntry& e : entries) {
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
